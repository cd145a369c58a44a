#pragma once

// The WeChat Channels requests: the creator site's client with its default headers and its
// millisecond clock, the account's finder data and upload parameters, the clip registration,
// the post and its "finderTopicInfo" document. The chunked upload is in shipinhao_upload.h, the
// works lookup in shipinhao_works.h.
//
// The upload auth key, cookies and tokens never reach a log line.

#include "models/json.h"
#include "platforms/site_client.h"
#include "publish/model/pending_post_records.h"
#include "publishers/publisher_frame.h"
#include "workspace/view_entity.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::publishers {

// The tag in brackets that starts the WeChat Channels debug lines.
inline constexpr const char* kShipinhaoLogTag = "视频号发布";

// The upload service and the media host of published media, and the domain the upload
// service's download host shares with the media host.
inline constexpr const char* kShipinhaoUploadOriginSetting = "SHIPINHAO_UPLOAD_ORIGIN";
inline constexpr const char* kShipinhaoMediaOriginSetting = "SHIPINHAO_MEDIA_ORIGIN";
inline constexpr const char* kShipinhaoMediaDomainSetting = "SHIPINHAO_MEDIA_DOMAIN_SUFFIX";

// The fixed error codes of the failure kinds that carry no code of the site's.
inline constexpr qint64 kShipinhaoRequestError = 400001;
inline constexpr qint64 kShipinhaoDataError = 400002;
inline constexpr qint64 kShipinhaoInternal = 400003;

// What one WeChat Channels request gave: its value, or a failure's message and code (none when
// the site's answer named none).
struct ShipinhaoOutcome {
    bool ok = false;
    Json value;
    QString message;
    std::optional<qint64> code;

    static ShipinhaoOutcome success(Json value) { return {true, std::move(value), {}, std::nullopt}; }
    static ShipinhaoOutcome failure(QString message, std::optional<qint64> code = kShipinhaoInternal)
    {
        return {false, Json(), std::move(message), code};
    }
    // {"code", "message"} of a failure, for the debug log.
    [[nodiscard]] Json errorJson() const;
};

// The creator site's client; the upload service has one of its own (shipinhaoUploadClient). A
// settings panel's client carries the workspace view and the pending post it serves; the
// requests do not read them.
class ShipinhaoSiteClient : public platforms::PlatformSiteClient {
public:
    explicit ShipinhaoSiteClient(QString baseUrl, workspace::ViewEntity view = {}, publish::ViewShipinhaoEntity draft = {});
    const workspace::ViewEntity& view() const { return m_view; }
    const publish::ViewShipinhaoEntity& draft() const { return m_draft; }

private:
    workspace::ViewEntity m_view;
    publish::ViewShipinhaoEntity m_draft;
};
[[nodiscard]] ShipinhaoSiteClient newShipinhaoClient(const QString& baseUrl, const workspace::ViewEntity& view,
                                                     const publish::ViewShipinhaoEntity& draft);
[[nodiscard]] ShipinhaoSiteClient shipinhaoClientFor(const workspace::ViewEntity& view, const publish::ViewShipinhaoEntity& draft);
// The creator site's client of a publish, which has no panel.
[[nodiscard]] ShipinhaoSiteClient shipinhaoClientFor();
[[nodiscard]] ShipinhaoSiteClient shipinhaoUploadClient();
[[nodiscard]] QString shipinhaoSiteOrigin();

// "Content-Type" "application/json" and "User-Agent" as known at the first use: built once.
[[nodiscard]] platforms::SiteHeaders shipinhaoDefaultHeaders();

// Milliseconds since the epoch: "int" an integer, "string" decimal text; any other returnType
// raises InvalidArgument.
[[nodiscard]] Json currentUnixMillis(const QString& returnType = QStringLiteral("int"));
// The current milliseconds as text cut to 13 characters.
[[nodiscard]] QString timestampMillisText();

// The assistant API's envelope, appended after an operation's own fields in this order:
// "timestamp", "_log_finder_uin" "", "_log_finder_id", "rawKeyBuff" null, "pluginSessionId" null,
// "scene" 7, "reqScene" 7.
void appendShipinhaoEnvelope(Json& body, Json timestamp, Json finderId);

// The collection list's entries for the collection selector: {"id", "label", "data"} per map of
// "collectionList", in answer order. Raises for an entry without a text "id" or "name".
[[nodiscard]] Json shipinhaoCollectionEntries(const Json& data);

// The account's finder data ("data" of "auth_data"), or the site's refusal.
[[nodiscard]] QCoro::Task<ShipinhaoOutcome> fetchShipinhaoAuthData(QString cookie, QString logTag = {});
[[nodiscard]] QCoro::Task<ShipinhaoOutcome> fetchUploadParams(QString cookie, QString finderUsername, QString logTag);

// The media host's address of a DownloadURL; raises when it lacks the media domain suffix.
[[nodiscard]] QString shipinhaoMediaAddress(const QString& downloadUrl);
// The text after "encfilekey=" up to the next "&"; empty without it.
[[nodiscard]] QString shipinhaoEncfilekey(const QString& address);

// The "finderTopicInfo" XML of a description and the users it mentions.
struct FinderTopicInfo {
    QString xml;
    Json mentionedUsers = Json::array();
};
[[nodiscard]] FinderTopicInfo buildFinderTopicInfo(const QString& description, const QString& logTag = {});

// The post's body; `task` is the account's task data.
[[nodiscard]] Json buildShipinhaoPostBody(const Json& task, const QString& videoAddress, const QString& coverAddress, const QString& md5,
                                          const QString& draftId, const QString& clipKey, const QString& finderUsername,
                                          const QString& clientId, const QString& logTag = {});
[[nodiscard]] Json shipinhaoClipBody(const Json& task, const QString& videoAddress, const QString& finderUsername);

[[nodiscard]] QCoro::Task<ShipinhaoOutcome> saveClipVideo(QString cookie, Json clipBody, QString logTag);
[[nodiscard]] QCoro::Task<ShipinhaoOutcome> submitShipinhaoPost(QString cookie, Json body, QString taskId, QString logTag);

// Lower-case MD5 of the file, read as a stream on a worker thread: a video of several gigabytes
// takes seconds, which would freeze the window and every other publisher. `progress` hears the
// share hashed so far (0 to 1) on the caller's thread. Raises when the file cannot be read.
[[nodiscard]] QCoro::Task<QString> fileMd5Hex(QString path, std::function<void(double)> progress = {});
[[nodiscard]] QString newUuidV4();

// What the WeChat Channels request files share.
namespace detail {

inline constexpr const char* kSphApi = "/cgi-bin/mmfinderassistant-bin/";

// "[" + tag + text: the debug lines' tag.
QString sphTagged(const QString& tag, const QString& text);
QString sphUserAgent();
// The creator site's post-creation page, the Referer of its requests.
QString sphCreatePage();
std::optional<qint64> sphErrCode(const Json& answer);
// The member as text: a string as it is, null as empty, anything else as JSON text.
QString sphText(const Json& object, const char* key);

} // namespace detail

} // namespace ltt::publishers
