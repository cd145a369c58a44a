#pragma once

// The temporary object-storage credentials that the back end hands out. The secret is the HMAC
// key of every signature: it never leaves the process and never reaches a log line, so this
// record has no text form of its own.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"

#include <QDateTime>
#include <QString>

namespace ltt::workspace {

// The rules of the credentials: one message for any key that is missing or of another kind, and
// an expiration read as Qt reads an ISO time with milliseconds, invalid for anything else.
struct StsCredentialsRules : record::Lenient {
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view typeName);
    static QDateTime time(std::string_view key, const Json& value);
};

struct StsCredentials {
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
    QDateTime expiration; // invalid when the back end sent no readable date

    // The object of the answer's "Credentials" ("AccessKeyId", "AccessKeySecret",
    // "SecurityToken", "Expiration"); the three keys and the token must be texts, the key id and
    // the secret not empty.
    static Result<StsCredentials> fromJson(const Json& json);

    // Expired once `now` is past the expiration less `margin` seconds; credentials without a
    // readable expiration never count as valid.
    bool isExpired(const QDateTime& now, qint64 marginSeconds = 0) const;

    LTT_RECORD_TABLE(StsCredentials, StsCredentialsRules,
                     LTT_COLUMN(accessKeyId, "AccessKeyId", record::required),
                     LTT_COLUMN(accessKeySecret, "AccessKeySecret", record::required),
                     LTT_COLUMN(securityToken, "SecurityToken", record::required),
                     LTT_COLUMN(expiration, "Expiration"))
    friend bool operator==(const StsCredentials&, const StsCredentials&) = default;
};

} // namespace ltt::workspace
