#pragma once

// The Douyin upload services: the video goes to the video service ("vod") in numbered parts of
// 3 MiB (5 MiB above 500 MiB), at most three in flight and read one at a time, each with its
// CRC-32, then the part list and the commit; the cover goes whole to the image service
// ("imagex"). Requests to the services themselves are signed with AWS Signature Version 4 from
// the temporary credentials of the creator site's upload-auth answer; requests to the upload
// hosts carry the authorisation the service handed out. Failures land in the run's outcome.

#include "publishers/sigv4_signer.h"

#include "models/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::publishers {

// The result of one upload-and-create run: the uploads write their failures into it.
struct DouyinPublishOutcome {
    qint64 code = 0;
    QString message = QStringLiteral("ok");
    std::optional<QString> awemeId;
};

// Sets a failure; a site that names no code (0 or none) leaves -1, so no failure reads as success.
void failDouyinOutcome(DouyinPublishOutcome& outcome, qint64 code, const QString& message);

// The creator site's upload-auth answer; missing texts read as "", a missing code as 0.
struct DouyinUploadAuth {
    QString ak;
    QString auth; // JSON text of UploadCredentials
    qint64 statusCode = 0;
    QString statusMsg;
    [[nodiscard]] static DouyinUploadAuth fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
};

struct UploadCredentials {
    QString accessKeyId;
    QString secretAccessKey;
    QString sessionToken;
};
// Each of the three texts is required (SiteTransportError otherwise).
[[nodiscard]] UploadCredentials uploadCredentialsFromJson(const Json& json);

struct UploadServiceTarget {
    QString serviceName; // "vod" or "imagex"
    QString region = QStringLiteral("cn-north-1");
    UploadCredentials credentials;
};

inline constexpr qint64 kSmallPartSize = 3 * 1024 * 1024;
inline constexpr qint64 kLargePartSize = 5 * 1024 * 1024;
inline constexpr qint64 kLargeFileThreshold = 500LL * 1024 * 1024;
inline constexpr int kPartsInFlight = 3;

struct VideoPart {
    int number = 0;
    qint64 offset = 0;
    qint64 size = 0;
    friend bool operator==(const VideoPart&, const VideoPart&) = default;
};
[[nodiscard]] qint64 videoPartSize(qint64 length);
// The parts of a file of `length` bytes, in order.
[[nodiscard]] std::vector<VideoPart> videoPartPlan(qint64 length);

// What the sites name their hosts and pages by.
[[nodiscard]] QString douyinSiteOrigin();
[[nodiscard]] QString douyinPublishPage();

// Lower-case hexadecimal CRC-32 (ISO-HDLC), 8 digits.
[[nodiscard]] QString crc32Hex(const QByteArray& bytes);
// A random integer from 0 to 4294967295 in base 36.
[[nodiscard]] QString uploadNonce();

// GET or POST of the service's address, signed.
[[nodiscard]] QCoro::Task<platforms::SiteResponse> signedGet(const UploadServiceTarget& target, QString path,
                                                              QList<QPair<QString, QString>> query, platforms::SiteHeaders headers);
[[nodiscard]] QCoro::Task<platforms::SiteResponse> signedPost(const UploadServiceTarget& target, QString path,
                                                               QList<QPair<QString, QString>> query, QByteArray body,
                                                               platforms::SiteHeaders headers);

// The node a request uses: the first, or the second when there are two and the first lacks
// its SessionKey, UploadHost or StoreInfos (the video only; the cover always takes the first).
[[nodiscard]] const Json& chooseVideoUploadNode(const Json& nodes);

// The video commit result ("Result"."Results" not empty), or none with the failure in `outcome`.
// `videoPath` is a local file. Never raises.
struct DouyinUploadInput {
    QString videoPath;
    QString userId;
};
[[nodiscard]] QCoro::Task<std::optional<Json>> uploadVideo(DouyinUploadInput input, DouyinUploadAuth auth, DouyinPublishOutcome& outcome);

// The image commit result with at least one result, or none. Errors raise (the run's -1).
[[nodiscard]] QCoro::Task<std::optional<Json>> uploadCover(QString userId, QString coverPath, DouyinUploadAuth auth);

} // namespace ltt::publishers
