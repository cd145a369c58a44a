/*
 * Answers the workspace requests of the local back end: listing, reading, making, copying,
 * changing and deleting views and their media rows. Handlers work inside a withState callback,
 * where workspaceState first brings the stored section into shape and the target view or row is
 * then looked up. New views, whether from a request, a copy or addView, go through makeView, which
 * keeps ids and defaults uniform. References into the state are short-lived, since adding a key
 * can move its neighbours, so counters are created before a lookup. The public functions at the
 * end reach the same section without a request.
 */
#include "local-backend/workspace_routes.h"

#include "local-backend/pending_post_routes.h"
#include "local-backend/text_helpers.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace ltt::backend {

namespace {

// Ids arrive as text or as numbers; both name the same view.
std::optional<long long> integerOf(const Json& value)
{
    // stoll throws on empty or non-numeric text and on a number too big for long long; the catch
    // turns both into "no integer", so callers need to handle only nullopt.
    try {
        if (value.is_number_integer())
            return value.get<long long>();
        if (value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            std::size_t used = 0;
            const long long number = std::stoll(text, &used);
            // stoll stops at the first character it cannot use, so the whole text must have been
            // consumed: "12" gives 12, while "12ab" uses 2 of 4 characters and is rejected.
            if (used == text.size())
                return number;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Null, booleans, arrays and objects give the fallback, so a missing field read with a null
// default and a field sent as null end up the same.
std::string textOf(const Json& value, const std::string& fallback = {})
{
    return value.is_string() || value.is_number() ? wireText(value) : fallback;
}

// The day follows the machine's local time, so a view made just after midnight carries the new
// local date.
std::string today()
{
    return localTimeText("%Y-%m-%d");
}

// The part of the state this file keeps: {"views": {id: view}, "next_id": n, ...}.
Json& workspaceState(Json& state)
{
    // The result refers into the state itself, so it must not be kept beyond the withState
    // callback. Sections of the wrong type are replaced by empty objects, which lets the other
    // functions index "views" and "next_id" without checking.
    Json& workspace = state["workspace_views"];
    if (!workspace.is_object())
        workspace = Json::object();
    if (!workspace.contains("views") || !workspace["views"].is_object())
        workspace["views"] = Json::object();
    if (!workspace.contains("next_id"))
        workspace["next_id"] = 1000;
    return workspace;
}

// Returns null for an id that is no integer or is not held. The pointer goes into "views" and is
// good only until a key is added to "views" or to the workspace around it.
Json* findView(Json& workspace, const Json& id)
{
    const auto number = integerOf(id);
    if (!number)
        return nullptr;
    // Views are keyed by the plain decimal form, so 7, "7" and "007" all look up the key "7".
    const std::string key = std::to_string(*number);
    Json& views = workspace["views"];
    return views.contains(key) ? &views[key] : nullptr;
}

// Builds a complete view from partial fields, stores it and returns a separate copy; later changes
// to the copy do not reach the state. "fields" must be an object, and an id already in use
// replaces the view held under it.
Json makeView(Json& workspace, Json fields)
{
    long long id = 0;
    if (const auto given = integerOf(fields.value("id", Json()))) {
        id = *given;
    } else {
        id = workspace["next_id"].get<long long>();
    }
    // Keeps "next_id" above every id handed in here. With 1000 next, a given 1500 moves it to 1501
    // and a given 5 leaves it alone; without a given id the view takes 1000 and the next one gets
    // 1001.
    if (id >= workspace["next_id"].get<long long>())
        workspace["next_id"] = id + 1;
    // The textOf fields fall back when the value is null as well as when it is missing.
    // "cover_type", "view_media" and "content" fall back only when the key is missing, so a null
    // passed for them is stored as null.
    Json view {{"id", std::to_string(id)},
               {"user_workspace_id", textOf(fields.value("user_workspace_id", Json()), LocalBackend::kDemoWorkspaceId)},
               {"version", textOf(fields.value("version", Json()), "1")},
               {"name", textOf(fields.value("name", Json()), "未命名")},
               {"created_at_format", textOf(fields.value("created_at_format", Json()), today())},
               {"view_type", textOf(fields.value("view_type", Json()), "article")},
               {"cover_type", fields.value("cover_type", Json(0))},
               {"view_media", fields.value("view_media", Json::array())},
               {"status", textOf(fields.value("status", Json()), "draft")},
               {"content", fields.value("content", Json())}};
    workspace["views"][std::to_string(id)] = view;
    return view;
}

Reply paginate(const Call& call)
{
    const std::string workspaceId = textOf(call.body.value("user_workspace_id", Json()));
    // A missing or unreadable "before_id" counts as 0, the first page.
    const long long before = integerOf(call.body.value("before_id", Json(0))).value_or(0);
    // A limit of 0 or less is raised to 1, so a page can be empty only when no view matches.
    const long long limit = std::max<long long>(1, integerOf(call.body.value("limit", Json(20))).value_or(20));
    return call.backend.withState([&](Json& state) {
        Json& workspace = workspaceState(state);
        std::vector<std::pair<long long, const Json*>> ordered;
        for (const auto& [key, view] : workspace["views"].items()) {
            const long long id = integerOf(Json(key)).value_or(0);
            // The bound is exclusive: the client sends the last id it received and that view is
            // not repeated.
            if (before != 0 && id >= before)
                continue;
            if (!workspaceId.empty() && textOf(view["user_workspace_id"]) != workspaceId)
                continue;
            // A published view has left the workspace list; it lives on in the publish history.
            if (textOf(view["status"]) == "published")
                continue;
            // Only pointers are collected, which holds because no view is added or removed before
            // the page has been built.
            ordered.emplace_back(id, &view);
        }
        // Newest (highest id) first; "before_id" 0 starts at the top.
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        Json page = Json::array();
        // With 25 matching views 1000 to 1024 and a limit of 20, the first page runs from 1024 to
        // 1005 with "has_more" true. Asking again with "before_id" 1005 leaves five, 1004 to 1000,
        // and "has_more" false.
        for (std::size_t i = 0; i < ordered.size() && static_cast<long long>(i) < limit; ++i) {
            Json listed = *ordered[i].second;
            // The list leaves the document out; viewById answers the view with its content. The
            // erase works on the copy, so the stored view keeps it.
            listed.erase("content");
            page.push_back(std::move(listed));
        }
        return Reply::ok(Json {{"data", std::move(page)}, {"has_more", static_cast<long long>(ordered.size()) > limit}});
    });
}

Reply viewById(const Call& call)
{
    return call.backend.withState([&](Json& state) {
        Json* view = findView(workspaceState(state), call.body.value("view_id", Json()));
        return view ? Reply::ok(*view) : Reply::fail(WorkspaceRoutes::kRefusedCode, "view not found");
    });
}

Reply create(const Call& call)
{
    const Json content = call.body.value("content", Json());
    return call.backend.withState([&](Json& state) {
        // Missing values go in as null and makeView supplies their defaults. The title of the
        // request becomes the view's "name", and content that is not text is dropped.
        Json fields {{"user_workspace_id", call.body.value("user_workspace_id", Json())},
                     {"name", call.body.value("title", Json())},
                     {"view_type", call.body.value("view_type", Json())},
                     {"content", content.is_string() ? content : Json()}};
        return Reply::ok(makeView(workspaceState(state), std::move(fields)));
    });
}

// The copy is the whole work: its media and cover, and its pending posts with their settings
// per platform. Its name must pass the title checks of the platforms it is published to again
// (an ASCII "-" is no title character on Toutiao), so the copy mark is a space and "副本".
Reply copy(const Call& call)
{
    return call.backend.withState([&](Json& state) {
        Json& workspace = workspaceState(state);
        // Before the view is looked up: a key added to the ordered state moves the views.
        if (!workspace.contains("next_media_id"))
            workspace["next_media_id"] = 1;
        Json* original = findView(workspace, call.body.value("view_id", Json()));
        if (!original)
            return Reply::fail(WorkspaceRoutes::kRefusedCode, "view not found");
        // Copied out of the state, because makeView adds a key to "views" and may move the entry
        // that "original" points to.
        const Json source = *original;
        const Json content = source.value("content", Json());
        // Status, version and date are not handed on, so the copy starts as a draft at version "1"
        // dated today, even when the original is published and no longer listed.
        Json fields {{"user_workspace_id", source["user_workspace_id"]},
                     {"name", textOf(source["name"]) + " 副本"},
                     {"view_type", source["view_type"]},
                     {"cover_type", source.value("cover_type", Json(0))},
                     {"content", content.is_string() ? content : Json("")}};
        Json made = makeView(workspace, std::move(fields));
        Json media = Json::array();
        if (source.value("view_media", Json()).is_array()) {
            // Each row is taken by value and keeps its other fields, but gets its own id and owner
            // view: updateMedia and deleteMedia find a row by id alone, so a shared id could hit
            // the original's row.
            for (Json row : source["view_media"]) {
                const long long id = workspace["next_media_id"].get<long long>();
                workspace["next_media_id"] = id + 1;
                row["id"] = std::to_string(id);
                row["uuid"] = "media-" + std::to_string(id);
                row["view_id"] = made["id"];
                media.push_back(std::move(row));
            }
        }
        // The reply and the stored view are separate objects since makeView returned a copy, so
        // the rows have to be put into both.
        made["view_media"] = media;
        workspace["views"][textOf(made["id"])]["view_media"] = std::move(media);
        PendingPostRoutes::copyPostsOfView(state, textOf(source["id"]), textOf(made["id"]));
        return Reply::ok(std::move(made));
    });
}

Reply remove(const Call& call)
{
    return call.backend.withState([&](Json& state) {
        Json& workspace = workspaceState(state);
        const auto id = integerOf(call.body.value("view_id", Json()));
        // erase answers how many keys it removed, so 0 means an unknown id and no separate lookup
        // is needed.
        if (!id || workspace["views"].erase(std::to_string(*id)) == 0)
            return Reply::fail(WorkspaceRoutes::kRefusedCode, "view not found");
        return Reply::ok();
    });
}

Reply update(const Call& call)
{
    // The delay is read in a callback of its own and slept outside both, so no state callback
    // waits. The view and the refusal flag are looked at afterwards, and changes made during the
    // wait count.
    const int delay = call.backend.withState([](Json& state) { return workspaceState(state).value("update_delay_ms", 0); });
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return call.backend.withState([&](Json& state) {
        Json& workspace = workspaceState(state);
        if (workspace.value("refuse_updates", false))
            return Reply::fail(WorkspaceRoutes::kRefusedCode, "update refused");
        Json* view = findView(workspace, call.body.value("view_id", Json()));
        if (!view)
            return Reply::fail(WorkspaceRoutes::kRefusedCode, "view not found");
        if (call.body.contains("version")) {
            const auto version = integerOf(call.body["version"]);
            if (!version)
                return Reply::fail(WorkspaceRoutes::kRefusedCode, "version is not a number");
            // An older version than the one held would overwrite newer work.
            if (*version < integerOf((*view)["version"]).value_or(0))
                return Reply::fail(WorkspaceRoutes::kRefusedCode, "workspace data not sync");
            (*view)["version"] = std::to_string(*version);
        }
        // Content or a name that is not text is passed over without an error, unlike a wrong
        // "cover_type" or "status", which refuses the request.
        if (call.body.contains("content") && call.body["content"].is_string())
            (*view)["content"] = call.body["content"];
        if (call.body.contains("name") && call.body["name"].is_string())
            (*view)["name"] = call.body["name"];
        if (call.body.contains("cover_type")) {
            if (!call.body["cover_type"].is_number_integer())
                return Reply::fail(WorkspaceRoutes::kRefusedCode, "cover_type is not an integer");
            (*view)["cover_type"] = call.body["cover_type"];
        }
        if (call.body.contains("status")) {
            if (!call.body["status"].is_string())
                return Reply::fail(WorkspaceRoutes::kRefusedCode, "status is not a text");
            (*view)["status"] = call.body["status"];
        }
        // The document is not echoed: the client has just sent it.
        return Reply::ok(Json {{"id", (*view)["id"]}, {"version", (*view)["version"]}, {"name", (*view)["name"]}});
    });
}

// Media rows of a view, kept in its "view_media" list; ids are unique across all views.
Reply addMedia(const Call& call)
{
    const Json urls = call.body.value("media_url", Json());
    // The cover pickers send no type: their media are images.
    const std::string type = textOf(call.body.value("media_type", Json()), "image");
    if (!urls.is_array() || urls.empty())
        return Reply::fail(WorkspaceRoutes::kRefusedCode, "media_url is not a list");
    if (type != "video" && type != "image")
        return Reply::fail(WorkspaceRoutes::kRefusedCode, "unknown media_type");
    return call.backend.withState([&](Json& state) {
        Json& workspace = workspaceState(state);
        // Before the view is looked up: a key added to the ordered state moves the views.
        if (!workspace.contains("next_media_id"))
            workspace["next_media_id"] = 1;
        Json* view = findView(workspace, call.body.value("view_id", Json()));
        if (!view)
            return Reply::fail(WorkspaceRoutes::kRefusedCode, "view not found");
        // This reference stays good through the loop, because "next_media_id" exists by now and
        // counting it up adds no key.
        Json& media = (*view)["view_media"];
        if (!media.is_array())
            media = Json::array();
        Json added = Json::array();
        for (const Json& url : urls) {
            if (!url.is_string())
                return Reply::fail(WorkspaceRoutes::kRefusedCode, "media_url holds a non-text entry");
            const long long id = workspace["next_media_id"].get<long long>();
            workspace["next_media_id"] = id + 1;
            // Without a "sort_order" a row goes to the end: two urls added to a view with two rows
            // get 2 and 3. A given "sort_order" is applied to every url of the request.
            Json row {{"id", std::to_string(id)},
                      {"user_workspace_id", textOf(call.body.value("user_workspace_id", Json()), textOf((*view)["user_workspace_id"]))},
                      {"uuid", "media-" + std::to_string(id)},
                      {"view_id", (*view)["id"]},
                      {"media_type", type},
                      {"media_url", url},
                      {"description", ""},
                      {"sort_order", integerOf(call.body.value("sort_order", Json())).value_or(static_cast<long long>(media.size()))}};
            media.push_back(row);
            added.push_back(std::move(row));
        }
        return Reply::ok(std::move(added));
    });
}

Reply updateMedia(const Call& call)
{
    const std::string id = textOf(call.body.value("id", Json()));
    const Json url = call.body.value("media_url", Json());
    if (!url.is_string())
        return Reply::fail(WorkspaceRoutes::kRefusedCode, "media_url is not a text");
    return call.backend.withState([&](Json& state) {
        // The request names only the row, so all views are searched; ids being unique, the first
        // match is the one.
        for (auto& [key, view] : workspaceState(state)["views"].items()) {
            if (!view["view_media"].is_array())
                continue;
            for (Json& row : view["view_media"]) {
                if (textOf(row["id"]) != id)
                    continue;
                row["media_url"] = url;
                // The url is required and always replaced, whereas order and "extra" change only
                // when sent, and an order that is no integer leaves the old one.
                if (const auto order = integerOf(call.body.value("sort_order", Json())))
                    row["sort_order"] = *order;
                if (call.body.contains("extra"))
                    row["extra"] = call.body["extra"];
                return Reply::ok(row);
            }
        }
        return Reply::fail(WorkspaceRoutes::kRefusedCode, "media not found");
    });
}

Reply deleteMedia(const Call& call)
{
    const std::string id = textOf(call.body.value("id", Json()));
    return call.backend.withState([&](Json& state) {
        for (auto& [key, view] : workspaceState(state)["views"].items()) {
            Json& rows = view["view_media"];
            if (!rows.is_array())
                continue;
            // A row without an id reads as empty text, so an empty request id would match it; the
            // check on "id" rules that out.
            for (std::size_t i = 0; !id.empty() && i < rows.size(); ++i) {
                if (textOf(rows[i]["id"]) == id) {
                    // Erasing shifts the later rows down, which does no harm as the loop is left
                    // at once.
                    rows.erase(i);
                    return Reply::ok();
                }
            }
        }
        return Reply::fail(WorkspaceRoutes::kRefusedCode, "media not found");
    });
}

} // namespace

// Nothing is seeded here: workspaceState creates the section when a request or a public function
// first needs it.
void WorkspaceRoutes::install(LocalBackend& backend)
{
    backend.route("POST", "/api/v1/user-workspace-views-paginate", paginate);
    backend.route("POST", "/api/v1/user-workspace-view", viewById);
    backend.route("POST", "/api/v1/create-workspace-view", create);
    backend.route("POST", "/api/v1/copy-workspace-view", copy);
    backend.route("POST", "/api/v1/delete-workspace-view", remove);
    backend.route("POST", "/api/v1/update-workspace-view", update);
    backend.route("POST", "/api/v1/user-workspace-view-add-media", addMedia);
    backend.route("POST", "/api/v1/user-workspace-view-update-media", updateMedia);
    backend.route("POST", "/api/v1/user-workspace-view-del-media", deleteMedia);
}

// Takes the fields in the stored form, so a caller can preset the id, status, version or media
// that the create request does not pass on.
Json WorkspaceRoutes::addView(LocalBackend& backend, Json view)
{
    return backend.withState([&](Json& state) { return makeView(workspaceState(state), std::move(view)); });
}

std::optional<Json> WorkspaceRoutes::view(LocalBackend& backend, const std::string& id)
{
    // The result is a copy and may be kept after the callback. The return type is spelled out
    // because the two returns have different types.
    return backend.withState([&](Json& state) -> std::optional<Json> {
        Json* found = findView(workspaceState(state), Json(id));
        if (!found)
            return std::nullopt;
        return *found;
    });
}

std::size_t WorkspaceRoutes::viewCount(LocalBackend& backend)
{
    // Counts published views too, although paginate leaves them out.
    return backend.withState([](Json& state) { return workspaceState(state)["views"].size(); });
}

void WorkspaceRoutes::setRefuseUpdates(LocalBackend& backend, bool refuse)
{
    // The flag stays in the state until it is set back to false, and update answers with a refusal
    // before it looks for the view.
    backend.withState([&](Json& state) { workspaceState(state)["refuse_updates"] = refuse; });
}

void WorkspaceRoutes::setUpdateDelayMs(LocalBackend& backend, int milliseconds)
{
    // Zero or a negative value means no wait. An update already sleeping keeps the delay it read
    // at its start.
    backend.withState([&](Json& state) { workspaceState(state)["update_delay_ms"] = milliseconds; });
}

} // namespace ltt::backend
