/*
 * Keeps abilities, which are named prompts belonging to a persona, and their mounts in studios
 * inside the backend's JSON state, and answers the routes that list, create, change and delete
 * them. Handlers and static helpers reach the data through capabilityStore within a withState
 * callback, which seeds it on first use. Access to an ability is decided by the owner of its
 * persona, access to a mount by the creator of its studio. A mount refers to its ability by id,
 * and the ability is looked up and nested when the mount is answered.
 */
#include "local-backend/capability_routes.h"

#include "local-backend/text_helpers.h"
#include "local-backend/virtual_human_routes.h"

#include <algorithm>

namespace ltt::backend {

namespace {

constexpr const char* kCapabilitiesKey = "soft_capabilities";
constexpr const char* kCapabilitySeededAt = "2025-03-02T08:00:00Z";

// The id "cap-seed-1" is repeated in capabilityStore, whose seeded mount refers to it, so the two
// must change together. The third ability is inactive, which gives a reader of the list both
// states from the start.
Json seededCapabilities()
{
    const std::string persona = CapabilityRoutes::kDemoPersonaId;
    Json first = CapabilityRoutes::capability("cap-seed-1", persona, "产品测评写作",
                                              "你是一位资深科技博主，测评时先讲使用场景，再讲优缺点，最后给出购买建议。");
    first["tags"] = Json::array({"测评", "科技"});
    Json second = CapabilityRoutes::capability("cap-seed-2", persona, "温暖的语气",
                                               "用温暖、亲切的语气，像一位老朋友般娓娓道来，避免过于正式的语言。",
                                               "active", "创意");
    Json third = CapabilityRoutes::capability("cap-seed-3", persona, "周报整理",
                                              "把零散的工作记录整理成条理清晰的周报：本周完成、遇到的问题、下周计划。",
                                              "inactive", "通用");
    third["description"] = "把一周的记录变成周报";
    return Json::array({first, second, third});
}

// The abilities part of the state, seeded on first use: {"next_id", "items", "mounts"}.
Json& capabilityStore(Json& state)
{
    // Seeds when the key is missing or holds something other than an object. A list emptied later
    // stays empty, since the key is still there. The returned reference points into the state, so
    // it must not outlive the withState callback it was obtained in.
    if (!state.contains(kCapabilitiesKey) || !state[kCapabilitiesKey].is_object()) {
        const std::string studio = CapabilityRoutes::kDemoStudioId;
        Json mount = CapabilityRoutes::mount("mount-seed-1", studio, CapabilityRoutes::kDemoPersonaId, "cap-seed-1", true);
        // Studios are keyed by their id, so that ownsStudio can look one up directly. None of the
        // routes below adds a studio.
        Json studios = {{studio, {{"id", studio}, {"name", "林晓的内容工作室"}, {"creator_id", LocalBackend::kDemoUserId}}}};
        state[kCapabilitiesKey] = Json {{"next_id", 1}, {"items", seededCapabilities()}, {"studios", std::move(studios)},
                                        {"mounts", Json::array({mount})}};
    }
    return state[kCapabilitiesKey];
}

// An unknown persona and one of another user both give false, so callers answer the two cases with
// the same refusal. It takes the backend and not the state, and the handlers call it outside their
// withState callbacks.
bool ownsCapabilityPersona(LocalBackend& backend, const std::string& userId, const std::string& personaId)
{
    const Json personas = VirtualHumanRoutes::virtualHumans(backend);
    return std::any_of(personas.begin(), personas.end(), [&](const Json& p) {
        return p.value("id", std::string()) == personaId && p.value("owner_id", std::string()) == userId;
    });
}

// A key that is absent or holds something other than text reads as the empty text, so callers that
// need to tell these cases apart must check the type first.
std::string capabilityBodyText(const Json& body, const char* key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The refusal of a body that breaks the back end's own rules, or "".
std::string capabilityRefusal(const Json& body, bool creating)
{
    if (!body.is_object())
        return "body must be an object";
    // Types are checked before lengths because capabilityBodyText turns a non-text value into "":
    // a name of 5 is refused here as not being text, not below as too short. A key that is present
    // with null is refused too.
    for (const char* key : {"name", "description", "prompt", "category", "status"})
        if (body.contains(key) && !body[key].is_string())
            return std::string(key) + " must be text";
    for (const char* key : {"variables", "tags"})
        if (body.contains(key) && !body[key].is_array())
            return std::string(key) + " must be a list";
    // The length is taken after trimming, so blanks do not help a name reach the minimum. When
    // creating, a missing name counts as length 0 and is refused; when changing, a missing name
    // passes and means "leave as it is", while an empty one is still refused.
    const std::size_t name = utf8Length(trimmedText(capabilityBodyText(body, "name")));
    if ((creating || body.contains("name")) && (name < 2 || name > 100))
        return "名称长度需在2-100字符";
    const std::size_t prompt = utf8Length(trimmedText(capabilityBodyText(body, "prompt")));
    if ((creating || body.contains("prompt")) && prompt < 10)
        return "提示词长度至少10字符";
    if (body.contains("status") && capabilityBodyText(body, "status") != "active" && capabilityBodyText(body, "status") != "inactive")
        return "status must be active or inactive";
    return {};
}

// Gives the first ability with this id, or null. The pointer leads into the items array, so adding
// or erasing items invalidates it, and it must not leave the withState callback.
Json* findCapability(Json& store, const std::string& id)
{
    for (Json& c : store["items"])
        if (c.value("id", std::string()) == id)
            return &c;
    return nullptr;
}

// A mount as answered: its ability nested, or none once the ability is gone.
Json answeredMount(Json& store, const Json& mount)
{
    // Works on a copy, so the nested ability does not get into the stored mount. As the lookup is
    // made for each answer, a changed prompt shows in the mounts at once.
    Json out = mount;
    const Json* ability = findCapability(store, mount.value("soft_capability_id", std::string()));
    // DELETE removes an ability's mounts with it, but setCapabilities replaces abilities without
    // touching mounts, so a mount can still name an ability that is gone.
    out["soft_capability"] = ability ? *ability : Json(nullptr);
    return out;
}

bool ownsStudio(Json& store, const std::string& userId, const std::string& studioId)
{
    const Json& studios = store["studios"];
    // The contains check must come first: indexing a const JSON object with a key it lacks is
    // undefined in nlohmann::json.
    return studios.contains(studioId) && studios[studioId].value("creator_id", std::string()) == userId;
}

} // namespace

// Builds the full set of keys with empty defaults, so a reader finds each of them even when
// nothing was given. The POST route overwrites the description, variables, tags and both times.
Json CapabilityRoutes::capability(const std::string& id, const std::string& personaId, const std::string& name,
                                  const std::string& prompt, const std::string& status, const std::string& category)
{
    return {{"id", id}, {"virtual_human_id", personaId}, {"name", name}, {"description", ""}, {"prompt", prompt},
            {"variables", Json::array()}, {"category", category}, {"tags", Json::array()}, {"status", status},
            {"io_contract", Json::object()}, {"created_at", kCapabilitySeededAt}, {"updated_at", kCapabilitySeededAt}};
}

// Gives copies in stored order, oldest first, and an empty list for a persona without abilities.
// It checks no owner; the routes do that before calling.
Json CapabilityRoutes::capabilities(LocalBackend& backend, const std::string& personaId)
{
    return backend.withState([&](Json& state) {
        Json out = Json::array();
        for (const Json& c : capabilityStore(state)["items"])
            if (c.value("virtual_human_id", std::string()) == personaId)
                out.push_back(c);
        return out;
    });
}

// Replaces the abilities of one persona and keeps those of others, which move ahead of the new
// ones. The given entries are stored as they are, so each needs personaId as its
// "virtual_human_id" to be found under that persona again.
void CapabilityRoutes::setCapabilities(LocalBackend& backend, const std::string& personaId, Json capabilities)
{
    backend.withState([&](Json& state) {
        Json& items = capabilityStore(state)["items"];
        Json kept = Json::array();
        for (const Json& c : items)
            if (c.value("virtual_human_id", std::string()) != personaId)
                kept.push_back(c);
        for (const Json& c : capabilities)
            kept.push_back(c);
        items = std::move(kept);
        return 0;
    });
}

Json CapabilityRoutes::mounts(LocalBackend& backend, const std::string& studioId)
{
    return backend.withState([&](Json& state) {
        Json& store = capabilityStore(state);
        Json out = Json::array();
        for (const Json& m : store["mounts"])
            if (m.value("studio_id", std::string()) == studioId)
                out.push_back(answeredMount(store, m));
        return out;
    });
}

// Builds the stored form of a mount, without the nested ability that answeredMount adds. The POST
// route for mounts writes the same keys by hand, so a key added here belongs there as well.
Json CapabilityRoutes::mount(const std::string& id, const std::string& studioId, const std::string& personaId,
                             const std::string& capabilityId, bool enabled)
{
    return {{"id", id}, {"studio_id", studioId}, {"virtual_human_id", personaId}, {"soft_capability_id", capabilityId},
            {"is_enabled", enabled}, {"priority", 0}, {"custom_prompt", nullptr}, {"custom_config", Json::object()},
            {"usage_limits", Json::object()}, {"status", "active"}, {"created_at", kCapabilitySeededAt},
            {"updated_at", kCapabilitySeededAt}};
}

// Replaces the mounts of one studio in the same way as setCapabilities does for a persona. Entries
// taken from mounts() may be passed back: the ability nested in them is overwritten at the next
// answer.
void CapabilityRoutes::setMounts(LocalBackend& backend, const std::string& studioId, Json mounts)
{
    backend.withState([&](Json& state) {
        Json& all = capabilityStore(state)["mounts"];
        Json kept = Json::array();
        for (const Json& m : all)
            if (m.value("studio_id", std::string()) != studioId)
                kept.push_back(m);
        for (const Json& m : mounts)
            kept.push_back(m);
        all = std::move(kept);
        return 0;
    });
}

// The handlers capture nothing and take the backend, user and parameters from the call, so the
// local path strings are needed just while registering.
void CapabilityRoutes::install(LocalBackend& backend)
{
    const std::string listPath = "/api/v1/ai/capabilities/virtual-humans/:id/soft";
    backend.route("GET", listPath, [](const Call& call) {
        const std::string persona = call.pathParam("id");
        if (!ownsCapabilityPersona(call.backend, call.userId, persona))
            return Reply::fail(kRefusedCode, kUnknownPersona);
        // Pages count from 0 and a negative page becomes 0. The size defaults to 20 and is held
        // between 1 and 100.
        const long long page = std::max(0LL, call.intParam("page", 0));
        const long long size = std::clamp(call.intParam("page_size", 20), 1LL, 100LL);
        const Json all = capabilities(call.backend, persona);
        const long long total = static_cast<long long>(all.size());
        Json items = Json::array();
        // Newest first: the store keeps them in the order they came.
        for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i)
            items.push_back(all[std::size_t(total - 1 - i)]);
        // True when something lies beyond this page: with 45 abilities and a size of 20, page 1
        // gives 40 < 45, so there is more, and page 2 gives 60 < 45, so there is not.
        return Reply::ok(Json {{"capabilities", items}, {"total_count", total}, {"page", page}, {"page_size", size},
                               {"has_more", (page + 1) * size < total}});
    });

    backend.route("POST", listPath, [](const Call& call) {
        const std::string persona = call.pathParam("id");
        if (!ownsCapabilityPersona(call.backend, call.userId, persona))
            return Reply::fail(kRefusedCode, kUnknownPersona);
        if (const std::string refusal = capabilityRefusal(call.body, true); !refusal.empty())
            return Reply::fail(kRefusedCode, refusal);
        return call.backend.withState([&](Json& state) {
            Json& store = capabilityStore(state);
            // The counter is shared with the mounts: after the seed, a first ability becomes
            // "cap-1" and a mount made next becomes "mount-2". It just grows, so deleting an entry
            // does not free its number, and seeded ids have a form of their own.
            const long long serial = store.value("next_id", 1LL);
            store["next_id"] = serial + 1;
            const std::string now = utcIsoNow();
            // A new ability starts active, whatever status the body names. Reading the category
            // with value() relies on capabilityRefusal having made sure that it is text, since
            // nlohmann::json throws on another type.
            Json created = capability("cap-" + std::to_string(serial), persona, trimmedText(capabilityBodyText(call.body, "name")),
                                      trimmedText(capabilityBodyText(call.body, "prompt")), "active",
                                      call.body.value("category", std::string("general")));
            created["description"] = capabilityBodyText(call.body, "description");
            created["variables"] = call.body.value("variables", Json::array());
            created["tags"] = call.body.value("tags", Json::array());
            created["created_at"] = now;
            created["updated_at"] = now;
            store["items"].push_back(created);
            return Reply::ok(created);
        });
    });

    backend.route("PUT", "/api/v1/ai/capabilities/soft/:id", [](const Call& call) {
        if (const std::string refusal = capabilityRefusal(call.body, false); !refusal.empty())
            return Reply::fail(kRefusedCode, refusal);
        const std::string id = call.pathParam("id");
        // Takes a copy out of the callback, because the ownership check below needs the persona id
        // after the pointer into the state may no longer be used.
        const Json found = call.backend.withState([&](Json& state) -> Json {
            Json* c = findCapability(capabilityStore(state), id);
            return c ? *c : Json(nullptr);
        });
        // An ability that does not exist and one of another user's persona get the same answer, so
        // the reply does not tell them apart.
        if (found.is_null() || !ownsCapabilityPersona(call.backend, call.userId, found.value("virtual_human_id", std::string())))
            return Reply::fail(kRefusedCode, kUnknownCapability);
        return call.backend.withState([&](Json& state) {
            Json* c = findCapability(capabilityStore(state), id);
            // Looked up again because the ownership check ran between two withState calls, and the
            // ability may have gone since the first one.
            if (!c)
                return Reply::fail(kRefusedCode, kUnknownCapability);
            // Copies the listed keys and ignores the rest: a body of {"status": "inactive", "id":
            // "x"} changes the status and leaves the id alone. The persona, the io_contract and
            // the creation time therefore cannot be changed here.
            for (const char* key : {"name", "description", "prompt", "variables", "category", "tags", "status"})
                if (call.body.contains(key))
                    (*c)[key] = call.body[key];
            (*c)["updated_at"] = utcIsoNow();
            return Reply::ok(*c);
        });
    });

    backend.route("DELETE", "/api/v1/ai/capabilities/soft/:id", [](const Call& call) {
        const std::string id = call.pathParam("id");
        const Json found = call.backend.withState([&](Json& state) -> Json {
            Json* c = findCapability(capabilityStore(state), id);
            return c ? *c : Json(nullptr);
        });
        if (found.is_null() || !ownsCapabilityPersona(call.backend, call.userId, found.value("virtual_human_id", std::string())))
            return Reply::fail(kRefusedCode, kUnknownCapability);
        call.backend.withState([&](Json& state) {
            Json& store = capabilityStore(state);
            Json& items = store["items"];
            // If the ability has gone since the lookup above, nothing matches and the answer is
            // still a success.
            items.erase(std::remove_if(items.begin(), items.end(),
                                       [&](const Json& c) { return c.value("id", std::string()) == id; }),
                        items.end());
            // Its mounts go in the same callback, in whichever studio they are, so that no mount
            // is left naming the deleted ability.
            Json& mounts = store["mounts"];
            mounts.erase(std::remove_if(mounts.begin(), mounts.end(),
                                        [&](const Json& m) { return m.value("soft_capability_id", std::string()) == id; }),
                         mounts.end());
            return 0;
        });
        return Reply::ok(nullptr);
    });

    const std::string mountsPath = "/api/v1/ai/studio-v2/studios/:id/soft-capabilities";
    backend.route("GET", mountsPath, [](const Call& call) {
        const std::string studio = call.pathParam("id");
        // The check has a withState call of its own because mounts() below enters withState
        // itself.
        const bool owned = call.backend.withState([&](Json& state) { return ownsStudio(capabilityStore(state), call.userId, studio); });
        if (!owned)
            return Reply::fail(kRefusedCode, kUnknownStudio);
        return Reply::ok(mounts(call.backend, studio));
    });

    backend.route("POST", mountsPath, [](const Call& call) {
        const std::string studio = call.pathParam("id");
        if (!call.body.is_object())
            return Reply::fail(kRefusedCode, "body must be an object");
        const std::string persona = capabilityBodyText(call.body, "virtual_human_id");
        const std::string abilityId = capabilityBodyText(call.body, "soft_capability_id");
        // A missing or non-text persona id was read as "" above and is refused here like an
        // unknown persona.
        if (!ownsCapabilityPersona(call.backend, call.userId, persona))
            return Reply::fail(kRefusedCode, kUnknownPersona);
        return call.backend.withState([&](Json& state) {
            Json& store = capabilityStore(state);
            if (!ownsStudio(store, call.userId, studio))
                return Reply::fail(kRefusedCode, kUnknownStudio);
            const Json* ability = findCapability(store, abilityId);
            // The ability must belong to the very persona named in the body. As that persona was
            // found to be the user's, this also keeps out abilities of other users.
            if (!ability || ability->value("virtual_human_id", std::string()) != persona)
                return Reply::fail(kRefusedCode, kUnknownCapability);
            const long long serial = store.value("next_id", 1LL);
            store["next_id"] = serial + 1;
            const std::string now = utcIsoNow();
            // Null counts as left out, while false and 0 are kept: "is_enabled": null gives true,
            // "is_enabled": false stays false. The values' types are not checked.
            const auto valueOr = [&](const char* key, Json fallback) {
                return call.body.contains(key) && !call.body[key].is_null() ? call.body[key] : fallback;
            };
            Json mount = {{"id", "mount-" + std::to_string(serial)}, {"studio_id", studio}, {"virtual_human_id", persona},
                          {"soft_capability_id", abilityId}, {"is_enabled", valueOr("is_enabled", true)},
                          {"priority", valueOr("priority", 0)}, {"custom_prompt", valueOr("custom_prompt", nullptr)},
                          {"custom_config", valueOr("custom_config", Json::object())},
                          {"usage_limits", valueOr("usage_limits", Json::object())}, {"status", "active"},
                          {"created_at", now}, {"updated_at", now}};
            // Stores the bare mount and answers with the ability nested, the same form the GET
            // route gives.
            store["mounts"].push_back(mount);
            return Reply::ok(answeredMount(store, mount));
        });
    });

    backend.route("PUT", mountsPath + "/:mountId", [](const Call& call) {
        const std::string studio = call.pathParam("id");
        const std::string mountId = call.pathParam("mountId");
        // The tests run in this order so that the value is read just when the key is there. A
        // missing key, null, 0 or the text "true" is refused.
        if (!call.body.is_object() || !call.body.contains("is_enabled") || !call.body["is_enabled"].is_boolean())
            return Reply::fail(kRefusedCode, "is_enabled must be a boolean");
        return call.backend.withState([&](Json& state) {
            Json& store = capabilityStore(state);
            if (!ownsStudio(store, call.userId, studio))
                return Reply::fail(kRefusedCode, kUnknownStudio);
            for (Json& m : store["mounts"]) {
                // Both ids must match, so a mount of another studio cannot be switched through the
                // path of a studio the user owns; it is answered as unknown.
                if (m.value("id", std::string()) == mountId && m.value("studio_id", std::string()) == studio) {
                    m["is_enabled"] = call.body["is_enabled"];
                    m["updated_at"] = utcIsoNow();
                    return Reply::ok(nullptr);
                }
            }
            return Reply::fail(kRefusedCode, kUnknownMount);
        });
    });
}

} // namespace ltt::backend
