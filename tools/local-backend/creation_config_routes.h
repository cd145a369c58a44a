#pragma once

// The creation card's configuration on the local back end: GET "/api/v1/rag/get-config" with
// `card_id` answers, for the instant-creation card, its option fields (one of each type: the
// model, the content length, the platform, a tone tag and a multi_tag of article forms) and a
// fee rule for each model and creation mode; any other card is refused. Tests may replace the
// card's answer through the state.

#include "local-backend/local_backend.h"

namespace ltt::backend {

class CreationConfigRoutes {
public:
    static constexpr const char* kPath = "/api/v1/rag/get-config";
    static constexpr const char* kCardId = "1888081167047983104";
    static constexpr const char* kUnknownCard = "卡片不存在";
    static constexpr int kRefusedCode = 1;

    static void install(LocalBackend& backend);

    // {"config": [...], "fee_rate_rules": [...]} as the card answers it by default.
    static Json seededConfig();
    // The card answers `data` from now on.
    static void setConfig(LocalBackend& backend, Json data);
};

} // namespace ltt::backend
