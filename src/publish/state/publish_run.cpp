/*
 * Keeps and judges the per-account progress of a publish run. An entry begins in newProgressEntry
 * and applyProgressReport lays each report over it; progressGroupFinished, outcomeOfProgress and
 * someAccountPublished then read the collected map. jobUpdateBody packs that map and the ids of
 * the view's pending posts into one body. Nothing is stored between calls, so the caller owns the
 * map and the order of the steps.
 */
#include "publish/state/publish_run.h"

#include <algorithm>


namespace ltt::publish {

namespace {

template <typename Record>
void putViewIds(Json& body, const PublishIIState& state, const QString& viewId)
{
    const std::string word = Record::kPlatformWord;
    Json ids = Json::array();
    for (const auto& [id, post] : viewsOfType<Record>(state)) {
        if (post.fromViewID == viewId)
            ids.push_back(toStd(id));
    }
    // Must come before the move below, which empties ids. Posts "7" and "9" give "_view_id" "7"
    // and "_view_ids" ["7", "9"]; without posts just the empty array is written.
    if (!ids.empty())
        body[word + "_view_id"] = ids.front();
    body[word + "_view_ids"] = std::move(ids);
}

qint64 errorCodeOf(const Json& entry)
{
    const Json& code = jsonMember(entry, "error_code");
    // A missing or non-numeric code counts as 0, which progressGroupFinished takes as no error.
    return code.is_number() ? code.get<qint64>() : 0;
}

double progressOf(const Json& entry)
{
    const Json& progress = jsonMember(entry, "progress");
    return progress.is_number() ? progress.get<double>() : 0.0;
}

} // namespace

Json newProgressEntry(const AccountLink& link)
{
    // One generic lambda serves the whole variant, so each link type must have these three fields
    // under the same names.
    return std::visit(
        [](const auto& record) {
            return Json {{"status", "pending"},
                         {"platform", toStd(record.platform)},
                         {"platform_avatar", toStd(record.platformAvatar)},
                         {"platform_username", toStd(record.platformUsername)},
                         {"progress", 0.0},
                         {"error_code", 0},
                         {"response", ""}};
        },
        link);
}

void applyProgressReport(Json& entry, double progress, const ProgressReport& report)
{
    entry["progress"] = progress;
    if (report.status)
        entry["status"] = toStd(*report.status);
    if (report.errorCode)
        entry["error_code"] = *report.errorCode;
    // Null means that the report brings no response, so the earlier one stays.
    if (!report.response.is_null())
        entry["response"] = report.response;
    if (report.publishData)
        entry["publish_data"] = report.publishData->toJson();
}

bool progressGroupFinished(const std::vector<platforms::PlatformEntity>& accounts, const ProgressMap& progress)
{
    for (const platforms::PlatformEntity& account : accounts) {
        const Json* found = progress.find(account.id);
        // An account without an entry reads as progress 0 and code 0, which keeps its platform
        // unfinished.
        const Json entry = found ? *found : Json::object();
        // At 40 with code 0 the account is still running; at 40 with another code it has ended, as
        // it has at 100.
        if (progressOf(entry) < 100 && errorCodeOf(entry) == 0)
            return false;
    }
    return true;
}

PublishRunOutcome outcomeOfProgress(const ProgressMap& progress)
{
    if (progress.empty())
        return PublishRunOutcome::noPublishers;
    for (const auto& [account, entry] : progress) {
        // "pending" counts as failed too, so the answer describes a run's end only after the
        // accounts have finished.
        if (jsonMember(entry, "status") != Json("success"))
            return PublishRunOutcome::accountsFailed;
    }
    return PublishRunOutcome::succeeded;
}

bool someAccountPublished(const ProgressMap& progress)
{
    return std::any_of(progress.begin(), progress.end(),
                       [](const auto& account) { return jsonMember(account.second, "status") == Json("success"); });
}

Json jobUpdateBody(const PublishJob& job, const QString& viewId, const PublishIIState& state, const ProgressMap& progress)
{
    Json data = Json::object();
    for (const auto& [account, entry] : progress)
        data[toStd(account)] = entry;
    // The status is "complete" even when accounts failed; their own outcomes are in
    // "publish_data".
    Json body {{"id", toStd(job.id)}, {"status", "complete"}, {"publish_data", data.dump()}};
    putViewIds<ViewZhihuEntity>(body, state, viewId);
    putViewIds<ViewXhsEntity>(body, state, viewId);
    putViewIds<ViewToutiaoEntity>(body, state, viewId);
    putViewIds<ViewShipinhaoEntity>(body, state, viewId);
    putViewIds<ViewDouyinEntity>(body, state, viewId);
    putViewIds<ViewKuaishouEntity>(body, state, viewId);
    putViewIds<ViewBjhEntity>(body, state, viewId);
    return body;
}

} // namespace ltt::publish
