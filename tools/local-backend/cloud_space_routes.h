#pragma once

// The cloud space of the local back end: temporary object-storage credentials, the capacity
// check, resource records (list by category, search, paging by before_id, rename, delete) and the
// user's used capacity. Everything lives in the back end's state under "cloud_space", so a
// snapshot keeps it; handlers hold no state of their own, and constructing the routes twice
// registers the same handlers again.

#include "local-backend/local_backend.h"

#include <string>
#include <vector>

namespace ltt::backend {

class CloudSpaceRoutes {
public:
    // What "/api/v1/aliyun-upload-token" hands out. An empty expiration means an hour from the
    // request.
    struct Credentials {
        std::string accessKeyId = "local-access-key";
        std::string accessKeySecret = "local-access-secret";
        std::string securityToken = "local+security/token=";
        std::string expiration;
    };

    static constexpr int kRefusedCode = 1;

    explicit CloudSpaceRoutes(LocalBackend& backend);
    // Registers the routes (the handlers keep no reference to a CloudSpaceRoutes object).
    static void install(LocalBackend& backend) { CloudSpaceRoutes routes(backend); }

    void setCredentials(const Credentials& credentials);
    Credentials credentials() const;

    // A refused endpoint answers {"code": 1, "msg": message}; an empty message accepts again.
    // Paths without "/api/v1/".
    void refuse(const std::string& endpoint, const std::string& message);

    // Resources per answer of "get-resource" (20 unless set).
    void setPageSize(int size);

    // Stores a resource for the user and answers it as the back end sends it.
    Json addResource(const std::string& userId, const std::string& fileName, long long size, const std::string& ossKey,
                     const std::string& createdAt = "2024-03-05T08:30:00Z");
    std::vector<Json> resources(const std::string& userId) const;
    // The cloud space's part of the state, made on first use.
    static Json& spaceIn(Json& state);
    // The same two for routes that already hold the state: a resource stored, and the user's
    // resource of that id or null.
    static Json addResourceIn(Json& state, const std::string& userId, const std::string& fileName, long long size,
                              const std::string& ossKey, const std::string& createdAt);
    static Json resourceIn(Json& state, const std::string& userId, const std::string& id);
    void setCapacity(const std::string& userId, long long total, long long used);

    // "image" for pictures, "pdf", "word", "excel", "ppt", "text", "markdown", else "file".
    static std::string fileTypeOf(const std::string& fileName);

private:
    LocalBackend& m_backend;
};

} // namespace ltt::backend
