#pragma once

// What the Kuaishou requests share: the account's api_ph value, the site's answer records and
// refusals, the stored location and the session of a publish. The signing service is in
// kuaishou_signing.h, the video upload in kuaishou_upload.h.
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
// The answer's text with its upload token ("token", also inside "data") left out.
[[nodiscard]] QString kuaishouTextWithoutToken(Json answer);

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

} // namespace ltt::publishers
