#include "publishers/sigv4_signer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <algorithm>

namespace ltt::publishers {

namespace {

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// Header values as the canonical form wants them: outer blanks gone, inner runs of blanks as one.
QString canonicalHeaderValue(const QString& value)
{
    return value.simplified();
}

struct CanonicalHeaders {
    QString lines;
    QString signedNames;
};

CanonicalHeaders canonicalHeaders(const platforms::SiteHeaders& headers)
{
    QList<QPair<QString, QString>> lowered;
    for (const auto& [name, value] : headers)
        lowered.append({name.toLower().trimmed(), canonicalHeaderValue(value)});
    std::stable_sort(lowered.begin(), lowered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CanonicalHeaders out;
    QStringList names;
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        // Repeated names are one line with their values joined by commas.
        if (!names.isEmpty() && names.last() == lowered[i].first) {
            out.lines.chop(1);
            out.lines += QLatin1Char(',') + lowered[i].second + QLatin1Char('\n');
            continue;
        }
        names.append(lowered[i].first);
        out.lines += lowered[i].first + QLatin1Char(':') + lowered[i].second + QLatin1Char('\n');
    }
    out.signedNames = names.join(QLatin1Char(';'));
    return out;
}

} // namespace

QString sigV4Encode(const QString& text, bool keepSlash)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keepSlash ? "/" : ""));
}

QString sigV4CanonicalQuery(const QList<QPair<QString, QString>>& query)
{
    QList<QPair<QString, QString>> encoded;
    for (const auto& [name, value] : query)
        encoded.append({sigV4Encode(name), sigV4Encode(value)});
    std::sort(encoded.begin(), encoded.end());
    QStringList pairs;
    for (const auto& [name, value] : encoded)
        pairs.append(name + QLatin1Char('=') + value);
    return pairs.join(QLatin1Char('&'));
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray sigV4SigningKey(const QString& secret, const QString& date, const QString& region, const QString& service)
{
    const QByteArray dateKey = hmacSha256("AWS4" + secret.toUtf8(), date.toUtf8());
    const QByteArray regionKey = hmacSha256(dateKey, region.toUtf8());
    const QByteArray serviceKey = hmacSha256(regionKey, service.toUtf8());
    return hmacSha256(serviceKey, "aws4_request");
}

QString sigV4CanonicalRequest(const QString& method, const QString& path, const QString& canonicalQuery,
                              const platforms::SiteHeaders& headers, const QString& payloadHash)
{
    const CanonicalHeaders canonical = canonicalHeaders(headers);
    const QString uri = path.isEmpty() ? QStringLiteral("/") : sigV4Encode(path, true);
    return QStringList {method, uri, canonicalQuery, canonical.lines, canonical.signedNames, payloadHash}.join(QLatin1Char('\n'));
}

QString sigV4Authorization(const QString& method, const QString& path, const QString& canonicalQuery,
                           const platforms::SiteHeaders& headers, const QString& payloadHash, const SigV4Key& key,
                           const QString& amzDate)
{
    const QString date = amzDate.left(8);
    const QString scope = QStringList {date, key.region, key.service, QStringLiteral("aws4_request")}.join(QLatin1Char('/'));
    const QString request = sigV4CanonicalRequest(method, path, canonicalQuery, headers, payloadHash);
    const QString toSign = QStringList {QStringLiteral("AWS4-HMAC-SHA256"), amzDate, scope, sha256Hex(request.toUtf8())}.join(QLatin1Char('\n'));
    const QByteArray signature = hmacSha256(sigV4SigningKey(key.secretAccessKey, date, key.region, key.service), toSign.toUtf8()).toHex();
    return QStringLiteral("AWS4-HMAC-SHA256 Credential=%1/%2, SignedHeaders=%3, Signature=%4")
        .arg(key.accessKeyId, scope, canonicalHeaders(headers).signedNames, QString::fromLatin1(signature));
}

platforms::SiteHeaders signV4Headers(const QString& method, const QString& host, const QString& path, const QString& canonicalQuery,
                                     platforms::SiteHeaders headers, const QByteArray& body, const SigV4Key& key, const QDateTime& now)
{
    const QString amzDate = now.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    const QString payloadHash = sha256Hex(body);
    headers.prepend({QStringLiteral("Host"), host});
    headers.append({QStringLiteral("X-Amz-Date"), amzDate});
    if (platforms::headerValue(headers, u"X-Amz-Content-Sha256").isEmpty())
        headers.append({QStringLiteral("X-Amz-Content-Sha256"), payloadHash});
    if (!key.sessionToken.isEmpty())
        headers.append({QStringLiteral("X-Amz-Security-Token"), key.sessionToken});
    headers.append({QStringLiteral("Authorization"), sigV4Authorization(method, path, canonicalQuery, headers, payloadHash, key, amzDate)});
    return headers;
}

} // namespace ltt::publishers
