#pragma once

// Tests of the cookie cipher: a signed-in user of a chosen uuid and the key piece setting.

#include "core/app_config.h"
#include "core/user_session.h"
#include "platforms/cookie_cipher.h"

#include <gtest/gtest.h>

namespace ltt::test {

inline constexpr const char* kTestKeyPiece = "0123456789abc";
// 19 digits, as the back end's uuids: with the piece a 32-byte key (AES-256).
inline constexpr const char* kNineteenDigitUuid = "1234567890123456789";

class CookieStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppConfig::instance().clear();
        AppConfig::instance().loadText(QStringLiteral("COOKIE_KEY_PIECE=") + QLatin1String(kTestKeyPiece));
        signIn(QString::fromLatin1(kNineteenDigitUuid));
    }
    void TearDown() override
    {
        (void)clearStoredUser();
        AppConfig::instance().clear();
    }

    static void signIn(const std::optional<QString>& uuid)
    {
        UserProfile user;
        user.uuid = uuid;
        user.username = QStringLiteral("tester");
        ASSERT_TRUE(storeUser(user).ok());
    }
};

} // namespace ltt::test
