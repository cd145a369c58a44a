#pragma once

// The workspace views of the local back end: paging, one view, create, copy, delete and update,
// with a version kept per view. Tests seed views, make updates fail or wait, and read back what
// the back end holds.

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
} // namespace httplib

namespace ltt::backend {

class WorkspaceRoutes {
public:
    using Json = nlohmann::ordered_json;

    // Adds the routes to `server`; the object must outlive the server's use of them.
    explicit WorkspaceRoutes(httplib::Server& server);

    // Stores a view (keys as on the wire); a missing id gets the next free one. Answers the view.
    Json addView(Json view);
    std::optional<Json> view(const std::string& id) const;
    std::size_t viewCount() const;

    // Update requests answer {"code": 1} without changing anything while this is on.
    void setRefuseUpdates(bool refuse);
    // Update requests wait this long before they are handled (to catch a save mid-request).
    void setUpdateDelayMs(int milliseconds);

    // The view id counter starts here (ids grow by one).
    void setNextId(long long next);

    // Update requests that have arrived, counted before they are handled.
    int updatesReceived() const { return m_updatesReceived.load(); }

    static constexpr int kRefusedCode = 1;

private:
    Json handle(const std::string& route, const Json& body);
    Json paginate(const Json& body);
    Json viewById(const Json& body);
    Json create(const Json& body);
    Json copy(const Json& body);
    Json remove(const Json& body);
    Json update(const Json& body);
    Json newView(const std::string& workspaceId, const std::string& name, const std::string& type, const Json& content);

    mutable std::mutex m_mutex;
    std::map<long long, Json> m_views; // by numeric id
    long long m_nextId = 1000;
    bool m_refuseUpdates = false;
    int m_updateDelayMs = 0;
    std::atomic<int> m_updatesReceived {0};
};

} // namespace ltt::backend
