/*
 * Keeps the studios, their members and their enabled system capabilities as JSON under one key of
 * the backend's state, and answers the routes that list, create, change and delete them. A handler
 * checks the request first, then reads or changes the store inside a withState callback and takes
 * a copy of the result out. The counts in an answer are added to that copy afterwards by
 * answeredStudio and answeredMember, which ask other route classes and so must run outside the
 * callback. The first access to the store fills it with demo studios. A studio is looked up by id
 * and creator together, so another user's studio is answered like an unknown one.
 */
#include "local-backend/studio_routes.h"

#include "local-backend/global_task_routes.h"
#include "local-backend/text_helpers.h"
#include "local-backend/virtual_human_routes.h"

#include <algorithm>

namespace ltt::backend {

namespace {

// The object under this key has two parts, both set up by studioStore: "serial", the last number
// handed out, and "items", the array of studios.
constexpr const char* kStudiosKey = "studios";
// A fixed time, so the seeded records and the persona summaries come out the same on every run.
constexpr const char* kStudioSeededAt = "2025-03-01T09:00:00Z";

// Lays the given values over the defaults. A key the defaults do not have is dropped:
// {"max_members": 5, "color": "red"} gives 5 members, the other defaults and no "color". Null, or
// anything else that is no object, gives the plain defaults. The values themselves are not checked
// here; the create route does that beforehand with studioBodyRefusal.
Json studioSettings(const Json& given)
{
    Json settings = {{"auto_task_assignment", true}, {"enable_notifications", true}, {"allow_member_invites", false},
                     {"max_members", 10}, {"custom_settings", Json::object()}};
    if (given.is_object())
        for (auto it = given.begin(); it != given.end(); ++it)
            if (settings.contains(it.key()))
                settings[it.key()] = it.value();
    return settings;
}

// Builds the full record with every field present, so later code can index "settings" and
// "members" directly. Callers overwrite what differs, such as the cover or the seeded status. The
// zero in "completed_tasks_count" is a placeholder that answeredStudio replaces in the copy it
// returns.
Json newStudio(const std::string& id, const std::string& userId, const std::string& name,
               const std::string& description, const std::string& at)
{
    return {{"id", id}, {"name", name}, {"description", description}, {"creator_id", userId}, {"status", "active"},
            {"cover_image_url", nullptr}, {"collaboration_mode", "intelligent"}, {"settings", studioSettings(nullptr)},
            {"created_at", at}, {"updated_at", at}, {"last_active_at", nullptr}, {"members", Json::array()},
            {"completed_tasks_count", 0}, {"system_capability_enables", Json::array()}};
}

// The short form of a persona that a member carries. It is a copy taken when the member is made,
// so a later change to the persona does not reach members already seated.
Json personaSummary(const Json& persona)
{
    // The persona's "hint_text" becomes the "description" here. An empty or absent "animation"
    // turns into null; the persona is indexed for it only once the value is known to be non-empty,
    // because indexing a const object by a missing key is not allowed.
    return {{"id", persona.value("id", std::string())},
            {"name", persona.value("name", std::string())},
            {"title", persona.value("title", std::string())},
            {"description", persona.value("hint_text", std::string())},
            {"avatar", nullptr},
            {"animation", persona.value("animation", std::string()).empty() ? Json(nullptr) : persona["animation"]},
            {"owner_id", persona.value("owner_id", std::string())},
            {"created_at", kStudioSeededAt},
            {"updated_at", kStudioSeededAt}};
}

// Makes the member record for a seeded, generated or added member. The first two pass an empty
// object as the body and so get the persona's own name and title; only the route that adds a
// member passes the caller's wishes.
Json newMember(const std::string& id, const std::string& studioId, const Json& persona, const Json& body,
               const std::string& at)
{
    // Takes the body's value if it is text, otherwise the fallback. Only the type decides, so an
    // empty text in the body is kept and does not fall back to the persona.
    const auto textOr = [&](const char* key, const std::string& fallback) -> Json {
        const auto it = body.find(key);
        return it != body.end() && it->is_string() ? *it : Json(fallback);
    };
    Json permissions = {{"can_create_tasks", false}, {"can_assign_tasks", false}, {"can_modify_tasks", false},
                        {"can_delete_tasks", false}, {"can_invite_members", false}, {"can_manage_members", false},
                        {"can_access_settings", false}, {"custom_permissions", Json::array()}};
    // Anything but an object is replaced by an empty object, so readers of "studio_config" can
    // rely on its type.
    const auto config = body.find("studio_config");
    return {{"id", id},
            {"virtual_human_id", persona.value("id", std::string())},
            {"studio_id", studioId},
            {"nickname", textOr("nickname", persona.value("name", std::string()))},
            {"custom_role", textOr("custom_role", persona.value("title", std::string()))},
            {"status", "online"},
            {"permissions", std::move(permissions)},
            {"studio_config", config != body.end() && config->is_object() ? *config : Json::object()},
            {"joined_at", at},
            {"last_active_at", at},
            {"virtual_human", personaSummary(persona)},
            {"studio", nullptr}};
}

// Every type other than "web_search" yields the web crawl record, so a caller has to make sure the
// type is one of the two. generateStudio filters its hints for this, and the enabling route maps a
// known id back to its type.
Json systemCapability(const std::string& type)
{
    const bool search = type == "web_search";
    return {{"id", search ? "syscap-web-search" : "syscap-web-crawl"},
            {"name", type},
            {"display_name", search ? "联网搜索" : "网页抓取"},
            {"description", search ? "智能联网搜索功能" : "网页内容抓取功能"},
            {"type", type},
            {"version", "1.0.0"},
            {"status", "active"},
            {"is_built_in", true},
            {"category", "general"},
            {"created_at", kStudioSeededAt},
            {"updated_at", kStudioSeededAt}};
}

// The record names the capability by id and also embeds the whole capability. The record's own
// "id" is what the disabling route expects, while the enabling route finds an earlier record by
// "system_capability_id".
Json capabilityEnable(const std::string& id, const std::string& studioId, const std::string& type, const std::string& at)
{
    const Json capability = systemCapability(type);
    return {{"id", id},
            {"studio_id", studioId},
            {"system_capability_id", capability["id"]},
            {"is_enabled", true},
            {"priority", 0},
            {"config_override", Json::object()},
            {"usage_limits", Json::object()},
            {"status", "active"},
            {"created_at", at},
            {"updated_at", at},
            {"system_capability", capability}};
}

// An owner of "0" marks a persona shared by all users; the others are visible to their owner
// alone. The order of the persona list is kept, and generateStudio depends on it when it picks
// members from the front.
Json visiblePersonas(LocalBackend& backend, const std::string& userId)
{
    Json out = Json::array();
    for (const Json& p : VirtualHumanRoutes::virtualHumans(backend)) {
        const std::string owner = p.value("owner_id", std::string());
        if (owner == "0" || owner == userId)
            out.push_back(p);
    }
    return out;
}

// Searches only what the user may see, so another user's persona gives null just like an unknown
// id.
Json findPersona(LocalBackend& backend, const std::string& userId, const std::string& personaId)
{
    for (const Json& p : visiblePersonas(backend, userId))
        if (p.value("id", std::string()) == personaId)
            return p;
    return nullptr;
}

// The order counts: seedMembers addresses these studios by position, 0 for the content studio, 1
// for finance and 2 for travel. The three differ on purpose in the data they show: finance is
// paused, and travel has web search enabled.
Json seededStudios()
{
    const std::string user = LocalBackend::kDemoUserId;
    Json own = newStudio(StudioRoutes::kDemoStudioId, user, "林晓的内容工作室", "围绕科技与效率工具，持续产出测评和教程内容",
                         kStudioSeededAt);
    Json finance = newStudio("studio-demo-2", user, "财经观察工作室", "每周解读宏观数据与理财热点", kStudioSeededAt);
    finance["status"] = "paused";
    Json travel = newStudio("studio-demo-3", user, "周末旅行工作室", "为城市周末游策划路线与攻略", kStudioSeededAt);
    travel["system_capability_enables"].push_back(capabilityEnable("sce-seed-1", "studio-demo-3", "web_search", kStudioSeededAt));
    return Json::array({own, finance, travel});
}

// Seeded members need the personas, which live under their own key of the state.
void seedMembers(Json& studios, const Json& personas)
{
    // Gives a copy of the persona, or null when the list does not have it.
    const auto personaOf = [&](const std::string& id) {
        for (const Json& p : personas)
            if (p.value("id", std::string()) == id)
                return p;
        return Json(nullptr);
    };
    // Each pair is a position in the array from seededStudios and the id of the persona seated
    // there.
    const std::pair<std::size_t, const char*> seats[] = {
        {0, "vh-own-1"}, {0, "vh-sys-1"}, {1, "vh-sys-2"}, {2, "vh-sys-3"}};
    int n = 0;
    for (const auto& [studio, persona] : seats) {
        // The personas may come from stored state that no longer has a seeded one. Its seat is
        // then left out, and as the counter moves only after this check, the member ids stay
        // without gaps.
        const Json p = personaOf(persona);
        if (p.is_null())
            continue;
        Json member = newMember("member-seed-" + std::to_string(++n), studios[studio]["id"], p, Json::object(),
                                kStudioSeededAt);
        // With all personas present this is "vh-sys-1" in the first studio, which then shows one
        // member online and one offline.
        if (n == 2)
            member["status"] = "offline";
        studios[studio]["members"].push_back(std::move(member));
    }
}

// The way into the store for all code here; call it inside withState. It puts each missing or
// wrongly typed part in place, so callers can use "serial" as an integer and "items" as an array
// unchecked. The returned reference points into the state and must not outlive the callback.
Json& studioStore(Json& state)
{
    Json& s = state[kStudiosKey];
    if (!s.is_object())
        s = Json::object();
    if (!s.contains("serial") || !s["serial"].is_number_integer())
        s["serial"] = 0;
    // Seeding depends on the array being absent, not on it being empty. A user who deletes all
    // studios therefore does not get the demo ones back.
    if (!s.contains("items") || !s["items"].is_array()) {
        Json studios = seededStudios();
        // Reads the personas straight from the state already in hand, since this runs inside a
        // withState callback. Using find leaves the state unchanged when no personas are stored
        // yet; the seeded ones then serve instead.
        const auto personas = state.find("virtual_humans");
        seedMembers(studios, personas != state.end() && personas->is_array() ? *personas
                                                                             : VirtualHumanRoutes::seededVirtualHumans());
        s["items"] = std::move(studios);
    }
    return s;
}

// One counter serves studios, members and capability records alike. With "serial" at 4, a new
// studio becomes "studio-5" and its first member "member-6". The counter never goes down, so the
// id of something deleted is not given out again. The store must come from studioStore, or the
// read of "serial" may throw.
std::string nextStudioSerial(Json& store, const std::string& prefix)
{
    const long long serial = store["serial"].get<long long>() + 1;
    store["serial"] = serial;
    return prefix + std::to_string(serial);
}

// Points into the state, so the result is valid only inside the callback and until the array of
// studios changes. Null covers both an unknown id and a studio created by someone else.
Json* findOwnStudio(Json& store, const std::string& userId, const std::string& studioId)
{
    for (Json& s : store["items"])
        if (s.value("id", std::string()) == studioId && s.value("creator_id", std::string()) == userId)
            return &s;
    return nullptr;
}

// A copy of the caller's studio, or null.
Json ownStudio(LocalBackend& backend, const std::string& userId, const std::string& studioId)
{
    return backend.withState([&](Json& state) {
        const Json* s = findOwnStudio(studioStore(state), userId, studioId);
        return s ? *s : Json(nullptr);
    });
}

// The member as answered: with the counts of its persona's abilities (taken outside the state
// lock, the ability routes take it themselves).
Json answeredMember(LocalBackend& backend, Json member, const Json& mounts)
{
    // The total counts the abilities of the persona itself, while the mounted number counts the
    // given mounts that name this persona and are enabled. A mount without "is_enabled" counts as
    // off.
    const std::string persona = member.value("virtual_human_id", std::string());
    const long long total = static_cast<long long>(CapabilityRoutes::capabilities(backend, persona).size());
    const long long mounted = std::count_if(mounts.begin(), mounts.end(), [&](const Json& m) {
        return m.value("virtual_human_id", std::string()) == persona && m.value("is_enabled", false);
    });
    member["capability_stats"] = {{"total_capabilities", total}, {"mounted_capabilities", mounted}};
    return member;
}

// Works on its own copy, so the counts reach the answer but not the store. The mounts are fetched
// once per studio and shared by all its members.
Json answeredStudio(LocalBackend& backend, Json studio)
{
    const Json mounts = CapabilityRoutes::mounts(backend, studio.value("id", std::string()));
    for (Json& member : studio["members"])
        member = answeredMember(backend, member, mounts);
    // Counted when asked: a task reaches "completed" on the task routes, not here.
    studio["completed_tasks_count"] = GlobalTaskRoutes::completedTaskCount(backend, studio.value("id", std::string()));
    return studio;
}

// Gives the reason a create or update body is refused, or an empty text when it passes. Both
// routes rely on it having run before they read fields by type.
std::string studioBodyRefusal(const Json& body, bool creating)
{
    // Comes first because reading a field with a default throws on a value that is no object.
    if (!body.is_object())
        return "body must be an object";
    for (const char* key : {"name", "description"})
        if (body.contains(key) && !body[key].is_string())
            return std::string(key) + " must be text";
    if (body.contains("cover_image_url") && !body["cover_image_url"].is_null() && !body["cover_image_url"].is_string())
        return "cover_image_url must be text";
    if (body.contains("settings") && !body["settings"].is_object())
        return "settings must be an object";
    // Creating needs a name; an update is checked only if it brings one. The length is taken after
    // trimming: "  ab " counts as 2 and passes, " a " counts as 1 and is refused, and so is a
    // missing name on creation, with length 0. The type check above keeps the read from throwing.
    if (creating || body.contains("name")) {
        const std::size_t name = utf8Length(trimmedText(body.value("name", std::string())));
        if (name < 2 || name > 50)
            return "工作室名称需在2-50字符";
    }
    // A limit of 10.0 is refused as well, because only a JSON integer passes. The check for an
    // object above has to come before this indexing.
    if (body.contains("settings") && body["settings"].contains("max_members")) {
        const Json& max = body["settings"]["max_members"];
        if (!max.is_number_integer() || max.get<long long>() < 1 || max.get<long long>() > 50)
            return "成员上限需在1-50之间";
    }
    return {};
}

// Creates a studio from a description without any model: the name is cut from the text, and the
// members are existing personas. The answer holds the stored studio and a plan describing how it
// was put together.
Reply generateStudio(const Call& call)
{
    const Json& body = call.body;
    // A body that is no object ends up with an empty description and is refused just below, so the
    // later reads can count on an object.
    const std::string description = body.is_object() ? trimmedText(body.value("description", std::string())) : "";
    if (description.empty())
        return Reply::fail(StudioRoutes::kRefusedCode, "请描述您想要的工作室");
    const long long wanted = body.value("member_count", 3LL);
    if (wanted < 1 || wanted > 10)
        return Reply::fail(StudioRoutes::kRefusedCode, "成员数量需在1-10之间");
    const Json personas = visiblePersonas(call.backend, call.userId);
    std::vector<std::string> hints;
    // Lets through only the two types systemCapability knows. The comparison is false for anything
    // that is no text, which makes the conversion to a string sound.
    if (body.contains("system_capability_hints") && body["system_capability_hints"].is_array())
        for (const Json& h : body["system_capability_hints"])
            if (h == "web_search" || h == "web_crawl")
                hints.push_back(h.get<std::string>());
    const std::string now = utcIsoNow();
    // There is a first piece to take because an empty description was refused above.
    const std::string title = utf8Pieces(description, 12).front();
    Json plan = {{"studio", {{"name", title + "工作室"}, {"description", description},
                             {"collaboration_mode", "intelligent"}, {"system_capabilities", Json::array()}}},
                 {"members", Json::array()}};
    for (const std::string& h : hints)
        plan["studio"]["system_capabilities"].push_back({{"name", h}});
    const Json studio = call.backend.withState([&](Json& state) {
        Json& store = studioStore(state);
        // The studio's number is drawn first, since its members and capability records carry its
        // id. Starting from serial 0 with two members and one hint, the ids are "studio-1",
        // "member-2", "member-3" and "sce-4".
        const std::string id = nextStudioSerial(store, "studio-");
        Json created = newStudio(id, call.userId, title + "工作室", description, now);
        // Takes personas from the front of the visible list. Asking for 5 when 3 are visible gives
        // 3 members and no refusal.
        for (long long i = 0; i < wanted && i < static_cast<long long>(personas.size()); ++i) {
            const Json& p = personas[std::size_t(i)];
            created["members"].push_back(newMember(nextStudioSerial(store, "member-"), id, p, Json::object(), now));
            plan["members"].push_back({{"member_name", p.value("name", std::string())},
                                       {"virtual_human", {{"strategy", "reuse"}, {"profile", {{"id", p["id"]}}}}},
                                       {"soft_capabilities", Json::array()}});
        }
        for (const std::string& h : hints)
            created["system_capability_enables"].push_back(capabilityEnable(nextStudioSerial(store, "sce-"), id, h, now));
        // Stored only when complete, with its members and capabilities in place.
        store["items"].push_back(created);
        return created;
    });
    // The counts need the state again through other routes, so this waits until the callback has
    // returned.
    const Json answered = answeredStudio(call.backend, studio);
    return Reply::ok({{"data", {{"job_id", "job-" + answered.value("id", std::string())},
                                {"studio", answered},
                                {"soft_capabilities", Json::array()},
                                {"system_capabilities", answered["system_capability_enables"]},
                                {"plan", plan}}}});
}

} // namespace

// A copy of the studios of all users, without the counts that answers carry.
Json StudioRoutes::studios(LocalBackend& backend)
{
    return backend.withState([](Json& state) { return studioStore(state)["items"]; });
}

// For callers already inside withState: it works on the state they hold instead of asking the
// backend for it again. Gives a copy, or null when the studio is unknown or not the user's.
Json StudioRoutes::ownStudioIn(Json& state, const std::string& userId, const std::string& studioId)
{
    const Json* s = findOwnStudio(studioStore(state), userId, studioId);
    return s ? *s : Json(nullptr);
}

// Replaces the studios of all users but leaves "serial" alone, so ids made afterwards go on from
// the old number.
void StudioRoutes::setStudios(LocalBackend& backend, Json studios)
{
    backend.withState([&](Json& state) {
        studioStore(state)["items"] = std::move(studios);
        return 0;
    });
}

void StudioRoutes::install(LocalBackend& backend)
{
    const std::string base = "/api/v1/ai/studio-v2/studios";

    // Pages count from 0. With 45 studios, a size of 20 and page 2, the loop runs from 40 to 44
    // and "has_more" is false, as 60 is not below 45. A page past the end gives an empty list.
    backend.route("GET", base, [](const Call& call) {
        const long long page = std::max(0LL, call.intParam("page", 0));
        const long long size = std::clamp(call.intParam("page_size", 20), 1LL, 100LL);
        // Only the filtering by creator happens under the state lock. The counts are then worked
        // out for the studios on the requested page alone.
        const Json own = call.backend.withState([&](Json& state) {
            Json mine = Json::array();
            for (const Json& s : studioStore(state)["items"])
                if (s.value("creator_id", std::string()) == call.userId)
                    mine.push_back(s);
            return mine;
        });
        const long long total = static_cast<long long>(own.size());
        Json items = Json::array();
        for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i)
            items.push_back(answeredStudio(call.backend, own[std::size_t(i)]));
        return Reply::ok({{"studios", items}, {"total_count", total}, {"current_page", page}, {"page_size", size},
                          {"has_more", (page + 1) * size < total}});
    });

    backend.route("GET", base + "/:id", [](const Call& call) {
        const Json studio = ownStudio(call.backend, call.userId, call.pathParam("id"));
        if (studio.is_null())
            return Reply::fail(kRefusedCode, kUnknownStudio);
        return Reply::ok(answeredStudio(call.backend, studio));
    });

    backend.route("POST", base, [](const Call& call) {
        if (const std::string refusal = studioBodyRefusal(call.body, true); !refusal.empty())
            return Reply::fail(kRefusedCode, refusal);
        const Json created = call.backend.withState([&](Json& state) {
            Json& store = studioStore(state);
            // The name is stored trimmed, the form whose length was checked; the description is
            // stored as sent.
            Json studio = newStudio(nextStudioSerial(store, "studio-"), call.userId,
                                    trimmedText(call.body.value("name", std::string())),
                                    call.body.value("description", std::string()), utcIsoNow());
            studio["cover_image_url"] = call.body.value("cover_image_url", Json(nullptr));
            studio["settings"] = studioSettings(call.body.value("settings", Json(nullptr)));
            store["items"].push_back(studio);
            return studio;
        });
        // A new studio has no members and no finished tasks to count, so it is answered as stored.
        return Reply::ok(created);
    });

    // A partial update: keys absent from the body keep their stored value.
    backend.route("PUT", base + "/:id", [](const Call& call) {
        if (const std::string refusal = studioBodyRefusal(call.body, false); !refusal.empty())
            return Reply::fail(kRefusedCode, refusal);
        const Json changed = call.backend.withState([&](Json& state) -> Json {
            Json* studio = findOwnStudio(studioStore(state), call.userId, call.pathParam("id"));
            if (!studio)
                return nullptr;
            for (const char* key : {"name", "description", "cover_image_url", "collaboration_mode"})
                if (call.body.contains(key))
                    (*studio)[key] = std::string(key) == "name" ? Json(trimmedText(call.body[key].get<std::string>()))
                                                               : call.body[key];
            // Merges over the stored settings, not over the defaults as on creation. Sending only
            // "enable_notifications" leaves an earlier "max_members" of 5 as it is. Keys the
            // stored settings lack are ignored.
            if (call.body.contains("settings")) {
                Json merged = (*studio)["settings"];
                for (auto it = call.body["settings"].begin(); it != call.body["settings"].end(); ++it)
                    if (merged.contains(it.key()))
                        merged[it.key()] = it.value();
                (*studio)["settings"] = merged;
            }
            (*studio)["updated_at"] = utcIsoNow();
            return *studio;
        });
        if (changed.is_null())
            return Reply::fail(kRefusedCode, kUnknownStudio);
        return Reply::ok(answeredStudio(call.backend, changed));
    });

    backend.route("GET", base + "/:id/members", [](const Call& call) {
        const Json studio = ownStudio(call.backend, call.userId, call.pathParam("id"));
        if (studio.is_null())
            return Reply::fail(kRefusedCode, kUnknownStudio);
        return Reply::ok(answeredStudio(call.backend, studio)["members"]);
    });

    backend.route("POST", base + "/:id/members", [](const Call& call) {
        if (!call.body.is_object() || !call.body.contains("virtual_human_id"))
            return Reply::fail(kRefusedCode, "virtual_human_id is required");
        const std::string personaId = wireText(call.body["virtual_human_id"]);
        // Looked up before withState because it goes through the backend; the callback then works
        // with this copy.
        const Json persona = findPersona(call.backend, call.userId, personaId);
        if (persona.is_null())
            return Reply::fail(kRefusedCode, kUnknownPersona);
        const std::string studioId = call.pathParam("id");
        // The callback has several reasons to refuse. It returns null and leaves the reason here
        // for the reply.
        std::string refusal;
        const Json added = call.backend.withState([&](Json& state) -> Json {
            Json& store = studioStore(state);
            Json* studio = findOwnStudio(store, call.userId, studioId);
            if (!studio) {
                refusal = kUnknownStudio;
                return nullptr;
            }
            Json& members = (*studio)["members"];
            // This check, the seat limit and the insertion share one callback, so two requests at
            // the same time cannot seat a persona twice or both take the last seat.
            if (std::any_of(members.begin(), members.end(),
                            [&](const Json& m) { return m.value("virtual_human_id", std::string()) == personaId; })) {
                refusal = "该虚拟人已在工作室中";
                return nullptr;
            }
            // A limit of 2 with 2 members refuses the third. Lowering the limit later removes
            // nobody; it only stops further additions.
            if (static_cast<long long>(members.size()) >= (*studio)["settings"].value("max_members", 10LL)) {
                refusal = "工作室成员已满";
                return nullptr;
            }
            // Drawn after the checks, so a refused request uses up no number. Raising "serial"
            // overwrites an existing key, which leaves the references to the studio and its
            // members valid.
            Json member = newMember(nextStudioSerial(store, "member-"), studioId, persona, call.body, utcIsoNow());
            members.push_back(member);
            return member;
        });
        if (added.is_null())
            return Reply::fail(kRefusedCode, refusal);
        return Reply::ok(answeredMember(call.backend, added, CapabilityRoutes::mounts(call.backend, studioId)));
    });

    backend.route("PUT", base + "/:id/members/:memberId/status", [](const Call& call) {
        // A missing status, or a body that is no object, becomes null and fails the comparison
        // below.
        const Json status = call.body.is_object() ? call.body.value("status", Json(nullptr)) : Json(nullptr);
        if (status != "online" && status != "offline")
            return Reply::fail(kRefusedCode, "status must be online or offline");
        // An empty text stands for success here and in the other handlers that return a refusal
        // from the callback.
        const std::string refusal = call.backend.withState([&](Json& state) -> std::string {
            Json* studio = findOwnStudio(studioStore(state), call.userId, call.pathParam("id"));
            if (!studio)
                return kUnknownStudio;
            for (Json& m : (*studio)["members"]) {
                if (m.value("id", std::string()) == call.pathParam("memberId")) {
                    m["status"] = status;
                    m["last_active_at"] = utcIsoNow();
                    return {};
                }
            }
            return kUnknownMember;
        });
        return refusal.empty() ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, refusal);
    });

    backend.route("DELETE", base + "/:id/members/:memberId", [](const Call& call) {
        const std::string refusal = call.backend.withState([&](Json& state) -> std::string {
            Json* studio = findOwnStudio(studioStore(state), call.userId, call.pathParam("id"));
            if (!studio)
                return kUnknownStudio;
            Json& members = (*studio)["members"];
            const auto before = members.size();
            members.erase(std::remove_if(members.begin(), members.end(),
                                         [&](const Json& m) { return m.value("id", std::string()) == call.pathParam("memberId"); }),
                          members.end());
            // An unchanged size means that no member had this id.
            return members.size() == before ? std::string(kUnknownMember) : std::string();
        });
        return refusal.empty() ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, refusal);
    });

    // Members and capability records are stored inside the studio and disappear with it. Both id
    // and creator must match, so a foreign studio stays and the answer is the one for an unknown
    // studio.
    backend.route("DELETE", base + "/:id", [](const Call& call) {
        const bool removed = call.backend.withState([&](Json& state) {
            Json& items = studioStore(state)["items"];
            const auto before = items.size();
            items.erase(std::remove_if(items.begin(), items.end(),
                                       [&](const Json& s) {
                                           return s.value("id", std::string()) == call.pathParam("id")
                                               && s.value("creator_id", std::string()) == call.userId;
                                       }),
                        items.end());
            return items.size() != before;
        });
        return removed ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, kUnknownStudio);
    });

    // Succeeds for a studio that has no members as well; only an unknown or foreign studio is
    // refused.
    backend.route("DELETE", base + "/:id/members", [](const Call& call) {
        const bool cleared = call.backend.withState([&](Json& state) {
            Json* studio = findOwnStudio(studioStore(state), call.userId, call.pathParam("id"));
            if (!studio)
                return false;
            (*studio)["members"] = Json::array();
            (*studio)["updated_at"] = utcIsoNow();
            return true;
        });
        return cleared ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, kUnknownStudio);
    });

    backend.route("GET", "/api/v1/ai/capabilities/system/built-in", [](const Call&) {
        return Reply::ok({{"capabilities", Json::array({systemCapability("web_search"), systemCapability("web_crawl")})}});
    });

    backend.route("GET", base + "/:id/system-capabilities", [](const Call& call) {
        const Json studio = ownStudio(call.backend, call.userId, call.pathParam("id"));
        if (studio.is_null())
            return Reply::fail(kRefusedCode, kUnknownStudio);
        return Reply::ok({{"enables", studio.value("system_capability_enables", Json::array())}});
    });

    // Enabling a capability that already has a record replaces that record.
    backend.route("POST", base + "/:id/system-capabilities", [](const Call& call) {
        // The request names the capability by id, such as "syscap-web-search". The loop below
        // finds the type with that id, and the type stays empty if neither matches.
        const std::string capabilityId = call.body.is_object() ? call.body.value("system_capability_id", std::string())
                                                               : std::string();
        std::string type;
        for (const char* t : {"web_search", "web_crawl"})
            if (systemCapability(t)["id"] == capabilityId)
                type = t;
        if (type.empty())
            return Reply::fail(kRefusedCode, "系统能力不存在");
        const Json created = call.backend.withState([&](Json& state) -> Json {
            Json& store = studioStore(state);
            Json* studio = findOwnStudio(store, call.userId, call.pathParam("id"));
            if (!studio)
                return nullptr;
            // Indexing adds a null when the studio has no such key, and the next check turns that
            // into an empty array.
            Json& enables = (*studio)["system_capability_enables"];
            if (!enables.is_array())
                enables = Json::array();
            enables.erase(std::remove_if(enables.begin(), enables.end(),
                                         [&](const Json& e) { return e.value("system_capability_id", std::string()) == capabilityId; }),
                          enables.end());
            // The new record gets a fresh id, so the id of the record it replaces no longer works
            // for disabling.
            Json enable = capabilityEnable(nextStudioSerial(store, "sce-"), call.pathParam("id"), type, utcIsoNow());
            enables.push_back(enable);
            return enable;
        });
        if (created.is_null())
            return Reply::fail(kRefusedCode, kUnknownStudio);
        return Reply::ok(created);
    });

    // Expects the id of the enabling record, such as "sce-4", not that of the capability.
    backend.route("DELETE", base + "/:id/system-capabilities/:enableId", [](const Call& call) {
        const std::string refusal = call.backend.withState([&](Json& state) -> std::string {
            Json* studio = findOwnStudio(studioStore(state), call.userId, call.pathParam("id"));
            if (!studio)
                return kUnknownStudio;
            Json& enables = (*studio)["system_capability_enables"];
            if (!enables.is_array())
                return "启用记录不存在";
            const auto before = enables.size();
            enables.erase(std::remove_if(enables.begin(), enables.end(),
                                         [&](const Json& e) { return e.value("id", std::string()) == call.pathParam("enableId"); }),
                          enables.end());
            return enables.size() == before ? std::string("启用记录不存在") : std::string();
        });
        return refusal.empty() ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, refusal);
    });

    // No other POST route here has exactly one segment after the base, so "auto-generate" cannot
    // be taken for a studio id.
    backend.route("POST", base + "/auto-generate", generateStudio);

    backend.route("GET", "/api/v1/ai/virtual-human-v2/available", [](const Call& call) {
        const long long page = std::max(0LL, call.intParam("page", 0));
        const long long size = std::clamp(call.intParam("page_size", 20), 1LL, 100LL);
        const std::string search = lower(trimmedText(call.param("search_query")));
        Json found = Json::array();
        for (const Json& p : visiblePersonas(call.backend, call.userId)) {
            // A field that is missing or no text simply does not match, instead of making the read
            // throw.
            const auto matches = [&](const char* key) {
                const auto it = p.find(key);
                return it != p.end() && it->is_string() && lower(it->get<std::string>()).find(search) != std::string::npos;
            };
            // The empty search is tested first, so without a query even a persona lacking all
            // three fields is listed.
            if (search.empty() || matches("name") || matches("title") || matches("personality"))
                found.push_back(p);
        }
        // Counts the matches, not all visible personas, so the page numbers fit the search result.
        const long long total = static_cast<long long>(found.size());
        Json items = Json::array();
        for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i)
            items.push_back(found[std::size_t(i)]);
        return Reply::ok({{"virtual_humans", items}, {"total_count", total}, {"current_page", page}, {"page_size", size},
                          {"has_more", (page + 1) * size < total}});
    });
}

} // namespace ltt::backend
