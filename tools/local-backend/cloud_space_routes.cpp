/*
 * Serves cloud-space uploads, listings, renames and deletions out of one JSON state, reached
 * through withState. Each handler first asks whether its endpoint is set to refuse, then reads the
 * body, then works on the state in a separate withState call. Records sit in a list per user under
 * "resources", while used and total capacity sit in the user's profile, so adding and deleting
 * must update both places. The member functions read and write the same state, which is how they
 * steer what the handlers answer next.
 */
#include "local-backend/cloud_space_routes.h"
#include "local-backend/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

namespace ltt::backend {

namespace {

// Fills in the parts that are absent, so callers can index "resources" and "refused" without
// checking. The reference points into the given state, so use it only while that state is held.
Json& space(Json& state)
{
    Json& s = state["cloud_space"];
    if (!s.is_object())
        s = Json::object();
    // Only a missing counter is set; resetting an existing one would hand out ids that stored
    // resources already carry.
    if (!s.contains("next_id"))
        s["next_id"] = 1000;
    if (!s.contains("resources") || !s["resources"].is_object())
        s["resources"] = Json::object();
    if (!s.contains("refused") || !s["refused"].is_object())
        s["refused"] = Json::object();
    return s;
}

// Writes UTC in whole seconds, the same shape as the default createdAt of addResource.
std::string isoTime(std::chrono::system_clock::time_point time)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm utc {};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Ids are stored as decimal text but must be ordered as numbers, since as text "999" would sort
// after "1000". An id that is missing, not text or not numeric counts as 0.
long long idNumber(const Json& resource)
{
    try {
        return std::stoll(resource.value("id", std::string("0")));
    } catch (const std::exception&) {
        return 0;
    }
}

// Accepts a number or numeric text, so 12 and "12" both give 12. Null, other types, and text that
// does not start with a number or overflows give the fallback.
long long numberOf(const Json& value, long long fallback = 0)
{
    if (value.is_number())
        return value.get<long long>();
    if (value.is_string()) {
        try {
            return std::stoll(value.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return fallback;
}

// The refusal of an endpoint, if one is set.
std::string refusal(const Call& call, const std::string& endpoint)
{
    return call.backend.withState([&](Json& state) {
        const Json& refused = space(state)["refused"];
        return refused.value(endpoint, std::string());
    });
}

// Indexing creates the entries on the way, so an unknown user yields a null profile, not an error.
Json& profileOf(Json& state, const std::string& userId)
{
    return state["users"][userId]["profile"];
}

// Shared by the "add-resource" handler, which has no CloudSpaceRoutes object at hand, and by the
// member addResource.
Json storeResource(LocalBackend& backend, const std::string& userId, const std::string& fileName, long long size,
                   const std::string& ossKey, const std::string& createdAt)
{
    return backend.withState(
        [&](Json& state) { return CloudSpaceRoutes::addResourceIn(state, userId, fileName, size, ossKey, createdAt); });
}

} // namespace

CloudSpaceRoutes::CloudSpaceRoutes(LocalBackend& backend) : m_backend(backend)
{
    backend.route("GET", "/api/v1/aliyun-upload-token", [](const Call& call) {
        if (const std::string message = refusal(call, "aliyun-upload-token"); !message.empty())
            return Reply::fail(kRefusedCode, message);
        // Credentials that were never set give an empty object, and each key then falls back to
        // its default on its own.
        Json credentials = call.backend.withState([](Json& state) { return space(state).value("credentials", Json::object()); });
        const Credentials defaults;
        Json answer {{"AccessKeyId", credentials.value("AccessKeyId", defaults.accessKeyId)},
                     {"AccessKeySecret", credentials.value("AccessKeySecret", defaults.accessKeySecret)},
                     {"SecurityToken", credentials.value("SecurityToken", defaults.securityToken)},
                     {"Expiration", credentials.value("Expiration", std::string())}};
        // Worked out per request and not stored, so every answer without a fixed expiration gets a
        // fresh hour.
        if (answer["Expiration"].get<std::string>().empty())
            answer["Expiration"] = isoTime(std::chrono::system_clock::now() + std::chrono::hours(1));
        return Reply::ok(Json {{"Credentials", answer}});
    });

    backend.route("POST", "/api/v1/add-resource-check", [](const Call& call) {
        if (const std::string message = refusal(call, "add-resource-check"); !message.empty())
            return Reply::fail(kRefusedCode, message);
        // The fallback of -1 tells a missing or unreadable size from a real 0, which is accepted.
        const long long size = numberOf(call.body.value("size", Json()), -1);
        if (size < 0)
            return Reply::fail(kRefusedCode, "size is missing");
        // Only compares and reserves nothing; the used capacity grows when the resource is added.
        // With 90 of 100 used, a size of 10 fits and 11 is refused.
        const bool fits = call.backend.withState([&](Json& state) {
            const Json& profile = profileOf(state, call.userId);
            return numberOf(profile.value("used_capacity", Json())) + size <= numberOf(profile.value("total_capacity", Json()));
        });
        return fits ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, "云空间容量不足");
    });

    backend.route("POST", "/api/v1/add-resource", [](const Call& call) {
        if (const std::string message = refusal(call, "add-resource"); !message.empty())
            return Reply::fail(kRefusedCode, message);
        const std::string fileName = call.body.value("filename", std::string());
        const std::string ossKey = call.body.value("oss_key", std::string());
        const long long size = numberOf(call.body.value("size", Json()), -1);
        if (fileName.empty() || ossKey.empty() || size < 0)
            return Reply::fail(kRefusedCode, "filename, size and oss_key are required");
        return Reply::ok(storeResource(call.backend, call.userId, fileName, size, ossKey, isoTime(std::chrono::system_clock::now())));
    });

    // Pages run from the newest id down. With a page size of 2 and ids 1000 to 1003, the first
    // answer holds 1003 and 1002 with has_more true; before_id 1002 then gives 1001 and 1000 with
    // has_more false.
    backend.route("POST", "/api/v1/get-resource", [](const Call& call) {
        if (const std::string message = refusal(call, "get-resource"); !message.empty())
            return Reply::fail(kRefusedCode, message);
        const long long beforeId = numberOf(call.body.value("before_id", Json()));
        const std::string category = call.body.value("file_type", std::string("all"));
        // A non-empty "file_name" wins; "query" is read only when it is absent or empty.
        std::string needle = call.body.value("file_name", std::string());
        if (needle.empty())
            needle = call.body.value("query", std::string());
        needle = lower(needle);
        return call.backend.withState([&](Json& state) {
            Json& s = space(state);
            const int pageSize = int(numberOf(s.value("page_size", Json()), 20));
            std::vector<Json> matching;
            // Looking the list up with value() leaves the state unchanged for a user without
            // resources, where indexing would add an entry.
            for (const Json& resource : s["resources"].value(call.userId, Json::array())) {
                const bool image = resource.value("file_type", std::string()) == "image";
                // "document" stands for everything that is not an image; any other category, such
                // as "all", filters nothing.
                if ((category == "image" && !image) || (category == "document" && image))
                    continue;
                // Strictly below before_id, so the last resource of the previous page is not
                // repeated. 0 or a missing value starts at the newest.
                if (beforeId > 0 && idNumber(resource) >= beforeId)
                    continue;
                if (!needle.empty() && lower(resource.value("file_name", std::string())).find(needle) == std::string::npos)
                    continue;
                matching.push_back(resource);
            }
            // Sorting has to come before the cut to the page size, or a page could skip newer
            // resources.
            std::sort(matching.begin(), matching.end(), [](const Json& a, const Json& b) { return idNumber(a) > idNumber(b); });
            Json page = Json::array();
            for (std::size_t i = 0; i < matching.size() && int(i) < pageSize; ++i)
                page.push_back(matching[i]);
            return Reply::ok(Json {{"data", page}, {"has_more", int(matching.size()) > pageSize}});
        });
    });

    // Renames one of the caller's resources; an unknown id or an empty name is refused.
    backend.route("POST", "/api/v1/edit-resource", [](const Call& call) {
        if (const std::string message = refusal(call, "edit-resource"); !message.empty())
            return Reply::fail(kRefusedCode, message);
        const Json id = call.body.value("id", Json());
        const std::string fileName = call.body.value("file_name", std::string());
        if (!id.is_string() || fileName.empty())
            return Reply::fail(kRefusedCode, "id and file_name are required");
        // The return type is spelled out because the lambda returns both nullptr and a resource.
        // The result is a copy, usable after withState ends.
        Json renamed = call.backend.withState([&](Json& state) -> Json {
            // Indexing leaves null for a user who has no list yet, hence the array check.
            Json& list = space(state)["resources"][call.userId];
            if (!list.is_array())
                return nullptr;
            for (Json& resource : list) {
                if (resource.value("id", std::string()) != id.get<std::string>())
                    continue;
                resource["file_name"] = fileName;
                // The type follows the new name, so renaming "a.png" to "a.pdf" moves the resource
                // from the "image" to the "document" category.
                resource["file_type"] = CloudSpaceRoutes::fileTypeOf(fileName);
                resource["updated_at"] = isoTime(std::chrono::system_clock::now());
                return resource;
            }
            return nullptr;
        });
        return renamed.is_null() ? Reply::fail(kRefusedCode, "资源不存在") : Reply::ok(renamed);
    });

    // Ids that match nothing are skipped and the answer is still a success.
    backend.route("POST", "/api/v1/delete-resource", [](const Call& call) {
        if (const std::string message = refusal(call, "delete-resource"); !message.empty())
            return Reply::fail(kRefusedCode, message);
        const Json ids = call.body.value("ids", Json());
        if (!ids.is_array())
            return Reply::fail(kRefusedCode, "ids must be a list");
        call.backend.withState([&](Json& state) {
            Json& list = space(state)["resources"][call.userId];
            if (!list.is_array())
                return;
            Json kept = Json::array();
            long long freed = 0;
            // Walks the stored resources, not the requested ids, so an id named twice frees its
            // size once.
            for (const Json& resource : list) {
                const bool named = std::any_of(ids.begin(), ids.end(), [&](const Json& id) {
                    return id.is_string() && id.get<std::string>() == resource.value("id", std::string());
                });
                if (named)
                    freed += resource.value("file_size", 0LL);
                else
                    kept.push_back(resource);
            }
            list = kept;
            Json& profile = profileOf(state, call.userId);
            // Deleting files of 200 and 100 from a used capacity of 500 leaves 200. The floor of 0
            // matters because setCapacity can set a figure below the sum of the stored sizes.
            profile["used_capacity"] = std::max(0LL, numberOf(profile.value("used_capacity", Json())) - freed);
        });
        return Reply::ok(nullptr);
    });
}

void CloudSpaceRoutes::setCredentials(const Credentials& credentials)
{
    m_backend.withState([&](Json& state) {
        space(state)["credentials"] = Json {{"AccessKeyId", credentials.accessKeyId},
                                            {"AccessKeySecret", credentials.accessKeySecret},
                                            {"SecurityToken", credentials.securityToken},
                                            {"Expiration", credentials.expiration}};
    });
}

// Keys never stored come back as the struct's defaults. An empty expiration is returned as empty;
// the hour is added only in the token answer.
CloudSpaceRoutes::Credentials CloudSpaceRoutes::credentials() const
{
    return m_backend.withState([](Json& state) {
        const Json stored = space(state).value("credentials", Json::object());
        Credentials c;
        c.accessKeyId = stored.value("AccessKeyId", c.accessKeyId);
        c.accessKeySecret = stored.value("AccessKeySecret", c.accessKeySecret);
        c.securityToken = stored.value("SecurityToken", c.securityToken);
        c.expiration = stored.value("Expiration", c.expiration);
        return c;
    });
}

void CloudSpaceRoutes::refuse(const std::string& endpoint, const std::string& message)
{
    m_backend.withState([&](Json& state) {
        Json& refused = space(state)["refused"];
        // Erasing the key returns the endpoint to the state in which refusal() finds an empty
        // message, which handlers read as accepted.
        if (message.empty())
            refused.erase(endpoint);
        else
            refused[endpoint] = message;
    });
}

void CloudSpaceRoutes::setPageSize(int size)
{
    // Read from the state on each listing, so it applies from the next request on.
    m_backend.withState([&](Json& state) { space(state)["page_size"] = size; });
}

// Takes the same path as a POST to "add-resource", including the id and the used capacity, but is
// not subject to refuse().
Json CloudSpaceRoutes::addResource(const std::string& userId, const std::string& fileName, long long size,
                                   const std::string& ossKey, const std::string& createdAt)
{
    return storeResource(m_backend, userId, fileName, size, ossKey, createdAt);
}

// Gives code outside this file access to space(), which is local to it.
Json& CloudSpaceRoutes::spaceIn(Json& state)
{
    return space(state);
}

// The first resource gets id "1000" and uuid "res-1000", and the counter moves to 1001. The
// counter never goes back, so deleting a resource does not free its id. Capacity is counted here
// but not checked.
Json CloudSpaceRoutes::addResourceIn(Json& state, const std::string& userId, const std::string& fileName, long long size,
                                     const std::string& ossKey, const std::string& createdAt)
{
    Json& s = space(state);
    const long long id = s["next_id"].get<long long>();
    s["next_id"] = id + 1;
    Json resource {{"id", std::to_string(id)},
                   {"uuid", "res-" + std::to_string(id)},
                   {"file_name", fileName},
                   {"file_size", size},
                   {"file_type", fileTypeOf(fileName)},
                   {"oss_key", ossKey},
                   {"is_deleted", false},
                   {"created_at", createdAt},
                   {"updated_at", createdAt}};
    // Appending to the null entry of a new user turns it into a list.
    s["resources"][userId].push_back(resource);
    Json& profile = profileOf(state, userId);
    // A user without a profile still gets the resource; only the counting is left out.
    if (profile.is_object())
        profile["used_capacity"] = numberOf(profile.value("used_capacity", Json())) + size;
    return resource;
}

// Returns a copy, so changing the result does not change the stored resource.
Json CloudSpaceRoutes::resourceIn(Json& state, const std::string& userId, const std::string& id)
{
    for (const Json& resource : space(state)["resources"].value(userId, Json::array()))
        if (resource.value("id", std::string()) == id)
            return resource;
    return nullptr;
}

// Keeps the stored order, oldest first, unlike "get-resource".
std::vector<Json> CloudSpaceRoutes::resources(const std::string& userId) const
{
    return m_backend.withState([&](Json& state) {
        std::vector<Json> list;
        for (const Json& resource : space(state)["resources"].value(userId, Json::array()))
            list.push_back(resource);
        return list;
    });
}

// Overwrites both figures whatever is stored, and leaves the other profile keys alone. Later
// additions and deletions count on from the used value given here.
void CloudSpaceRoutes::setCapacity(const std::string& userId, long long total, long long used)
{
    m_backend.withState([&](Json& state) {
        Json& profile = profileOf(state, userId);
        profile["total_capacity"] = total;
        profile["used_capacity"] = used;
    });
}

// Only the part after the last dot counts, in any letter case: "a.b.PNG" is "image". A name
// without a dot, or ending in one, has an empty extension and becomes "file".
std::string CloudSpaceRoutes::fileTypeOf(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : lower(fileName.substr(dot + 1));
    // The "image" value is also what the category filter of "get-resource" compares with, so the
    // two must stay the same.
    static const std::vector<std::pair<std::vector<std::string>, std::string>> kTypes = {
        {{"png", "jpg", "jpeg", "gif", "webp", "bmp"}, "image"},
        {{"pdf"}, "pdf"},
        {{"doc", "docx"}, "word"},
        {{"xls", "xlsx", "csv"}, "excel"},
        {{"ppt", "pptx"}, "ppt"},
        {{"txt"}, "text"},
        {{"md"}, "markdown"},
    };
    for (const auto& [extensions, type] : kTypes) {
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            return type;
    }
    return "file";
}

} // namespace ltt::backend
