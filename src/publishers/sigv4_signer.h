#pragma once

// AWS Signature Version 4 ("AWS4-HMAC-SHA256") as the Douyin upload services check it: the
// canonical request over every header the caller sends, the scope date/region/service/aws4_request
// and the key derived from the secret, date, region and service.

#include "platforms/site_client.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ltt::publishers {

struct SigV4Key {
    QString accessKeyId;
    QString secretAccessKey;
    QString sessionToken; // sent as X-Amz-Security-Token when not empty
    QString region;
    QString service;
};

// RFC 3986 encoding of one URI component: unreserved bytes kept, every other byte as %XX.
[[nodiscard]] QString sigV4Encode(const QString& text, bool keepSlash = false);
// The query as the signature sees it: names and values encoded, sorted by name, then value.
[[nodiscard]] QString sigV4CanonicalQuery(const QList<QPair<QString, QString>>& query);
[[nodiscard]] QString sha256Hex(const QByteArray& bytes);

// The signing key of one day.
[[nodiscard]] QByteArray sigV4SigningKey(const QString& secret, const QString& date, const QString& region, const QString& service);
// The canonical request over all of `headers` (each signed), for tests of the steps.
[[nodiscard]] QString sigV4CanonicalRequest(const QString& method, const QString& path, const QString& canonicalQuery,
                                            const platforms::SiteHeaders& headers, const QString& payloadHash);
// The value of "Authorization" for a request carrying exactly `headers` ("X-Amz-Date" among them).
[[nodiscard]] QString sigV4Authorization(const QString& method, const QString& path, const QString& canonicalQuery,
                                         const platforms::SiteHeaders& headers, const QString& payloadHash, const SigV4Key& key,
                                         const QString& amzDate);

// `headers` with "Host", "X-Amz-Date", "X-Amz-Content-Sha256", "X-Amz-Security-Token" and
// "Authorization" added, signed at `now`.
[[nodiscard]] platforms::SiteHeaders signV4Headers(const QString& method, const QString& host, const QString& path,
                                                   const QString& canonicalQuery, platforms::SiteHeaders headers,
                                                   const QByteArray& body, const SigV4Key& key, const QDateTime& now);

} // namespace ltt::publishers
