#pragma once

// The key of a user's document database: the user's uuid followed by the application's fixed
// secret. The secret is a setting whose default is the value every release has used; changing it
// makes existing files unreadable (they are then set aside, never deleted). Neither the secret nor
// a passphrase is ever stored in the database, written to a log or shown.

#include "models/api_result.h"

#include <QByteArray>
#include <QString>

namespace ltt::workspace {

class DatabasePassphrase {
public:
    // The configuration key (".env" or the environment) that may override the secret.
    static constexpr const char* kSecretSetting = "DOCUMENT_DATABASE_SECRET";
    static constexpr int kSecretLength = 40;

    // The configured secret, or the built-in default when the setting is absent or the
    // configuration is not loaded yet; an error when the setting is not 40 lower-case hex digits.
    [[nodiscard]] static Result<QByteArray> configuredSecret();
    static bool isValidSecret(const QByteArray& secret);

    // uuid + secret, UTF-8.
    static QByteArray forUser(const QString& uuid, const QByteArray& secret);
};

} // namespace ltt::workspace
