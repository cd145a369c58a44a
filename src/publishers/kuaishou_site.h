#pragma once

// The Kuaishou requests of a publish: the account's api_ph value, the outside signing service
// that the "__NS_sig3" parameter comes from, and the video upload (upload arguments, 10 MiB
// fragments to the upload host, completion there, the finish on the creator site).
//
// Requests raise on transport failures and on answers that do not pass; the caller reports.
// Neither the upload token nor a cookie reaches a log line.

#include "models/json.h"
#include "publishers/publisher_frame.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace ltt::publishers {

inline constexpr qint64 kKuaishouFragmentBytes = 10'485'760;
inline constexpr int kKuaishouFragmentsInFlight = 3;
// The ports of the signing service, comma-separated; "5004,5005,5006,5007,5008" when unset.
inline constexpr const char* kKuaishouSignPortsSetting = "KUAISHOU_SIGN_PORTS";

// A site answer that lacks a member it must have, or has one of another kind. It is the
// program's own error, so a retry does not repeat the request.
class KuaishouRecordError : public std::logic_error {
public:
    explicit KuaishouRecordError(const QString& message) : std::logic_error(message.toStdString()) {}
};

// One member of an answer record: its key, its kind ('i' whole number, 'r' real, 's' text,
// 'b' true/false, 'o' object, 'a' list) and whether it must be there.
struct KuaishouMember {
    const char* key;
    char kind;
    bool required = false;
};

// The answer's members in the record's order (numbers cut to whole numbers); absent optional
// members left out. Raises KuaishouRecordError for a missing required or a mistyped member.
[[nodiscard]] Json kuaishouRecord(const Json& answer, std::initializer_list<KuaishouMember> members);

// The text of a refusal: the answer (without its upload token) when its "result" is not 1 or it
// has none; none when the site accepted. A refusal is read before the members only an accepted
// answer carries: a signed-out account's holds just "result" and the site's "message".
[[nodiscard]] std::optional<QString> kuaishouRefusal(const Json& answer);

// "kuaishou.web.cp.api_ph" of the Cookie header, or 32 hex digits of a new v4 UUID.
[[nodiscard]] QString kuaishouApiPh(const QString& cookieHeader);

// The location a Kuaishou pending post stores; JSON in the key order of toJson.
struct KuaishouLocation {
    qint64 id = 0;
    std::optional<QString> title;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<qint64> category;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> idString;

    // Raises KuaishouRecordError without an "id" or with a member of another kind.
    [[nodiscard]] static KuaishouLocation fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const KuaishouLocation&, const KuaishouLocation&) = default;
};

// Lower-case MD5 of the text's UTF-8 bytes: what the signing service gets instead of the text.
[[nodiscard]] QString kuaishouSignCacheKey(const QString& text);
[[nodiscard]] QStringList kuaishouSignPorts();
// The signature of exactly the body text sent next, from the cache or the signing service;
// the empty text when none could be had. Never raises.
[[nodiscard]] QCoro::Task<QString> fetchKuaishouSignature(QString text);
// Empties the signature cache and sets the port counter back (tests).
void resetKuaishouSigning();

// The Content-Range value of a fragment: inclusive first and last byte.
[[nodiscard]] QString kuaishouContentRange(qint64 offset, qint64 length, qint64 fileSize);
[[nodiscard]] qint64 kuaishouFragmentCount(qint64 fileSize);
// 10 + 70 × done / count.
[[nodiscard]] double kuaishouUploadProgress(qint64 done, qint64 count);

// What the Kuaishou requests share: the site address, the Cookie header, the api_ph value and
// how retries pause.
struct KuaishouSession {
    QString accountKey;
    QString cookie;
    QString apiPh;
    RetryDelay retry;
};

// "Referer", "User-Agent" and the rest of a creator-site request are added here.
[[nodiscard]] QString kuaishouSiteOrigin();

// The uploaded video ("fileId", "duration", "coverKey", "width", "height", "videoFrameRate",
// "mediaId", "coverMediaId", "photoIdStr", "videoDuration"): upload arguments, fragments,
// completion and finish.
[[nodiscard]] QCoro::Task<Json> uploadKuaishouVideo(KuaishouSession session, QString path, PublishProgress onProgress);

} // namespace ltt::publishers
