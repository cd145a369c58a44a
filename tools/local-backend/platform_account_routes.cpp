/*
 * Keeps each user's bound accounts as JSON records in the back end's state and answers the
 * requests that save, list, delete and flag them. The handlers that write check the request body
 * first and only then enter withState, so a body that is refused leaves the state as it was. They
 * reach the records through accountsOf, which yields the user's list inside the state, while
 * nextAccountId looks across the lists of all users. A save appends a record or renews a known
 * one; the other requests pick records by id or by query.
 */
#include "local-backend/platform_account_routes.h"
#include "local-backend/text_helpers.h"

#include <random>

namespace ltt::backend {

namespace {

// Above every id of every user, so that ids stay unique across the back end.
std::string nextAccountId(const Json& state)
{
    // The result starts at 9000, grows by the length of each list and is then pushed past each
    // numeric id. With ids 9000 and 9001 for one user and 9002 for another it goes 9002, then
    // 9003, and 9003 is the answer. With only 9001 left of two accounts, the count gives 9001 and
    // the id itself raises that to 9002. Numbers may be skipped.
    long long next = 9000;
    const Json& all = state.contains("platform_accounts") ? state["platform_accounts"] : Json::object();
    for (const auto& [user, accounts] : all.items()) {
        if (!accounts.is_array())
            continue;
        next += static_cast<long long>(accounts.size());
        for (const Json& account : accounts) {
            const Json& id = account.value("id", Json());
            // Fewer than 18 digits always fit a long long, so stoll cannot throw here. Ids that
            // are not plain decimal texts are passed over.
            if (id.is_string() && !id.get<std::string>().empty()
                && id.get<std::string>().find_first_not_of("0123456789") == std::string::npos && id.get<std::string>().size() < 18)
                next = std::max(next, std::stoll(id.get<std::string>()) + 1);
        }
    }
    return std::to_string(next);
}

// Gives 32 random hex digits in groups of 8-4-4-4-12, 36 characters with the dashes. The digits
// are purely random; no version or variant bits are set. The generator is static, so successive
// calls continue one sequence.
std::string recordUuid()
{
    static std::mt19937_64 random {std::random_device {}()};
    static const char* digits = "0123456789abcdef";
    std::string uuid;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            uuid += '-';
        uuid += digits[random() % 16];
    }
    return uuid;
}

// Why the body is not a save the service takes; empty when it is.
std::string saveRefusal(const Json& body)
{
    if (!body.is_object())
        return "the body must be a JSON object";
    // A missing key yields null, which fails the type test, so missing and wrongly typed values
    // are refused alike. The object check has to come first because value() throws on anything
    // else.
    if (!body.value("expire_at", Json()).is_number_integer())
        return "expire_at must be an integer";
    for (const char* key : {"platform_uuid", "platform", "platform_username", "platform_avatar", "cookie", "user_agent", "extra"}) {
        if (!body.value(key, Json()).is_string())
            return std::string(key) + " must be a text";
    }
    // Runs after the type checks: get<std::string>() needs a text, and operator[] on a const
    // object needs the key to exist.
    for (const char* key : {"platform_uuid", "platform", "cookie"}) {
        if (body[key].get<std::string>().empty())
            return std::string(key) + " must not be empty";
    }
    if (!body.value("is_invalid", Json()).is_boolean())
        return "is_invalid must be a boolean";
    return {};
}

// "null" and the empty text filter nothing, as the service reads its query.
bool queryFilters(const std::string& value)
{
    return !value.empty() && value != "null";
}

// The filters combine with "and". The platform must match exactly, the username may match anywhere
// in the name and is case-sensitive, and "invalid" counts only as "1" or "0"; another value lets
// both kinds through.
bool listedByQuery(const Json& account, const Call& call)
{
    const std::string platform = call.param("platform");
    if (queryFilters(platform) && account.value("platform", std::string()) != platform)
        return false;
    const std::string username = call.param("username");
    if (queryFilters(username) && account.value("platform_username", std::string()).find(username) == std::string::npos)
        return false;
    const std::string invalid = call.param("invalid");
    if (invalid == "1" || invalid == "0")
        return account.value("is_invalid", false) == (invalid == "1");
    return true;
}

// A non-negative decimal query value, else the fallback.
long long queryCount(const std::string& text, long long fallback)
{
    // At most nine digits are taken, so stoll cannot overflow, and neither can page * size in
    // userPlatforms, which stays near 10^18 at most. A sign counts as a non-digit, so "-1" gives
    // the fallback.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
    return std::stoll(text);
}

// Why the batch is not one the service takes; empty when it is.
std::string batchRefusal(const Json& body)
{
    if (!body.is_object() || !body.value("user_cookie_update_batch", Json()).is_array())
        return "user_cookie_update_batch must be a list";
    // The whole batch is checked before updateCookie writes anything, so one bad entry refuses all
    // of them. An empty list passes and changes nothing.
    for (const Json& entry : body["user_cookie_update_batch"]) {
        if (!entry.is_object() || !entry.value("id", Json()).is_string() || !entry.value("is_invalid", Json()).is_boolean())
            return "every entry needs a text id and a boolean is_invalid";
    }
    return {};
}

// Filters first and pages afterwards, so "total" and the page counts describe the filtered list.
// Pages count from 0, and a page past the end answers with no items instead of failing.
Reply userPlatforms(const Call& call)
{
    const long long page = queryCount(call.param("page"), 0);
    // At least 1, since the page count below divides by it.
    const long long size = std::max(1LL, queryCount(call.param("size"), 50));
    return call.backend.withState([&](Json& state) {
        Json listed = Json::array();
        for (const Json& account : PlatformAccountRoutes::accountsOf(state, call.userId)) {
            if (listedByQuery(account, call))
                listed.push_back(account);
        }
        const long long total = static_cast<long long>(listed.size());
        // Rounds up: 5 accounts at size 2 give (5 + 1) / 2 = 3 pages, and page 2 holds just index
        // 4. With nothing listed there are 0 pages, "max_page" stays 0 and page 0 is both first
        // and last.
        const long long pages = (total + size - 1) / size;
        Json items = Json::array();
        for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i)
            items.push_back(listed[static_cast<std::size_t>(i)]);
        // Counted before the reply is built, because the items are moved into it.
        const long long visible = static_cast<long long>(items.size());
        return Reply::ok(Json {{"items", std::move(items)},
                               {"total", total},
                               {"page", page},
                               {"size", size},
                               {"total_pages", pages},
                               {"max_page", std::max(0LL, pages - 1)},
                               {"visible", visible},
                               {"last", page + 1 >= pages},
                               {"first", page == 0},
                               {"error", false},
                               {"error_message", ""}});
    });
}

Reply deleteUserPlatform(const Call& call)
{
    if (!call.body.is_object() || !call.body.value("id", Json()).is_string())
        return Reply::fail(PlatformAccountRoutes::kRefusedCode, "id must be a text");
    const Json id = call.body["id"];
    return call.backend.withState([&](Json& state) {
        Json& accounts = PlatformAccountRoutes::accountsOf(state, call.userId);
        for (auto it = accounts.begin(); it != accounts.end(); ++it) {
            if (it->value("id", Json()) == id) {
                // Erasing invalidates the iterator, so the loop must be left at once.
                accounts.erase(it);
                return Reply::ok();
            }
        }
        return Reply::fail(PlatformAccountRoutes::kRefusedCode, "no such account");
    });
}

// Writes just the "is_invalid" flag, and only on the caller's own accounts. If a batch names an id
// twice, the later entry wins.
Reply updateCookie(const Call& call)
{
    if (const std::string refusal = batchRefusal(call.body); !refusal.empty())
        return Reply::fail(PlatformAccountRoutes::kRefusedCode, refusal);
    return call.backend.withState([&](Json& state) {
        Json& accounts = PlatformAccountRoutes::accountsOf(state, call.userId);
        // An id that is no longer listed (deleted meanwhile) changes nothing.
        for (const Json& entry : call.body["user_cookie_update_batch"]) {
            for (Json& account : accounts) {
                if (account.value("id", Json()) == entry["id"])
                    account["is_invalid"] = entry["is_invalid"];
            }
        }
        return Reply::ok();
    });
}

} // namespace

// The reference points into `state`, so use it only while the state is held. Even a mere read
// creates the user's empty list, and a stored value of the wrong type is replaced by an empty one.
Json& PlatformAccountRoutes::accountsOf(Json& state, const std::string& userId)
{
    Json& all = state["platform_accounts"];
    if (!all.is_object())
        all = Json::object();
    Json& accounts = all[userId];
    if (!accounts.is_array())
        accounts = Json::array();
    return accounts;
}

std::vector<Json> PlatformAccountRoutes::accounts(LocalBackend& backend, const std::string& userId)
{
    return backend.withState([&](Json& state) {
        const Json& list = accountsOf(state, userId);
        // Copied out, so the result does not refer to the state once withState has returned.
        return std::vector<Json>(list.begin(), list.end());
    });
}

// An account is known by "platform" and "platform_uuid" together, within this user's list only;
// two users may therefore bind the same platform account, each with a record and id of their own.
Reply PlatformAccountRoutes::updateOrSaveCookie(const Call& call)
{
    if (const std::string refusal = saveRefusal(call.body); !refusal.empty())
        return Reply::fail(kRefusedCode, refusal);
    const Json& body = call.body;
    return call.backend.withState([&](Json& state) {
        const std::string id = nextAccountId(state);
        Json& accounts = accountsOf(state, call.userId);
        auto known = std::find_if(accounts.begin(), accounts.end(), [&](const Json& account) {
            return account.value("platform", Json()) == body["platform"] && account.value("platform_uuid", Json()) == body["platform_uuid"];
        });
        // The new record gets placeholders for the fields that the shared assignments below fill.
        // A renewal skips this block and so keeps its "id", "uuid", "ip_address" and "created_at".
        if (known == accounts.end()) {
            accounts.push_back(Json {{"id", id},
                                     {"uuid", recordUuid()},
                                     {"platform_uuid", body["platform_uuid"]},
                                     {"platform", body["platform"]},
                                     {"platform_username", ""},
                                     {"platform_avatar", ""},
                                     {"cookie", ""},
                                     {"ip_address", "127.0.0.1"},
                                     {"created_at", localTimeText()},
                                     {"expire_at", nullptr},
                                     {"is_invalid", false},
                                     {"user_agent", ""},
                                     {"extra", "{}"}});
            // push_back may move the array's elements, so the old iterator cannot be used any
            // more.
            known = accounts.end() - 1;
        }
        Json& account = *known;
        account["platform_username"] = body["platform_username"];
        account["platform_avatar"] = body["platform_avatar"];
        account["cookie"] = body["cookie"];
        // The service hands the expiry back as text.
        account["expire_at"] = std::to_string(body["expire_at"].get<long long>());
        account["is_invalid"] = body["is_invalid"];
        account["user_agent"] = body["user_agent"];
        account["extra"] = body["extra"];
        return Reply::ok(account);
    });
}

void PlatformAccountRoutes::install(LocalBackend& backend)
{
    backend.route("POST", "/api/v1/update-or-save-cookie", updateOrSaveCookie);
    backend.route("GET", "/api/v1/user-platforms", userPlatforms);
    backend.route("POST", "/api/v1/delete-user-platform", deleteUserPlatform);
    backend.route("POST", "/api/v1/update-cookie", updateCookie);
}

} // namespace ltt::backend
