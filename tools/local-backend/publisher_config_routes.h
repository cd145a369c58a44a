#pragma once

// The configuration the platform publishers read from the back end.
//
// "/api/v1/get-zhihu-config" answers {"disclaimers": {type: label}, "apis": {"bind_topics":
// address template}}: the creation statements a Zhihu article may carry, and the topic lookup
// on the Zhihu main site whose "%s" stands for the topic's name.

#include "local-backend/local_backend.h"

namespace ltt::backend {

class PublisherConfigRoutes {
public:
    static void install(LocalBackend& backend);
    static Json zhihuConfig();
};

} // namespace ltt::backend
