#include "publishers/shipinhao_works.h"

#include "core/logging.h"
#include "models/errors.h"
#include "platforms/answer_record.h"

#include <QDateTime>

namespace ltt::publishers {

using detail::kSphApi;
using detail::sphErrCode;
using detail::sphText;
using detail::sphUserAgent;

namespace {

Json sphLookupResult(qint64 code, const QString& msg)
{
    Json out = Json::object();
    out["code"] = code;
    out["msg"] = toStd(msg);
    out["auditStatus"] = 0;
    return out;
}

} // namespace

QCoro::Task<Json> fetchShipinhaoPostList(QString cookie, QString finderUsername, int page)
{
    Json body = Json::object();
    body["pageSize"] = 20;
    body["currentPage"] = page;
    body["timestamp"] = toStd(timestampMillisText());
    body["_log_finder_uin"] = nullptr;
    body["_log_finder_id"] = toStd(finderUsername);
    body["rawKeyBuff"] = nullptr;
    body["pluginSessionId"] = nullptr;
    body["scene"] = 7;
    body["reqScene"] = 7;
    const platforms::PlatformSiteClient site(shipinhaoSiteOrigin());
    auto posting = site.platformPost(QString::fromLatin1(kSphApi) + QStringLiteral("post/post_list"), jsonBytes(body),
                                     {{QStringLiteral("cookie"), cookie},
                                      {QStringLiteral("referer"), shipinhaoSiteOrigin() + QStringLiteral("/platform/post/list")},
                                      {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                      {QStringLiteral("User-Agent"), sphUserAgent()}});
    const platforms::SiteResponse response = co_await std::move(posting);
    Json answer = siteAnswerObject(response);
    logDebug(QStringLiteral("【视频号视频列表】 ") + jsonText(answer));
    readShipinhaoListResponse(answer);
    co_return answer;
}

void readShipinhaoListResponse(const Json& answer)
{
    // Numbers may come as reals (they are cut to integers where read); texts are strings or null.
    platforms::readAnswerRecord(answer, "errCode:r? errMsg:s? data:{list:l? totalCount:r?}?", "ShipinhaoListResponse");
    const Json& list = jsonMember(jsonMember(answer, "data"), "list");
    if (!list.is_array())
        return;
    for (const Json& work : list) {
        platforms::readAnswerRecord(work,
                                    "objectId:s? createTime:r? likeCount:r? commentCount:r? readCount:r? forwardCount:r? favCount:r? "
                                    "commentClose:r? visibleType:r? status:r? effectiveTime:r? "
                                    "desc:{description:s? mediaType:r? media:l?}? objectNonce:s? permissionFlag:r? exportId:s? followCount:r?",
                                    "ShipinhaoWork");
        const Json& media = jsonMember(jsonMember(work, "desc"), "media");
        if (!media.is_array())
            continue;
        for (const Json& entry : media)
            platforms::readAnswerRecord(entry,
                                        "url:s? thumbUrl:s? fullThumbUrl:s? mediaType:r? videoPlayLen:r? width:r? height:r? md5sum:s? coverUrl:s?",
                                        "ShipinhaoWorkMedia");
    }
}

QCoro::Task<Json> findShipinhaoWork(QString cookie, QString publishId, QString finderUsername)
{
    for (int page = 1; page <= kShipinhaoLookupPages; ++page) {
        try {
            auto fetching = fetchShipinhaoPostList(cookie, finderUsername, page);
            const Json answer = co_await std::move(fetching);
            const Json& data = jsonMember(answer, "data");
            if (sphErrCode(answer) != 0 || !data.is_object() || !jsonMember(data, "list").is_array())
                co_return sphLookupResult(-1, QStringLiteral("未找到作品"));
            for (const Json& work : data["list"]) {
                const Json& media = jsonMember(jsonMember(work, "desc"), "media");
                QString key;
                if (media.is_array()) {
                    if (media.empty())
                        throw AppException(QStringLiteral("RangeError: a work without media"));
                    const QString full = sphText(media[0], "fullThumbUrl");
                    key = !full.isEmpty() ? full : sphText(media[0], "thumbUrl");
                }
                if (shipinhaoEncfilekey(key) != publishId)
                    continue;
                Json found = Json::object();
                found["code"] = 0;
                found["msg"] = "ok";
                found["publishId"] = toStd(shipinhaoEncfilekey(key));
                found["docId"] = toStd(sphText(work, "objectId"));
                found["auditStatus"] = 0;
                const Json& effective = jsonMember(work, "effectiveTime");
                if (effective.is_number() && effective.get<double>() > double(QDateTime::currentMSecsSinceEpoch()) / 1000) {
                    found["auditStatus"] = 5;
                    found["create_time"] = qint64(effective.get<double>());
                } else {
                    found["create_time"] = jsonMember(work, "createTime").is_number() ? Json(qint64(work["createTime"].get<double>())) : Json();
                }
                co_return found;
            }
        } catch (const std::exception& error) {
            co_return sphLookupResult(-1, exceptionText(error));
        }
    }
    co_return sphLookupResult(-1, QStringLiteral("未找到该作品"));
}

} // namespace ltt::publishers
