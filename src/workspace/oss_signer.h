#pragma once

// Signature version 1 of the object storage service: the header signature of an upload and the
// query signature of a download address. Pure functions of their inputs (the time included),
// so the exact bytes can be checked against known vectors.

#include "workspace/object_storage_credentials.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ltt::workspace {

// One request to the storage service before it is sent. Query and headers keep their order.
struct SignedRequest {
    QString url;
    QString method;
    std::vector<std::pair<QString, QString>> query;
    std::vector<std::pair<QString, QString>> headers;

    // The URL alone without parameters, else URL "?" name=value joined by "&", not re-encoded.
    QString fullUrl() const;
    // Header names compare without regard to case.
    std::optional<QString> header(const QString& name) const;
    // Replaces a header of the same name in place, else appends it.
    void setHeader(const QString& name, const QString& value);
};

class OssSigner {
public:
    // "Mon, 01 Jan 2024 00:00:00 GMT": the HTTP date of RFC 7231, always in English and UTC.
    static QString httpDate(const QDateTime& time);

    // "/" bucket "/" key (just "/" key without a bucket), then "?" and the signed
    // sub-resources of the query, sorted, when the query holds any.
    static QString canonicalResource(const QString& bucket, const QString& key,
                                     const std::vector<std::pair<QString, QString>>& query = {});

    // Method, content-md5, content-type, x-oss-date, the sorted x-oss-* headers and the
    // canonical resource, one per line, without a final line feed.
    static QString stringToSign(const SignedRequest& request, const QString& bucket, const QString& key);

    // Base64 of HMAC-SHA1 with the secret as key.
    static QString signature(const QString& secret, const QString& stringToSign);

    // Sets "x-oss-date" (from `now`), "x-oss-security-token" and "Authorization".
    static void signRequestHeaders(const StsCredentials& credentials, SignedRequest& request, const QString& bucket,
                                   const QString& key, const QDateTime& now);

    // "GET", two empty lines, expires and the resource with the security token.
    static QString urlStringToSign(const QString& bucket, const QString& key, const QString& securityToken,
                                   qint64 expires);

    // `origin` (scheme and host, e.g. "https://bucket.endpoint") "/" key "?" OSSAccessKeyId,
    // Expires, Signature (percent-encoded) and security-token ("+" written "%2B"), in this order.
    static QString signedObjectUrl(const StsCredentials& credentials, const QString& origin, const QString& bucket,
                                   const QString& key, qint64 expires);

    // The content type an upload of `key` declares, from its extension; octet-stream otherwise.
    static QString mimeTypeForKey(const QString& key);

    // The key as a URL path ("/" + key), each segment percent-encoded.
    static QString encodedObjectPath(const QString& key);
    // The key a text names, the inverse of encodedObjectPath: of a web address its path fully
    // decoded and after `prefix` (the path a storage domain serves from), any other text as it is;
    // either without leading "/", which would sign an empty first segment.
    static QString objectKeyOf(const QString& text, const QString& prefix = {});
    // The address of `key` under `base` (a storage domain, which may carry a path), the inverse of
    // objectKeyOf: `base` trimmed and without trailing "/", one "/", the key without leading "/".
    // None when `base` is blank: an address made without one would point at nothing.
    static std::optional<QString> objectAddressOf(const QString& base, const QString& key);
};

} // namespace ltt::workspace
