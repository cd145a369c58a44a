/*
 * Turns a cookie list into one encrypted text and back. Going out, the list becomes JSON, UTF-8,
 * AES-CBC cipher text behind its IV, and finally Base64; coming back, the layers are undone in
 * reverse, each checked before the next. Both directions build the key afresh through cookieKey,
 * so user and key piece must be the same at both ends. Key faults and faults of the text carry
 * different error codes, which isCookieKeyFault relies on. decryptCookieList reports a failure,
 * while buildCookieHeader and cookiesByDomain swallow it.
 */
#include "platforms/cookie_cipher.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/user_session.h"

#include <QSet>
#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace ltt::platforms {

namespace {

constexpr int kIvBytes = 16;
constexpr int kBlockBytes = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Counts bytes, not characters. With the 13-digit piece, an ASCII uuid of 3, 11 or 19 characters
// gives 16, 24 or 32 bytes; other lengths yield null, which cookieKey turns into a key fault.
const EVP_CIPHER* aesCbcFor(qsizetype keyBytes)
{
    switch (keyBytes) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

// The key with the AES variant its length chooses; its bytes are wiped when it goes out of scope.
class CookieKey {
public:
    explicit CookieKey(QByteArray bytes) : m_bytes(std::move(bytes)), m_cipher(aesCbcFor(m_bytes.size())) {}
    ~CookieKey() { OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size())); }
    // QByteArray shares its buffer between copies, so with a second CookieKey the first destructor
    // would detach and wipe a duplicate, leaving the real bytes in memory until the last one goes.
    CookieKey(const CookieKey&) = delete;
    CookieKey& operator=(const CookieKey&) = delete;

    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()); }
    qsizetype size() const { return m_bytes.size(); }
    const EVP_CIPHER* cipher() const { return m_cipher; }

private:
    // Must stay declared before m_cipher: members are initialised in this order, and the cipher is
    // chosen from the size of m_bytes.
    QByteArray m_bytes;
    const EVP_CIPHER* m_cipher;
};

// For faults of the stored text or the cipher run. The Internal code keeps isCookieKeyFault false
// for them.
ApiError cipherError(const QString& message)
{
    return ApiError(ErrorCode::Internal, message);
}

// A deployment or session fault, logged once per kind: every cookie of every account meets it.
ApiError keyFault(const QString& message)
{
    // Lives as long as the process and is keyed by the whole message, so key lengths of 20 and 45
    // bytes are logged separately. The error itself is returned on every call, logged or not.
    static QSet<QString> reported;
    if (!reported.contains(message)) {
        reported.insert(message);
        logError(QStringLiteral("[CookieCipher] ") + message);
    }
    return ApiError(ErrorCode::InvalidEncryptSecret, message);
}

// Fails for a key whose length no AES variant takes.
Result<std::unique_ptr<CookieKey>> cookieKey()
{
    Result<QString> text = cookieKeyText();
    if (!text.ok())
        return text.error();
    auto key = std::make_unique<CookieKey>(text.value().toUtf8());
    if (!key->cipher())
        return keyFault(QStringLiteral("the cookie key is %1 bytes long; AES needs 16, 24 or 32").arg(key->size()));
    return key;
}

unsigned char* bytesOf(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}
const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

} // namespace

std::optional<QString> storedUserId()
{
    return storedUserUuid();
}

bool isValidCookieKeyPiece(const QString& piece)
{
    if (piece.size() != kCookieKeyPieceLength)
        return false;
    // Upper case is refused because the characters themselves become key bytes: "A" and "a" would
    // make different keys.
    for (const QChar c : piece) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

Result<QString> cookieKeyText()
{
    const std::optional<QString> uuid = storedUserId();
    if (!uuid)
        return keyFault(QString::fromUtf8(kMissingUserKeyMessage));
    QString piece;
    // A configuration that is not loaded leaves the piece empty, so the check below reports it
    // like a malformed one.
    try {
        piece = AppConfig::instance().value(kCookieKeyPieceSetting);
    } catch (const ConfigNotLoaded&) {
    }
    if (!isValidCookieKeyPiece(piece)) {
        const QString message = QStringLiteral("%1 must be %2 lower-case hexadecimal digits")
                                    .arg(QLatin1String(kCookieKeyPieceSetting))
                                    .arg(kCookieKeyPieceLength);
        // The value itself is part of a key and never shown.
        return keyFault(message);
    }
    // The order is part of the key: swapping the two parts would make cookies already stored
    // unreadable.
    return *uuid + piece;
}

bool isCookieKeyFault(const ApiError& error)
{
    return error.code == ErrorCode::InvalidEncryptSecret;
}

Result<QString> encryptCookies(const QString& plain)
{
    auto key = cookieKey();
    if (!key.ok())
        return key.error();
    const EVP_CIPHER* cipher = key.value()->cipher();

    QByteArray out(kIvBytes, Qt::Uninitialized);
    if (RAND_bytes(bytesOf(out), kIvBytes) != 1)
        return cipherError(QStringLiteral("no random bytes for the cookie cipher's IV"));
    const QByteArray data = plain.toUtf8();
    // The resize keeps the IV in the first 16 bytes and leaves one block spare for padding. For 20
    // bytes of text it reserves 52; the cipher text takes 32, and the later resize cuts the buffer
    // to 48.
    out.resize(kIvBytes + data.size() + kBlockBytes);

    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), cipher, nullptr, key.value()->data(), bytesOf(out)) != 1
        || EVP_EncryptUpdate(context.get(), bytesOf(out) + kIvBytes, &written, bytesOf(data), int(data.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), bytesOf(out) + kIvBytes + written, &finalWritten) != 1)
        return cipherError(QStringLiteral("the cookies could not be encrypted"));
    out.resize(kIvBytes + written + finalWritten);
    return QString::fromLatin1(out.toBase64());
}

Result<QString> decryptCookies(const QString& stored)
{
    auto key = cookieKey();
    if (!key.ok())
        return key.error();
    const EVP_CIPHER* cipher = key.value()->cipher();

    // An empty text decodes without an error, hence its own test. Characters outside Latin-1
    // become "?", which Base64 does not contain, so they fail here as well.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || stored.isEmpty())
        return cipherError(QStringLiteral("the stored cookie text is not Base64"));
    const QByteArray& bytes = *decoded;
    const qsizetype cipherBytes = bytes.size() - kIvBytes;
    // PKCS#7 adds at least one byte, so even an empty text has one cipher block. 48 stored bytes
    // leave 32 and pass; 40 leave 24 and fail.
    if (cipherBytes < kBlockBytes || cipherBytes % kBlockBytes != 0)
        return cipherError(QStringLiteral("the stored cookie text is not a whole number of cipher blocks"));

    // The extra block is room OpenSSL may need beyond the input length while decrypting with
    // padding.
    QByteArray plain(cipherBytes + kBlockBytes, Qt::Uninitialized);
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // Padding stays on: OpenSSL accepts only PKCS#7 (n in 1..16, every padding byte equal to n).
    if (!context || EVP_DecryptInit_ex(context.get(), cipher, nullptr, key.value()->data(), bytesOf(bytes)) != 1
        || EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, bytesOf(bytes) + kIvBytes, int(cipherBytes)) != 1
        || EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &finalWritten) != 1)
        return cipherError(QStringLiteral("the stored cookie text does not decrypt with this user's key"));
    plain.resize(written + finalWritten);

    // Stateless makes a character cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy and runs when converted to QString. With auto here, hasError() would be
    // asked before anything was decoded.
    QString text = utf8.decode(plain);
    if (utf8.hasError())
        return cipherError(QStringLiteral("the decrypted cookies are not UTF-8"));
    return text;
}

Result<QString> encryptCookieList(const QList<BrowserCookie>& cookies)
{
    Json list = Json::array();
    for (const BrowserCookie& cookie : cookies)
        list.push_back(cookie.toJson());
    return encryptCookies(jsonText(list));
}

// All or nothing: one element that parseBrowserCookie rejects fails the whole list, unlike in
// cookiesByDomain.
Result<QList<BrowserCookie>> decryptCookieList(const QString& stored)
{
    Result<QString> plain = decryptCookies(stored);
    if (!plain.ok())
        return plain.error();
    const std::optional<Json> list = parseJson(plain.value());
    if (!list || !list->is_array())
        return cipherError(QStringLiteral("the stored cookies are not a JSON list"));
    QList<BrowserCookie> cookies;
    for (const Json& element : *list) {
        Result<BrowserCookie> cookie = parseBrowserCookie(element);
        if (!cookie.ok())
            return cookie.error();
        cookies << std::move(cookie).value();
    }
    return cookies;
}

// An empty result can mean no stored text, a failure or an empty list; a caller that needs the
// reason uses decryptCookieList.
QString buildCookieHeader(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    const Result<QList<BrowserCookie>> cookies = decryptCookieList(stored);
    return cookies.ok() ? cookieHeaderValue(cookies.value()) : QString();
}

// Reads the raw JSON instead of using parseBrowserCookie, so a wrong kind in another key, such as
// "path", does not matter here.
CookiesByDomain cookiesByDomain(const QString& stored)
{
    CookiesByDomain byDomain;
    const Result<QString> plain = decryptCookies(stored);
    if (!plain.ok())
        return byDomain;
    const std::optional<Json> list = parseJson(plain.value());
    if (!list || !list->is_array())
        return byDomain;
    for (const Json& element : *list) {
        // A malformed element ends the loop but keeps what came before: a valid cookie, a number
        // and another valid cookie give just the first.
        if (!element.is_object())
            break;
        const Json& domain = jsonMember(element, "domain");
        // Tested before name and value, so a cookie without a domain is skipped even when those
        // are malformed and does not end the loop.
        if (domain.is_null())
            continue;
        const Json& name = jsonMember(element, "name");
        const Json& value = jsonMember(element, "value");
        if (!domain.is_string() || !name.is_string() || !value.is_string())
            break;
        byDomain[toQString(domain.get<std::string>())].insert(toQString(name.get<std::string>()),
                                                              toQString(value.get<std::string>()));
    }
    return byDomain;
}

} // namespace ltt::platforms
