/*
 * Computes the storage service's HMAC signatures, either for request headers or for a download
 * address with an expiry, and holds the helpers that turn keys into paths, content types and back.
 * Both ways build a text from the method, the times and the resource, then hash it with the secret
 * key. The signed text holds the object key as it is, while the address holds it percent-encoded,
 * so the two forms must not be mixed up. The functions keep no state between calls, so what they
 * need arrives as arguments.
 */
#include "workspace/oss_signer.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace ltt::workspace {

namespace {

// The query parameters that take part in the signature (all others are left out of it).
constexpr std::string_view kSignedSubResources[] = {
    "acl", "append", "bucketInfo", "callback", "callback-var", "cname", "comp", "cors", "delete", "encryption",
    "endTime", "img", "lifecycle", "live", "location", "logging", "objectMeta", "partNumber", "policy", "position",
    "qos", "referer", "replication", "replicationLocation", "replicationProgress", "response-cache-control",
    "response-content-disposition", "response-content-encoding", "response-content-language",
    "response-content-type", "response-expires", "restore", "security-token", "startTime", "status", "symlink",
    "tagging", "uploadId", "uploads", "versionId", "versioning", "versions", "website", "x-oss-process"};

bool isSignedSubResource(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    const std::string_view text(utf8.constData(), std::size_t(utf8.size()));
    // An exact comparison of bytes, so upper and lower case matter: "acl" is signed, "ACL" is left
    // out.
    return std::find(std::begin(kSignedSubResources), std::end(kSignedSubResources), text) != std::end(kSignedSubResources);
}

struct MimeEntry {
    const char* extension;
    const char* type;
};

// Extensions must stand here in lower case, since the look-up lowers the key's extension before
// comparing.
constexpr MimeEntry kMimeTypes[] = {
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"heic", "image/heic"},
    {"pdf", "application/pdf"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"csv", "text/csv"},
    {"txt", "text/plain"},
    {"md", "text/markdown"},
    {"json", "application/json"},
    {"xml", "application/xml"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"zip", "application/zip"},
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
    {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"m4a", "audio/mp4"},
};

} // namespace

QString SignedRequest::fullUrl() const
{
    if (query.empty())
        return url;
    QStringList parts;
    // Names and values are joined as they stand, so whoever fills the query must have encoded them
    // already.
    for (const auto& [name, value] : query)
        parts << name + QLatin1Char('=') + value;
    return url + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

std::optional<QString> SignedRequest::header(const QString& name) const
{
    // The first header of that name wins, whatever its letter case.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void SignedRequest::setHeader(const QString& name, const QString& value)
{
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // Replaces the value in place and keeps the existing spelling and position, so signing
            // a request a second time does not double its headers.
            existing = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

QString OssSigner::httpDate(const QDateTime& time)
{
    // The C locale gives English day and month names on any system, and the conversion to UTC
    // makes the literal GMT true. Second 0 of the Unix epoch becomes "Thu, 01 Jan 1970 00:00:00
    // GMT".
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

QString OssSigner::canonicalResource(const QString& bucket, const QString& key,
                                     const std::vector<std::pair<QString, QString>>& query)
{
    // Without a bucket the resource is a slash and the key alone.
    QString resource = bucket.isEmpty() ? QLatin1Char('/') + key : QLatin1Char('/') + bucket + QLatin1Char('/') + key;
    std::vector<std::pair<QString, QString>> signedParams;
    for (const auto& param : query) {
        if (isSignedSubResource(param.first))
            signedParams.push_back(param);
    }
    if (signedParams.empty())
        return resource;
    // Both sides must build the same text, so the order of the caller's query cannot matter. From
    // uploadId=7, foo=1 and an empty acl comes "?acl&uploadId=7": foo is not a signed name, and an
    // empty value loses its equals sign.
    std::sort(signedParams.begin(), signedParams.end());
    QStringList parts;
    for (const auto& [name, value] : signedParams)
        parts << (value.isEmpty() ? name : name + QLatin1Char('=') + value);
    return resource + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

QString OssSigner::stringToSign(const SignedRequest& request, const QString& bucket, const QString& key)
{
    std::vector<std::pair<QString, QString>> ossHeaders;
    for (const auto& [name, value] : request.headers) {
        const QString lower = name.toLower();
        // The service signs the values as they arrive, and HTTP drops the blanks around a value.
        if (lower.startsWith(QLatin1String("x-oss-")))
            ossHeaders.emplace_back(lower, value.trimmed());
    }
    // Sorted by lower-case name, so the signed text does not depend on the order in which headers
    // were added.
    std::sort(ossHeaders.begin(), ossHeaders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QStringList lines;
    // The lines have fixed places: method, MD5, content type, date, x-oss- headers, resource. A
    // missing header still leaves its empty line, or the following ones would move up. An upload
    // without an MD5 therefore starts with "PUT", an empty line and its type.
    lines << request.method;
    lines << request.header(QStringLiteral("content-md5")).value_or(QString()).trimmed();
    lines << request.header(QStringLiteral("content-type")).value_or(QString()).trimmed();
    // The date fills this line and also appears among the x-oss- headers below.
    lines << request.header(QStringLiteral("x-oss-date")).value_or(QString()).trimmed();
    for (const auto& [name, value] : ossHeaders)
        lines << name + QLatin1Char(':') + value;
    lines << canonicalResource(bucket, key, request.query);
    return lines.join(QLatin1Char('\n'));
}

QString OssSigner::signature(const QString& secret, const QString& stringToSign)
{
    // SHA-1 yields 20 bytes, so the Base64 text has 28 characters and ends in one equals sign,
    // which an address has to carry encoded.
    const QByteArray mac = QMessageAuthenticationCode::hash(stringToSign.toUtf8(), secret.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(mac.toBase64());
}

void OssSigner::signRequestHeaders(const StsCredentials& credentials, SignedRequest& request, const QString& bucket,
                                   const QString& key, const QDateTime& now)
{
    // Date and token must be set before the text to sign is built, because both are part of it.
    // Any x-oss- header added or changed after this call would make the signature wrong;
    // Authorization itself is not signed, so it can come last.
    request.setHeader(QStringLiteral("x-oss-date"), httpDate(now));
    request.setHeader(QStringLiteral("x-oss-security-token"), credentials.securityToken);
    const QString sign = signature(credentials.accessKeySecret, stringToSign(request, bucket, key));
    request.setHeader(QStringLiteral("Authorization"), QStringLiteral("OSS ") + credentials.accessKeyId + QLatin1Char(':') + sign);
}

QString OssSigner::urlStringToSign(const QString& bucket, const QString& key, const QString& securityToken, qint64 expires)
{
    // The empty lines stand for the absent MD5 and content type, and the expiry takes the place of
    // the date. The token is the one query parameter of this address among the signed names, so it
    // is written out directly.
    return QStringLiteral("GET\n\n\n") + QString::number(expires) + QLatin1Char('\n') + QLatin1Char('/') + bucket
        + QLatin1Char('/') + key + QStringLiteral("?security-token=") + securityToken;
}

QString OssSigner::signedObjectUrl(const StsCredentials& credentials, const QString& origin, const QString& bucket,
                                   const QString& key, qint64 expires)
{
    // Signed with the token as received; the encoding below is for the address alone.
    const QString sign = signature(credentials.accessKeySecret, urlStringToSign(bucket, key, credentials.securityToken, expires));
    // Encoded as a URI component; Base64 has no other character that needs it than + / =.
    QString encodedSign = QString::fromLatin1(QUrl::toPercentEncoding(sign, "!'()*"));
    encodedSign.replace(QLatin1Char('+'), QLatin1String("%2B"));
    QString token = credentials.securityToken;
    // A plus sign in a query is commonly read as a blank, which would change the token on arrival.
    token.replace(QLatin1Char('+'), QLatin1String("%2B"));

    SignedRequest request;
    request.url = origin + encodedObjectPath(key);
    request.method = QStringLiteral("GET");
    // The values are already in their final form, since fullUrl joins them without encoding.
    request.query = {{QStringLiteral("OSSAccessKeyId"), credentials.accessKeyId},
                     {QStringLiteral("Expires"), QString::number(expires)},
                     {QStringLiteral("Signature"), encodedSign},
                     {QStringLiteral("security-token"), token}};
    return request.fullUrl();
}

QString OssSigner::mimeTypeForKey(const QString& key)
{
    // Looking at the last segment keeps dots in folder names out of it: "v1.2/readme" has no
    // extension and gets the general binary type, while "x/Photo.JPG" gives image/jpeg.
    const QString name = key.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = name.mid(dot + 1).toLower();
        for (const MimeEntry& entry : kMimeTypes) {
            if (extension == QLatin1String(entry.extension))
                return QString::fromLatin1(entry.type);
        }
    }
    return QStringLiteral("application/octet-stream");
}

QString OssSigner::encodedObjectPath(const QString& key)
{
    QString path;
    // Segments are encoded one at a time so that the slashes between them survive: "a b/c.png"
    // becomes "/a%20b/c.png". An empty key gives "/", and a leading slash in the key yields a
    // doubled one.
    for (const QString& segment : key.split(QLatin1Char('/')))
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return path;
}

QString OssSigner::objectKeyOf(const QString& text, const QString& prefix)
{
    QString key = text;
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        // Takes the decoded path, which drops host and query and undoes the percent-encoding. Text
        // that is not a web address skips this block and is not decoded.
        key = QUrl(text).path(QUrl::FullyDecoded);
        QString base = prefix;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // The added slash makes the prefix match whole segments: "/cdn" is cut from
        // "/cdn/img/a.png", leaving "/img/a.png", but not from "/cdn2/a.png". A prefix without its
        // leading slash would not match, as the path starts with one.
        if (!base.isEmpty() && key.startsWith(base + QLatin1Char('/')))
            key = key.mid(base.size());
    }
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    return key;
}

std::optional<QString> OssSigner::objectAddressOf(const QString& base, const QString& key)
{
    // Blanks go first, so that a slash in front of them is seen as trailing and cut too.
    QString origin = base.trimmed();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    // A base that is blank or made of slashes alone gives no address.
    if (origin.isEmpty())
        return std::nullopt;
    QString path = key;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return origin + QLatin1Char('/') + path;
}

} // namespace ltt::workspace
