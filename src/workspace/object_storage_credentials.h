#pragma once

// The temporary object-storage credentials that the back end hands out. The secret is the HMAC
// key of every signature: it never leaves the process and never reaches a log line, so this
// record has no text form of its own.

#include "models/api_result.h"
#include "models/json.h"

#include <QDateTime>
#include <QString>

namespace ltt::workspace {

struct StsCredentials {
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
    QDateTime expiration; // invalid when the back end sent no readable date

    // The object of the answer's "Credentials" ("AccessKeyId", "AccessKeySecret",
    // "SecurityToken", "Expiration"); the three keys and the token must be texts.
    static Result<StsCredentials> fromJson(const Json& json);

    // Expired once `now` is past the expiration less `margin` seconds; credentials without a
    // readable expiration never count as valid.
    bool isExpired(const QDateTime& now, qint64 marginSeconds = 0) const;

    friend bool operator==(const StsCredentials&, const StsCredentials&) = default;
};

} // namespace ltt::workspace
