/*
 * Hands out statistics tasks, keeps the reports that come back and sums them. Both report routes
 * run through keepReport(), which has reportRefusal() check the body and ownsAccount() check the
 * account before anything is stored. The reports live in the shared state that reportsOf() opens,
 * and overview() reads them from there together with the account list and the published works.
 * Work on the state happens inside withState(), so the helpers taking a Json& state belong inside
 * such a callback.
 */
#include "local-backend/data_analytics_routes.h"
#include "local-backend/body_shape.h"
#include "local-backend/platform_account_routes.h"
#include "local-backend/publish_job_routes.h"
#include "local-backend/text_helpers.h"

#include <algorithm>
#include <array>
#include <map>
#include <cstdlib>

namespace ltt::backend {

namespace {

// Limits which accounts tasks() hands out. overview() does not consult it, so accounts of other
// platforms still count in the totals there.
const std::array<const char*, 7> kCollectedPlatforms {"toutiao", "baijiahao", "kuaishou", "zhihu", "shipinhao", "douyin", "xiaohongshu"};

bool collected(const std::string& platform)
{
    return std::find(kCollectedPlatforms.begin(), kCollectedPlatforms.end(), platform) != kCollectedPlatforms.end();
}

// The account ids of the service are decimal texts; the runners get them as numbers.
long long numericId(const Json& account)
{
    const std::string id = account.value("id", std::string());
    // -1 stands for an id that is empty, holds a non-digit or is longer than 18 digits. Eighteen
    // digits always fit in a long long, so std::stoll cannot overflow here. Leading zeros vanish:
    // "007" becomes 7.
    return id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 18 ? -1 : std::stoll(id);
}

// An empty list passes; a missing field, which callers pass as null, does not.
bool allTexts(const Json& list)
{
    return list.is_array() && std::all_of(list.begin(), list.end(), [](const Json& item) { return item.is_string(); });
}

// Returns a reference into the state, so what a caller writes through it lands in the state
// itself. A missing or wrongly typed level is replaced by an empty object first, which lets
// callers index and search it without further checks.
Json& reportsOf(Json& state, const std::string& userId)
{
    Json& all = state["data_reports"];
    if (!all.is_object())
        all = Json::object();
    Json& mine = all[userId];
    if (!mine.is_object())
        mine = Json::object();
    return mine;
}

// Compares by numericId(), the same number tasks() gave out as platformId, so a report is matched
// to an account in the form the collector received.
bool ownsAccount(Json& state, const std::string& userId, long long id)
{
    const Json& accounts = PlatformAccountRoutes::accountsOf(state, userId);
    return std::any_of(accounts.begin(), accounts.end(), [&](const Json& account) { return numericId(account) == id; });
}

Reply tasks(const Call& call)
{
    return call.backend.withState([&](Json& state) {
        Json taskList = Json::array();
        Json platforms = Json::array();
        for (const Json& account : PlatformAccountRoutes::accountsOf(state, call.userId)) {
            const long long id = numericId(account);
            // Skipped accounts appear in neither list, so each platformId in the tasks has its
            // entry with the cookie in platforms. Three eligible accounts give six tasks and three
            // platforms.
            if (id < 0 || account.value("is_invalid", false) || !collected(account.value("platform", std::string())))
                continue;
            taskList.push_back(Json {{"platformId", id}, {"type", "account"}});
            taskList.push_back(Json {{"platformId", id}, {"type", "contents"}});
            platforms.push_back(Json {{"platformId", id},
                                      {"platformUsername", account.value("platform_username", std::string())},
                                      {"platform", account.value("platform", std::string())},
                                      {"cookie", account.value("cookie", std::string())}});
        }
        return Reply::ok(Json {{"tasks", std::move(taskList)}, {"platforms", std::move(platforms)}});
    });
}

// Why a report body is not one the service takes; empty when it is.
std::string reportRefusal(const Json& body, const char* listKey)
{
    using Kind = BodyField::Kind;
    static const BodyShape homeReport {{BodyField::of("platform_id", Kind::integer), BodyField::of("scopes", Kind::array),
                                        BodyField::of("values", Kind::array)}};
    static const BodyShape worksReport {{BodyField::of("platform_id", Kind::integer), BodyField::of("scopes", Kind::array),
                                         BodyField::listOf("contents", {BodyField::of("doc_id", Kind::text), BodyField::of("values", Kind::array)})}};
    // The list key tells the two kinds of report apart: "values" is the home report with one row
    // of figures, anything else the works report with one row per work.
    if (std::string difference = bodyDifference(body, std::string(listKey) == "values" ? homeReport : worksReport); !difference.empty())
        return difference;
    // The is_object() test has to come first, because value() throws on a Json that is not an
    // object.
    if (!body.is_object() || !body.value("platform_id", Json()).is_number_integer())
        return "platform_id must be an integer";
    if (!allTexts(body.value("scopes", Json())))
        return "scopes must be a list of texts";
    // Indexing is fine from here on, since a missing "scopes" was refused just above. The count is
    // the width each row must have: with three scopes, a row of two values is refused.
    const std::size_t columns = body["scopes"].size();
    const Json list = body.value(listKey, Json());
    if (std::string(listKey) == "values")
        return allTexts(list) && list.size() == columns ? std::string() : "values must be one text per scope";
    if (!list.is_array())
        return "contents must be a list";
    // An empty list of works passes; an account may have published nothing.
    for (const Json& row : list) {
        if (!row.is_object() || !row.value("doc_id", Json()).is_string() || !allTexts(row.value("values", Json()))
            || row["values"].size() != columns)
            return "every content needs a text doc_id and one text value per scope";
    }
    return {};
}

// kind is the slot the report is kept in and listKey the body field holding its figures. The body
// is checked before the state is opened, so a refused report changes nothing.
Reply keepReport(const Call& call, const char* kind, const char* listKey)
{
    if (const std::string refusal = reportRefusal(call.body, listKey); !refusal.empty())
        return Reply::fail(DataAnalyticsRoutes::kRefusedCode, refusal);
    const long long id = call.body["platform_id"].get<long long>();
    return call.backend.withState([&](Json& state) {
        if (!ownsAccount(state, call.userId, id))
            return Reply::fail(DataAnalyticsRoutes::kRefusedCode, "no such account");
        Json& entry = reportsOf(state, call.userId)[std::to_string(id)];
        // Replaces only this kind of report. A works report for account 42 leaves its stored
        // "platform" report as it was, while "at" is shared and shows whichever came last.
        entry[kind] = Json {{"scopes", call.body["scopes"]}, {listKey, call.body[listKey]}};
        entry["at"] = localTimeText("%Y-%m-%d %H:%M:%S");
        return Reply::ok();
    });
}

// The value of a scope in a home report, as a number (0 when absent or not a number).
double scopeValue(const Json& report, const std::string& scope)
{
    const Json scopes = report.value("scopes", Json::array());
    for (std::size_t i = 0; i < scopes.size(); ++i) {
        // The size test covers a values list shorter than the scopes. strtod reads the leading
        // number, so "12.5" gives 12.5 and "-" gives 0. get() needs a text, which reportRefusal()
        // ensured before the report was stored.
        if (scopes[i] == scope && report["values"].size() > i)
            return std::strtod(report["values"][i].get<std::string>().c_str(), nullptr);
    }
    return 0;
}

// Lets overview() tell a reported 0 from a figure that was not reported, which scopeValue() alone
// cannot.
bool hasScope(const Json& report, const std::string& scope)
{
    const Json scopes = report.value("scopes", Json::array());
    return std::find(scopes.begin(), scopes.end(), Json(scope)) != scopes.end();
}

Reply overview(const Call& call)
{
    return call.backend.withState([&](Json& state) {
        long long active = 0;
        long long inactive = 0;
        long long fans = 0;
        long long contents = 0;
        long long views = 0;
        double earnings = 0;
        std::string lastUpdate;
        // The works published through the service count before the hourly collection has
        // reported them, and a report that lists fewer than went out does not hide them.
        const std::map<std::string, long long> published = PublishJobRoutes::publishedWorksOf(state, call.userId);
        const Json& reports = reportsOf(state, call.userId);
        for (const Json& account : PlatformAccountRoutes::accountsOf(state, call.userId)) {
            (account.value("is_invalid", false) ? inactive : active) += 1;
            // Looked up by the id text as stored, whereas the reports below are keyed by the
            // number written back as text, as keepReport() writes them.
            const auto sent = published.find(account.value("id", std::string()));
            const long long publishedWorks = sent == published.end() ? 0 : sent->second;
            const auto found = reports.find(std::to_string(numericId(account)));
            // Without a report the account adds just its published works; its fans, views and
            // earnings count as nothing.
            if (found == reports.end()) {
                contents += publishedWorks;
                continue;
            }
            // Either kind may not have arrived yet; an empty object then makes its figures 0 and
            // its list of works empty.
            const Json home = found->value("platform", Json::object());
            const Json works = found->value("contents", Json::object());
            fans += static_cast<long long>(scopeValue(home, "fans"));
            earnings += scopeValue(home, "earnings");
            // The home report's own total wins, and the number of listed works is used when that
            // scope is absent. With a total of 30 and 12 published works the account adds 30; with
            // 5 listed and 8 published it adds 8.
            const long long reported = hasScope(home, "contents") ? static_cast<long long>(scopeValue(home, "contents"))
                                                                  : static_cast<long long>(works.value("contents", Json::array()).size());
            contents += std::max(reported, publishedWorks);
            // The scopes are stored once for all works, so each row is paired with them to get the
            // shape scopeValue() reads.
            for (const Json& row : works.value("contents", Json::array()))
                views += static_cast<long long>(scopeValue(Json {{"scopes", works["scopes"]}, {"values", row["values"]}}, "views"));
            // Comparing as text gives the latest time because the format runs from year to second
            // with fixed widths.
            lastUpdate = std::max(lastUpdate, found->value("at", std::string()));
        }
        // Only the latest report of each account is kept, so there is no yesterday to compare with.
        return Reply::ok(Json {{"last_update_date", lastUpdate.empty() ? localTimeText("%Y-%m-%d %H:%M:%S") : lastUpdate},
                               {"accounts", {{"total", active + inactive}, {"active", active}, {"inactive", inactive}}},
                               {"fans", {{"total", fans}, {"yesterday", 0}}},
                               {"contents", {{"total", contents}, {"yesterday", 0}}},
                               {"views", {{"total", views}, {"yesterday", 0}}},
                               {"earnings", {{"total", earnings}, {"yesterday", 0.0}}}});
    });
}

} // namespace

// The two report routes differ only in the slot and list key they bind. For works both are
// "contents", so the list ends up under "contents" inside the "contents" report.
void DataAnalyticsRoutes::install(LocalBackend& backend)
{
    backend.route("GET", "/api/v1/data-analytics/tasks", tasks);
    backend.route("POST", "/api/v1/data-analytics/platform/report",
                  [](const Call& call) { return keepReport(call, "platform", "values"); });
    backend.route("POST", "/api/v1/data-analytics/contents/report",
                  [](const Call& call) { return keepReport(call, "contents", "contents"); });
    backend.route("GET", "/api/v1/data-analytics/overview", overview);
}

} // namespace ltt::backend
