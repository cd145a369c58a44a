/*
 * Fetches bound accounts and a view's pending posts from the back end, and sorts those posts into
 * the per-platform maps of the publish state. Fetching and building are separate steps: the JSON
 * from the view request is handed to a plain function that works on a copy of the state, so a
 * failure leaves the caller's state as it was. Accounts are read leniently, one by one, while a
 * single bad post rejects the whole view.
 */
#include "publish/state/pending_post_loading.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "platforms/answer_record.h"

namespace ltt::publish {

namespace {

// Reads the list under the record type's word, such as "xhs_views", into that type's map. The
// state is assigned only once every item has been read, and the new map replaces the old one, so
// posts no longer listed disappear.
template <typename Record>
Status readViewList(const Json& viewData, PublishIIState& state)
{
    const std::string key = std::string(Record::kPlatformWord) + "_views";
    const Json& list = jsonMember(viewData, key);
    OrderedMap<Record> map;
    if (!list.is_null()) {
        if (!list.is_array())
            return ApiError(ErrorCode::Internal, QStringLiteral("view data: \"%1\" is not a list").arg(toQString(key)));
        for (const Json& item : list) {
            auto record = Record::fromJson(item);
            if (!record.ok())
                return record.error();
            // Copied out first because the next call moves the record away, and a reference to its
            // id could then name an emptied string.
            const QString id = record->id;
            map.insertOrAssign(id, std::move(record).value());
        }
    }
    viewsOfType<Record>(state) = std::move(map);
    return okStatus();
}

} // namespace

QCoro::Task<Result<std::vector<platforms::PlatformEntity>>> loadBoundAccounts()
{
    auto posting = apiClient().post(QStringLiteral("/api/v1/user-all-platforms"), Json::object());
    const auto answer = co_await std::move(posting);
    // The message of the failure is kept, but its code becomes Internal, so callers cannot tell a
    // network failure from a refusal by code.
    if (!answer.ok())
        co_return ApiError(ErrorCode::Internal, answer.error().message);
    const Json& list = answer->data;
    if (!list.is_array())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("the bound accounts are not a list"));
    std::vector<platforms::PlatformEntity> accounts;
    for (const Json& item : list) {
        auto account = platforms::platformEntityFromJson(item);
        // One account the back end wrote badly must not take the user's other accounts off the page.
        if (!account.ok()) {
            logError(QStringLiteral("【绑定账号读取失败，已跳过】 id %1:").arg(platforms::valueTextForm(jsonMember(item, "id"))),
                     account.error().message);
            continue;
        }
        accounts.push_back(std::move(account).value());
    }
    co_return accounts;
}

QCoro::Task<Result<Json>> fetchViewData(QString viewId)
{
    auto posting = apiClient().post(QStringLiteral("/api/v1/view_data"), Json {{"view_id", toStd(viewId)}});
    const auto answer = co_await std::move(posting);
    if (!answer.ok())
        co_return ApiError(ErrorCode::Internal, answer.error().message);
    co_return answer->data;
}

Result<PublishIIState> buildPendingPostMaps(const PublishIIState& state, const Json& viewData)
{
    if (!viewData.is_object() && !viewData.is_null())
        return ApiError(ErrorCode::Internal, QStringLiteral("view data: not a JSON object"));
    PublishIIState next = state;
    // The braced list is built before the loop starts, so all seven readers run, in this order,
    // even if the first fails. The loop then returns the first error in that order and the partly
    // filled copy is dropped.
    for (const Status& read : {readViewList<ViewZhihuEntity>(viewData, next), readViewList<ViewXhsEntity>(viewData, next),
                               readViewList<ViewToutiaoEntity>(viewData, next),
                               readViewList<ViewShipinhaoEntity>(viewData, next),
                               readViewList<ViewDouyinEntity>(viewData, next),
                               readViewList<ViewKuaishouEntity>(viewData, next), readViewList<ViewBjhEntity>(viewData, next)}) {
        if (!read.ok())
            return read.error();
    }
    return next;
}

QString platformWord(const QString& platformKey)
{
    // Stays empty when the key matches no record type, because the visitor is then not called.
    QString word;
    visitRecordType(platformKey, [&](auto type) { word = QString::fromLatin1(decltype(type)::type::kPlatformWord); });
    return word;
}

QCoro::Task<bool> deletePendingPost(QString platform, QString pendingPostId)
{
    const QString word = platformWord(platform);
    // Stops before a path without a word is built; "xiaohongshu" gives "/api/v1/delete-xhs-view".
    if (word.isEmpty())
        co_return false;
    auto posting = apiClient().post(QStringLiteral("/api/v1/delete-%1-view").arg(word), Json {{"view_id", toStd(pendingPostId)}});
    const auto answer = co_await std::move(posting);
    co_return answer.ok();
}

} // namespace ltt::publish
