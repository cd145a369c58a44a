#pragma once

// The hot lists of the local back end: nine seeded lists of 60 to 120 items, each updated some
// minutes ago and read whole or 50 items a page; the user's favourites in the state under
// "hot_lists"; and the pages and pictures the items' `url` and `cover` point at, served here so
// that the detail page and the covers stay on 127.0.0.1.

#include "local-backend/local_backend.h"

#include <string>
#include <vector>

namespace ltt::backend {

class HotRoutes {
public:
    static constexpr int kRefusedCode = 1;
    // The items of each source, in the fixed order of the application.
    static const std::vector<std::pair<std::string, int>>& sourceSizes();

    explicit HotRoutes(LocalBackend& backend);
    static void install(LocalBackend& backend) { HotRoutes routes(backend); }

    // A refused endpoint answers {"code": 1, "msg": message}; an empty message accepts again.
    // Endpoints without "/api/v1/": "hot/data", "get-hot-collection", "create-hot-collection",
    // "delete-hot-collection".
    void refuse(const std::string& endpoint, const std::string& message);

    std::vector<Json> favourites(const std::string& userId) const;
    // The list of a source as GET "/api/v1/hot/data" answers it: all items, or one page.
    Json list(const std::string& source, int page = -1, int size = 50) const;

private:
    LocalBackend& m_backend;
};

} // namespace ltt::backend
