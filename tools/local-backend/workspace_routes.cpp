#include "local-backend/workspace_routes.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace ltt::backend {

namespace {

using Json = WorkspaceRoutes::Json;

Json success(Json data)
{
    return Json {{"code", 0}, {"msg", "success"}, {"data", std::move(data)}};
}

Json failure(int code, const std::string& message)
{
    return Json {{"code", code}, {"msg", message}, {"data", nullptr}};
}

// Ids arrive as text or as numbers; both name the same view.
std::optional<long long> idOf(const Json& value)
{
    try {
        if (value.is_number_integer())
            return value.get<long long>();
        if (value.is_string()) {
            std::size_t used = 0;
            const long long id = std::stoll(value.get<std::string>(), &used);
            if (used == value.get<std::string>().size())
                return id;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

long long versionOf(const Json& view)
{
    const auto version = idOf(view.value("version", Json()));
    return version.value_or(0);
}

std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string textOf(const Json& value, const std::string& fallback = {})
{
    return value.is_string() ? value.get<std::string>() : fallback;
}

} // namespace

WorkspaceRoutes::WorkspaceRoutes(httplib::Server& server)
{
    for (const char* route : {"user-workspace-views-paginate", "user-workspace-view", "create-workspace-view",
                              "copy-workspace-view", "delete-workspace-view", "update-workspace-view"}) {
        const std::string name = route;
        server.Post("/api/v1/" + name, [this, name](const httplib::Request& request, httplib::Response& response) {
            const Json body = Json::parse(request.body, nullptr, false);
            Json answer = body.is_object() ? handle(name, body) : failure(400, "malformed JSON body");
            response.set_content(answer.dump(), "application/json");
        });
    }
}

Json WorkspaceRoutes::handle(const std::string& route, const Json& body)
{
    if (route == "update-workspace-view") {
        ++m_updatesReceived;
        int delay = 0;
        {
            std::lock_guard lock(m_mutex);
            delay = m_updateDelayMs;
        }
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    std::lock_guard lock(m_mutex);
    if (route == "user-workspace-views-paginate")
        return paginate(body);
    if (route == "user-workspace-view")
        return viewById(body);
    if (route == "create-workspace-view")
        return create(body);
    if (route == "copy-workspace-view")
        return copy(body);
    if (route == "delete-workspace-view")
        return remove(body);
    return update(body);
}

Json WorkspaceRoutes::paginate(const Json& body)
{
    const std::string workspace = body.contains("user_workspace_id") ? textOf(body["user_workspace_id"], body["user_workspace_id"].dump()) : "";
    const long long before = idOf(body.value("before_id", Json(0))).value_or(0);
    const long long limit = std::max<long long>(1, idOf(body.value("limit", Json(20))).value_or(20));
    Json page = Json::array();
    bool more = false;
    // Newest first; "before_id" 0 starts at the top.
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) {
        if (before != 0 && it->first >= before)
            continue;
        if (!workspace.empty() && textOf(it->second["user_workspace_id"]) != workspace)
            continue;
        if (static_cast<long long>(page.size()) == limit) {
            more = true;
            break;
        }
        Json listed = it->second;
        listed.erase("content");
        page.push_back(std::move(listed));
    }
    return success(Json {{"data", std::move(page)}, {"has_more", more}});
}

Json WorkspaceRoutes::viewById(const Json& body)
{
    const auto id = idOf(body.value("view_id", Json()));
    const auto found = id ? m_views.find(*id) : m_views.end();
    if (found == m_views.end())
        return failure(kRefusedCode, "view not found");
    return success(found->second);
}

Json WorkspaceRoutes::newView(const std::string& workspaceId, const std::string& name, const std::string& type,
                              const Json& content)
{
    const long long id = m_nextId++;
    Json view {{"id", std::to_string(id)},
               {"user_workspace_id", workspaceId},
               {"version", "1"},
               {"name", name},
               {"created_at_format", today()},
               {"view_type", type.empty() ? "article" : type},
               {"cover_type", 0},
               {"view_media", Json::array()},
               {"status", "draft"},
               {"content", content}};
    m_views[id] = view;
    return view;
}

Json WorkspaceRoutes::create(const Json& body)
{
    const Json& workspace = body.value("user_workspace_id", Json());
    const std::string workspaceId = workspace.is_string() ? workspace.get<std::string>() : workspace.is_null() ? "" : workspace.dump();
    const Json content = body.value("content", Json());
    return success(newView(workspaceId, textOf(body.value("title", Json()), "未命名"), textOf(body.value("view_type", Json())),
                           content.is_string() ? content : Json()));
}

Json WorkspaceRoutes::copy(const Json& body)
{
    const auto id = idOf(body.value("view_id", Json()));
    const auto found = id ? m_views.find(*id) : m_views.end();
    if (found == m_views.end())
        return failure(kRefusedCode, "view not found");
    const Json original = found->second;
    const Json content = original.value("content", Json());
    return success(newView(textOf(original["user_workspace_id"]), textOf(original["name"]) + "-副本", textOf(original["view_type"]),
                           content.is_string() ? content : Json("")));
}

Json WorkspaceRoutes::remove(const Json& body)
{
    const auto id = idOf(body.value("view_id", Json()));
    if (!id || m_views.erase(*id) == 0)
        return failure(kRefusedCode, "view not found");
    return success(nullptr);
}

Json WorkspaceRoutes::update(const Json& body)
{
    if (m_refuseUpdates)
        return failure(kRefusedCode, "update refused");
    const auto id = idOf(body.value("view_id", Json()));
    const auto found = id ? m_views.find(*id) : m_views.end();
    if (found == m_views.end())
        return failure(kRefusedCode, "view not found");
    Json& view = found->second;
    if (body.contains("version")) {
        const auto version = idOf(body["version"]);
        if (!version)
            return failure(kRefusedCode, "version is not a number");
        // An older version than the one held would overwrite newer work: refused.
        if (*version < versionOf(view))
            return failure(kRefusedCode, "workspace data not sync");
        view["version"] = std::to_string(*version);
    }
    if (body.contains("content") && body["content"].is_string())
        view["content"] = body["content"];
    if (body.contains("name") && body["name"].is_string())
        view["name"] = body["name"];
    return success(view);
}

Json WorkspaceRoutes::addView(Json view)
{
    std::lock_guard lock(m_mutex);
    auto id = idOf(view.value("id", Json()));
    if (!id) {
        id = m_nextId++;
    } else if (*id >= m_nextId) {
        m_nextId = *id + 1;
    }
    Json stored {{"id", std::to_string(*id)},
                 {"user_workspace_id", view.value("user_workspace_id", Json("1"))},
                 {"version", view.value("version", Json("1"))},
                 {"name", view.value("name", Json("未命名"))},
                 {"created_at_format", view.value("created_at_format", Json(today()))},
                 {"view_type", view.value("view_type", Json("article"))},
                 {"cover_type", view.value("cover_type", Json(0))},
                 {"view_media", view.value("view_media", Json::array())},
                 {"status", view.value("status", Json("draft"))},
                 {"content", view.value("content", Json())}};
    m_views[*id] = stored;
    return stored;
}

std::optional<Json> WorkspaceRoutes::view(const std::string& id) const
{
    std::lock_guard lock(m_mutex);
    const auto numeric = idOf(Json(id));
    const auto found = numeric ? m_views.find(*numeric) : m_views.end();
    if (found == m_views.end())
        return std::nullopt;
    return found->second;
}

std::size_t WorkspaceRoutes::viewCount() const
{
    std::lock_guard lock(m_mutex);
    return m_views.size();
}

void WorkspaceRoutes::setRefuseUpdates(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuseUpdates = refuse;
}

void WorkspaceRoutes::setUpdateDelayMs(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_updateDelayMs = milliseconds;
}

void WorkspaceRoutes::setNextId(long long next)
{
    std::lock_guard lock(m_mutex);
    m_nextId = next;
}

} // namespace ltt::backend
