/*
 * Encrypts cookie lists under a key made of the signed-in user's uuid and a configured piece, and
 * reads them back. The CookieStoreTest fixture signs a user in; storedCookies encrypts a list for
 * that user, and a test then changes the user, the piece or the text before reading. For a text
 * that cannot be decrypted, decryptCookies reports an error, while buildCookieHeader and
 * cookiesByDomain give an empty result. As the key follows the user, a text must be encrypted
 * before someone else signs in.
 */
#include "cookie_fixture.h"

#include "platforms/cookie_cipher.h"

#include "core/key_value_storage.h"
#include "core/service_registry.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace ltt::test {

using namespace ltt::platforms;

namespace {

struct CipherVector {
    const char* uuid;   // with the piece: 16, 24 and 32 key bytes
    const char* plain;
    const char* stored; // computed with `openssl enc -aes-<bits>-cbc -K <key hex> -iv <iv hex>`, IV prepended
};

// Uuids of 3, 11 and 19 characters and the 13 of the piece make keys of 16, 24 and 32 bytes, the
// sizes of AES-128, AES-192 and AES-256.
const CipherVector kOpensslVectors[] = {
    {"u42", "[]", "AAECAwQFBgcICQoLDA0OD1BJJvbCGtbIfhPqdW26q74="},
    {"acct-000011", "hello 岚拓拓", "8OHSw7Sllod4aVpLPC0eDzO19fkXkC+TKd/G5YvRz7o="},
    {"1234567890123456789", R"([{"name":"a","value":"1"}])",
     "iJmqu8zd7v8AESIzRFVmd6W32rzTfJYYVCZJZ9X5b2k0nSfvCGtLMs/w0baIEPwN"},
};

// ASSERT cannot be used in a function that returns a value. A failure is recorded instead, and the
// empty text lets the calling test go on.
QString storedCookies(const Json& list)
{
    Result<QString> stored = encryptCookies(jsonText(list));
    EXPECT_TRUE(stored.ok()) << stored.error().message.toStdString();
    return stored.ok() ? stored.value() : QString();
}

// Without a domain argument the key is still there, holding null.
Json cookieJson(const char* name, const char* value, const Json& domain = nullptr)
{
    return Json {{"domain", domain}, {"name", name}, {"value", value}};
}

} // namespace

TEST_F(CookieStoreTest, decryptsIndependentlyComputedVectorsAndRoundTripsWithEachKeySize)
{
    for (const CipherVector& row : kOpensslVectors) {
        SCOPED_TRACE(row.uuid);
        signIn(QString::fromUtf8(row.uuid));
        const Result<QString> plain = decryptCookies(QString::fromLatin1(row.stored));
        ASSERT_TRUE(plain.ok()) << plain.error().message.toStdString();
        EXPECT_EQ(plain.value(), QString::fromUtf8(row.plain));

        // The new text has another IV and so differs from row.stored; only what it decrypts to can
        // be compared.
        const Result<QString> again = encryptCookies(QString::fromUtf8(row.plain));
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(decryptCookies(again.value()).value(), QString::fromUtf8(row.plain));
    }
}

TEST_F(CookieStoreTest, storedTextIsBase64OfIvAndWholeBlocksDrawnAnewEachTime)
{
    const QString sixteenBytes = QStringLiteral("0123456789abcdef");
    const Result<QString> first = encryptCookies(sixteenBytes);
    const Result<QString> second = encryptCookies(sixteenBytes);
    ASSERT_TRUE(first.ok() && second.ok());
    // 16 bytes of IV, the block of text and a whole block of padding.
    EXPECT_EQ(first.value().size(), 64);
    // Base64 writes 4 characters for 3 bytes, so these 48 bytes are the 64 characters above, with
    // no filling at the end.
    EXPECT_EQ(QByteArray::fromBase64(first.value().toLatin1()).size(), 48);
    EXPECT_NE(first.value(), second.value());
    // 24 characters stand for 18 bytes: the whole IV and the first two bytes behind it.
    EXPECT_NE(first.value().left(24), second.value().left(24)) << "a new IV for every encryption";
    EXPECT_EQ(decryptCookies(first.value()).value(), sixteenBytes);
    EXPECT_EQ(decryptCookies(second.value()).value(), sixteenBytes);
}

TEST_F(CookieStoreTest, keyOfAnotherLengthFailsBothWays)
{
    // Made while the fixture's user is signed in, so the text itself is good and the failures
    // below come from the key.
    const QString stored = storedCookies(Json::array({cookieJson("a", "1")}));
    // The back end's former 36-character uuids: a 49-byte key that AES does not take.
    signIn(QStringLiteral("5b0e6a2c-4f1d-4c8e-9a57-6d3c2b1e0f11"));
    EXPECT_FALSE(encryptCookies(QStringLiteral("[]")).ok());
    const Result<QString> plain = decryptCookies(stored);
    ASSERT_FALSE(plain.ok());
    EXPECT_TRUE(plain.error().message.contains(QStringLiteral("49 bytes"))) << plain.error().message.toStdString();
    EXPECT_EQ(buildCookieHeader(stored), QString());
    EXPECT_TRUE(cookiesByDomain(stored).isEmpty());
}

TEST_F(CookieStoreTest, withoutSignedInUserEveryOperationFailsWithTheKeyMessage)
{
    const QString stored = storedCookies(Json::array({cookieJson("a", "1", ".a.com")}));
    // Two ways to have no uuid: a profile that lacks it, and no profile at all. Both must give the
    // same message, for encrypting as for decrypting.
    for (const bool profileWithoutUuid : {false, true}) {
        SCOPED_TRACE(profileWithoutUuid ? "profile without uuid" : "signed out");
        if (profileWithoutUuid)
            signIn(std::nullopt);
        else
            ASSERT_TRUE(clearStoredUser().ok());
        EXPECT_EQ(storedUserId(), std::nullopt);
        const Result<QString> encrypted = encryptCookies(QStringLiteral("[]"));
        ASSERT_FALSE(encrypted.ok());
        EXPECT_EQ(encrypted.error().message, QStringLiteral("获取用户秘钥失败"));
        EXPECT_EQ(decryptCookies(stored).error().message, QStringLiteral("获取用户秘钥失败"));
        EXPECT_EQ(buildCookieHeader(stored), QString());
        EXPECT_TRUE(cookiesByDomain(stored).isEmpty());
    }
    signIn(QString::fromLatin1(kNineteenDigitUuid));
    EXPECT_EQ(buildCookieHeader(stored), QStringLiteral("a=1")) << "readable again once the same user is back";
}

TEST_F(CookieStoreTest, keyPieceMustBeThirteenLowerCaseHexDigits)
{
    // The uuid comes first and the piece behind it: 19 digits and 13 hex digits make the 32
    // characters.
    EXPECT_EQ(cookieKeyText().value(), QStringLiteral("12345678901234567890123456789abc"));
    // In turn: empty, 12 digits, 14 digits, upper case, and a letter beyond f.
    for (const char* piece : {"", "0123456789ab", "0123456789abcd", "0123456789ABC", "0123456789abg"}) {
        SCOPED_TRACE(piece);
        // The user stays signed in while the piece changes, and the next call must already see the
        // new one.
        AppConfig::instance().set(QString::fromLatin1(kCookieKeyPieceSetting), QString::fromLatin1(piece));
        const Result<QString> key = cookieKeyText();
        ASSERT_FALSE(key.ok());
        EXPECT_TRUE(key.error().message.startsWith(QLatin1String("COOKIE_KEY_PIECE must be 13")));
        EXPECT_FALSE(encryptCookies(QStringLiteral("[]")).ok());
    }
}

TEST_F(CookieStoreTest, onlyWholePkcs7PaddingDecrypts)
{
    struct Row {
        const char* what;
        const char* stored; // IV 00112233…ff, AES-256 under the fixture's key, encrypted without padding
        bool decrypts;
    };
    // The last byte n tells how many bytes to cut, and all n of them must hold n. Zero is no valid
    // count; a 2 behind a 1 is not whole; two bytes of 2 are, and leave the 14 characters expected
    // below of a block of 16.
    const Row rows[] = {
        {"last byte 0", "ABEiM0RVZneImaq7zN3u/wK5GesRACW6qzDJJul469o=", false},
        {"last byte 2, the one before 1", "ABEiM0RVZneImaq7zN3u/+X/v5jceWhVKD45ogt0Yrs=", false},
        {"two bytes of 2", "ABEiM0RVZneImaq7zN3u//xMwPvcdA9H5nHfrv+OaSA=", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString stored = QString::fromLatin1(row.stored);
        const Result<QString> plain = decryptCookies(stored);
        EXPECT_EQ(plain.ok(), row.decrypts);
        if (plain.ok()) {
            EXPECT_EQ(plain.value(), QStringLiteral(R"([{"name":"a"}])"));
        }
        if (!row.decrypts) {
            EXPECT_EQ(buildCookieHeader(stored), QString());
            EXPECT_TRUE(cookiesByDomain(stored).isEmpty());
        }
    }
}

TEST_F(CookieStoreTest, damagedOrForeignTextsAreUnreadable)
{
    const QString stored = storedCookies(Json::array({cookieJson("a", "1", ".a.com")}));
    // One bit of the last padding byte, flipped through the block before it.
    QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    // In CBC mode, a flipped bit flips the same bit 16 bytes later, here in the last byte. The
    // result is no valid padding whatever its length n: 1 becomes 0, and from 2 up the neighbour
    // still holds the old n, as when 4 becomes 5 beside a 4.
    bytes[bytes.size() - 17] = char(bytes[bytes.size() - 17] ^ 0x01);
    const QString flipped = QString::fromLatin1(bytes.toBase64());
    // The 20 characters decode to 15 bytes, less than the IV alone; 40 bytes are two and a half
    // blocks.
    const QString cases[] = {
        QStringLiteral("not base64 at all!"),
        stored.left(20),                    // shorter than the IV and one block
        QString::fromLatin1(QByteArray(40, 'x').toBase64()), // not whole blocks
        flipped,
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(decryptCookies(text).ok());
        EXPECT_EQ(buildCookieHeader(text), QString());
    }
    // This uuid has 19 digits as well, so the key length is valid and it is the key's content that
    // does not fit.
    signIn(QStringLiteral("9876543210987654321"));
    EXPECT_FALSE(decryptCookies(stored).ok()) << "another user's key";
    EXPECT_EQ(buildCookieHeader(stored), QString());
}

TEST_F(CookieStoreTest, cookieHeaderJoinsStoredCookiesInOrder)
{
    // No stored text and a stored empty list both give an empty header, the same result as an
    // unreadable text.
    EXPECT_EQ(buildCookieHeader(QString()), QString());
    EXPECT_EQ(buildCookieHeader(storedCookies(Json::array())), QString());
    // The cookie a has a null domain and is joined all the same; the header does not look at
    // domains, unlike cookiesByDomain.
    EXPECT_EQ(buildCookieHeader(storedCookies(Json::array({cookieJson("a", "1"), cookieJson("b", "2", ".b.com")}))),
              QStringLiteral("a=1; b=2"));
    // Any element that is no cookie spoils the whole header.
    EXPECT_EQ(buildCookieHeader(storedCookies(Json::array({cookieJson("a", "1"), Json("b=2")}))), QString());
    EXPECT_EQ(buildCookieHeader(storedCookies(Json::array({cookieJson("a", "1"), Json {{"value", "2"}}}))), QString());
    // An object in place of the list gives no header either, even though its entry looks like a
    // name and a value.
    EXPECT_EQ(buildCookieHeader(storedCookies(Json {{"a", "1"}})), QString());
}

TEST_F(CookieStoreTest, cookiesByDomainSkipsCookiesWithoutDomainAndKeepsWhatWasBuiltBeforeAFault)
{
    // The cookie b has a null domain and is left out. The name a comes twice under .a.com, and the
    // later value 4 replaces 1.
    const Json list = Json::array({cookieJson("a", "1", ".a.com"), cookieJson("b", "2"), cookieJson("c", "3", ".c.com"),
                                   cookieJson("a", "4", ".a.com")});
    const CookiesByDomain expected {{QStringLiteral(".a.com"), {{QStringLiteral("a"), QStringLiteral("4")}}},
                                    {QStringLiteral(".c.com"), {{QStringLiteral("c"), QStringLiteral("3")}}}};
    EXPECT_EQ(cookiesByDomain(storedCookies(list)), expected);

    // The number 5 is no valid value and ends the reading there: .a.com is already built and
    // stays, .c.com is not reached. The header, by contrast, is lost as a whole through one bad
    // element.
    Json faulty = Json::array({cookieJson("a", "1", ".a.com"), Json {{"domain", ".x.com"}, {"name", "x"}, {"value", 5}},
                               cookieJson("c", "3", ".c.com")});
    const CookiesByDomain upToFault {{QStringLiteral(".a.com"), {{QStringLiteral("a"), QStringLiteral("1")}}}};
    EXPECT_EQ(cookiesByDomain(storedCookies(faulty)), upToFault);
}

TEST_F(CookieStoreTest, cookieListsSurviveTheRoundTrip)
{
    BrowserCookie cookie;
    cookie.domain = QStringLiteral(".douyin.com");
    cookie.expiresDate = 1767225600;
    cookie.isHttpOnly = true;
    cookie.name = QStringLiteral("sessionid_ss");
    cookie.sameSite = CookieSameSite::none;
    // The value holds an equals sign and a semicolon, which part cookies in a header, and must
    // come back unchanged.
    cookie.value = QStringLiteral("v=1;2");
    BrowserCookie bare;
    bare.name = QStringLiteral("n");
    const Result<QString> stored = encryptCookieList({cookie, bare});
    ASSERT_TRUE(stored.ok());
    const Result<QList<BrowserCookie>> back = decryptCookieList(stored.value());
    ASSERT_TRUE(back.ok());
    // Whole cookies are compared, so the fields left unset must also come back unset.
    EXPECT_EQ(back.value(), (QList<BrowserCookie> {cookie, bare}));
}

TEST_F(CookieStoreTest, theStoredProfileIsReadOnceAndAgainOnlyWhenTheUserChanges)
{
    // The order of declaration counts: on leaving the test, the registry is reset first, then this
    // reference to the store goes, and the folder is deleted last.
    QTemporaryDir folder;
    auto store = std::make_shared<KeyValueStorage>(folder.filePath(QStringLiteral("settings.ini")));
    ServiceRegistry::instance().registerSingleton<KeyValueStorage>(store);
    // A guard rather than a last statement, because a failing ASSERT leaves the test early and the
    // store must not stay registered.
    const auto unregister = qScopeGuard([] { ServiceRegistry::instance().reset(); });
    signIn(QString::fromLatin1(kNineteenDigitUuid));
    // Encrypting needs the key, so the profile has been read by the time the stored copy is
    // changed below.
    const QString stored = storedCookies(Json::array());

    // Changed behind the session's back: the key stays the one read first, so every call after
    // the first reads nothing.
    UserProfile other;
    other.uuid = QStringLiteral("9999999999999999999");
    ASSERT_TRUE(store->set(QString::fromLatin1(kStoredUserKey), jsonText(other.toJson())).ok());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(decryptCookies(stored).ok()) << i;

    // A sign-in or sign-out through the session is seen at once.
    signIn(other.uuid);
    // The other uuid also has 19 digits, so its key is of valid length; the text fails because the
    // key has changed, and reads again under the first uuid.
    EXPECT_FALSE(decryptCookies(stored).ok());
    signIn(QString::fromLatin1(kNineteenDigitUuid));
    EXPECT_TRUE(decryptCookies(stored).ok());
    ASSERT_TRUE(clearStoredUser().ok());
    EXPECT_EQ(decryptCookies(stored).error().message, QString::fromUtf8(kMissingUserKeyMessage));
}

} // namespace ltt::test
