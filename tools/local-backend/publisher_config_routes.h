#pragma once

// The publish configurations the settings panels and the publishers read from the back end:
// {"disclaimers": {type: label}, "apis": {name: address}}.
//
// "/api/v1/get-toutiao-config": the creation statements of a Toutiao article and the city
// lookup. "/api/v1/get-zhihu-config": the creation statements of a Zhihu article and the topic
// lookup on the Zhihu main site, whose "%s" stands for the topic's name.

#include "local-backend/local_backend.h"

namespace ltt::backend {

class PublisherConfigRoutes {
public:
    static void install(LocalBackend& backend);
    static Json toutiaoConfig();
    static Json zhihuConfig();
};

} // namespace ltt::backend
