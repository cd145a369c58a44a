#pragma once

// The creator-site HTTP layer: every request the application makes as an account on a platform's
// own web site goes through PlatformSiteClient. The sites check the header lists they receive, so
// a request carries exactly the caller's headers in the caller's order: nothing is added but the
// transport's own ("Host" when the caller names none, "Content-Length" for a body). Qt's network
// manager cannot send a request without its own User-Agent, Accept-Encoding and Accept-Language,
// hence the small HTTP/1.1 exchange of site_client.cpp.
//
// Answers come back unjudged (status, headers, body); gzip and deflate bodies are decoded.
//
// The setting CREATOR_SITES_URL sends every request to one local origin: https://H/P?Q goes to
// that origin + "/H/P?Q", the headers unchanged.

#include "models/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

namespace ltt::platforms {

inline constexpr const char* kCreatorSitesUrlSetting = "CREATOR_SITES_URL";

// Header name and value, in the order they go on the wire.
using SiteHeaders = QList<QPair<QString, QString>>;

// The first value of `name` (compared without letter case), empty when absent.
QString headerValue(const SiteHeaders& headers, QStringView name);

struct SiteResponse {
    int status = 0;
    QString reasonPhrase;
    SiteHeaders headers;
    QByteArray body; // already decoded from its content encoding

    QString header(QStringView name) const { return headerValue(headers, name); }
    // The body in the charset that Content-Type declares; "application/json" without one is
    // UTF-8, anything else without one ISO-8859-1.
    QString text() const;
    QString utf8Text() const { return QString::fromUtf8(body); }
};

// No answer: no connection, a TLS failure, a time-out, or a body that cannot be read.
class SiteTransportError : public std::runtime_error {
public:
    explicit SiteTransportError(QString message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A site answered with a status its caller does not accept.
class SiteHttpError : public std::runtime_error {
public:
    SiteHttpError(QString message, int statusCode, QString body);
    const QString& message() const { return m_message; }
    int statusCode() const { return m_statusCode; }
    const QString& body() const { return m_body; }

private:
    QString m_message;
    int m_statusCode;
    QString m_body;
};
// The name the settings panels' lookups know it by.
using PlatformRequestException = SiteHttpError;

// A site's own refusal inside an answer it gave normally, with the code and the whole answer.
class SiteRefusal : public std::runtime_error {
public:
    SiteRefusal(QString message, qint64 code, Json answer);
    const QString& message() const { return m_message; }
    qint64 code() const { return m_code; }
    const Json& answer() const { return m_answer; }

private:
    QString m_message;
    qint64 m_code;
    Json m_answer;
};

struct SiteRequestOptions {
    // Ends a request after this long without a byte in either direction: a site that never
    // answers would otherwise hold a login check or a publish run forever.
    std::chrono::milliseconds idleTimeout {60'000};
    // Ends it after this long in all, so a site that trickles bytes cannot hold a publish pass or
    // a data run (and through its busy flag the later hourly ticks). A request with a body gets
    // more by its size, see requestDeadline. The lookups ask for 20 s.
    std::chrono::milliseconds totalTimeout {120'000};
    // The slowest upload still waited for: a media file gets one second per this many bytes on
    // top of totalTimeout, so a large video is not cut off while a stalled one still ends.
    qint64 minimumUploadBytesPerSecond {32 * 1024};
    // The most an answer may hold, its head and its decoded body each; the sites answer JSON and
    // pages far below this, and a larger answer would otherwise be kept whole in memory.
    qint64 maxAnswerBytes {32 * 1024 * 1024};
};

// How long a request whose body holds `bodyBytes` may take in all.
std::chrono::milliseconds requestDeadline(const SiteRequestOptions& options, qint64 bodyBytes);

// A URI component as the sites' pages encode it (JavaScript's encodeURIComponent): letters,
// digits and -_.!~*'() kept, every other UTF-8 byte as %XX (a space as %20).
[[nodiscard]] QString encodeUriComponent(const QString& text);

// Where a request for an absolute site address goes: the address itself, or under
// CREATOR_SITES_URL when that is set.
QString creatorSiteAddress(const QString& absoluteUrl);

class PlatformSiteClient {
public:
    // `baseUrl`: the site's origin ("https://host"), no trailing slash.
    explicit PlatformSiteClient(QString baseUrl);
    const QString& baseUrl() const { return m_baseUrl; }

    // Each sends to baseUrl + path (which may carry a query).
    [[nodiscard]] QCoro::Task<SiteResponse> platformGet(QString path, SiteHeaders headers, SiteRequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<SiteResponse> platformPost(QString path, QByteArray body, SiteHeaders headers,
                                                         SiteRequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<SiteResponse> platformPut(QString path, QByteArray body, SiteHeaders headers,
                                                        SiteRequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<SiteResponse> platformPatch(QString path, QByteArray body, SiteHeaders headers,
                                                          SiteRequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<SiteResponse> platformHead(QString path, SiteHeaders headers, SiteRequestOptions options = {}) const;
    // A multipart/form-data POST of one part "image" holding the file (its last path component as
    // file name, "application/octet-stream"); the multipart type replaces any Content-Type given.
    // A file that cannot be read raises SiteTransportError before anything is sent.
    [[nodiscard]] QCoro::Task<SiteResponse> platformMultipartUpload(QString path, SiteHeaders headers, QString filePath,
                                                                    SiteRequestOptions options = {}) const;

    [[nodiscard]] QCoro::Task<SiteResponse> send(QString method, QString path, QByteArray body, SiteHeaders headers,
                                                 SiteRequestOptions options = {}) const;

private:
    QString m_baseUrl;
};

// A plain client for another origin (image and upload hosts named by a site's answers).
PlatformSiteClient siteClientFor(const QString& baseUrl);

} // namespace ltt::platforms
