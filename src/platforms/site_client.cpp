#include "platforms/site_client.h"

#include "core/logging.h"
#include "platforms/creator_sites.h"
#include "platforms/multipart_form.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <coroutine>
#include <memory>
#include <optional>

namespace ltt::platforms {

namespace {

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

struct TooLarge {};

// gzip, zlib or raw deflate; none when the bytes are not one of them. Stops at `limit` decoded
// bytes: a small compressed answer can inflate to gigabytes.
std::optional<QByteArray> inflateBody(const QByteArray& compressed, bool raw, qint64 limit)
{
    z_stream stream {};
    if (inflateInit2(&stream, raw ? -MAX_WBITS : MAX_WBITS + 32) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (out.size() > limit) {
            inflateEnd(&stream);
            throw TooLarge {};
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

QByteArray decodeContent(const QByteArray& body, const QString& encoding, qint64 limit)
{
    const QString name = encoding.trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String("identity") || body.isEmpty())
        return body;
    std::optional<QByteArray> decoded;
    if (name == QLatin1String("gzip") || name == QLatin1String("x-gzip"))
        decoded = inflateBody(body, false, limit);
    else if (name == QLatin1String("deflate")) {
        // Meant to be zlib-wrapped, but some servers send the raw stream.
        decoded = inflateBody(body, false, limit);
        if (!decoded)
            decoded = inflateBody(body, true, limit);
    }
    else
        throw SiteTransportError(QStringLiteral("unsupported content encoding %1").arg(name));
    if (!decoded)
        throw SiteTransportError(QStringLiteral("a %1 body that cannot be decoded").arg(name));
    return *decoded;
}

struct Target {
    QString scheme;
    QString host;
    quint16 port = 0;
    QByteArray hostHeader;
    QByteArray requestTarget; // path and query as given
};

// Bytes a request line cannot hold (spaces, controls, non-ASCII) percent-encoded; everything
// else, escapes the caller wrote included, as given.
QByteArray requestTargetBytes(const QString& pathAndQuery)
{
    static const QByteArray kept = "/?&=%:@!$'()*+,;[]~-._{}|";
    QByteArray out;
    for (const char byte : pathAndQuery.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kept.contains(byte))
            out += byte;
        else
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

Target parseTarget(const QString& address)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        throw SiteTransportError(QStringLiteral("not an address: %1").arg(redactUrl(address)));
    Target target;
    target.scheme = address.left(schemeEnd).toLower();
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype pathStart = address.indexOf(QLatin1Char('/'), authorityStart);
    const qsizetype queryStart = address.indexOf(QLatin1Char('?'), authorityStart);
    if (pathStart < 0 || (queryStart >= 0 && queryStart < pathStart))
        pathStart = queryStart;
    const QString authority = pathStart < 0 ? address.mid(authorityStart) : address.mid(authorityStart, pathStart - authorityStart);
    QString rest = pathStart < 0 ? QStringLiteral("/") : address.mid(pathStart);
    if (rest.startsWith(QLatin1Char('?')))
        rest.prepend(QLatin1Char('/'));
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        rest.truncate(fragment);

    const QUrl url(target.scheme + QStringLiteral("://") + authority + QLatin1Char('/'));
    const bool https = target.scheme == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || (!https && target.scheme != QLatin1String("http")))
        throw SiteTransportError(QStringLiteral("not an HTTP address: %1").arg(redactUrl(address)));
    target.host = url.host();
    target.port = quint16(url.port(https ? 443 : 80));
    target.hostHeader = authority.toUtf8();
    // Spaces and other bytes a request line cannot hold are encoded; what the caller encoded stays.
    target.requestTarget = requestTargetBytes(rest);
    return target;
}

// One request on its own connection. The sites answer with Content-Length, chunked bodies or
// by closing; the connection is dropped once the answer is complete.
class SiteExchange {
public:
    SiteExchange(QString method, Target target, QByteArray head, QByteArray body, SiteRequestOptions options)
        : m_method(std::move(method)), m_target(std::move(target)), m_head(std::move(head)), m_body(std::move(body)),
          m_options(options)
    {
    }

    ~SiteExchange()
    {
        if (m_socket) {
            m_socket->disconnect();
            m_socket->abort();
            m_socket->deleteLater();
        }
    }

    void start(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        m_socket = new QSslSocket;
        QObject::connect(m_socket, &QSslSocket::connected, &m_guard, [this] {
            if (m_target.scheme == QLatin1String("http"))
                writeRequest();
        });
        QObject::connect(m_socket, &QSslSocket::encrypted, &m_guard, [this] { writeRequest(); });
        QObject::connect(m_socket, &QSslSocket::bytesWritten, &m_guard, [this] { m_idle.start(); });
        QObject::connect(m_socket, &QSslSocket::readyRead, &m_guard, [this] { onRead(); });
        QObject::connect(m_socket, &QSslSocket::disconnected, &m_guard, [this] { onClosed(); });
        QObject::connect(m_socket, &QSslSocket::errorOccurred, &m_guard, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError) {
                onClosed();
                return;
            }
            fail(QStringLiteral("%1 %2: %3").arg(m_method, redactUrl(address()), m_socket->errorString()));
        });
        QObject::connect(m_socket, &QSslSocket::sslErrors, &m_guard, [this](const QList<QSslError>& errors) {
            fail(QStringLiteral("TLS refused for %1: %2").arg(redactUrl(address()), errors.value(0).errorString()));
        });

        m_idle.setSingleShot(true);
        m_idle.setInterval(m_options.idleTimeout);
        QObject::connect(&m_idle, &QTimer::timeout, &m_guard, [this] {
            fail(QStringLiteral("%1 %2: no answer for %3 s").arg(m_method, redactUrl(address())).arg(m_options.idleTimeout.count() / 1000.0));
        });
        m_idle.start();
        const std::chrono::milliseconds deadline = requestDeadline(m_options, m_body.size());
        if (deadline.count() > 0) {
            m_total.setSingleShot(true);
            QObject::connect(&m_total, &QTimer::timeout, &m_guard, [this, deadline] {
                fail(QStringLiteral("%1 %2: not answered within %3 s").arg(m_method, redactUrl(address())).arg(deadline.count() / 1000.0));
            });
            m_total.start(deadline);
        }

        if (m_target.scheme == QLatin1String("https"))
            m_socket->connectToHostEncrypted(m_target.host, m_target.port);
        else
            m_socket->connectToHost(m_target.host, m_target.port);
    }

    // The answer, or the failure raised.
    SiteResponse result()
    {
        if (m_error)
            throw SiteTransportError(*m_error);
        try {
            m_response.body = decodeContent(m_response.body, m_response.header(u"Content-Encoding"), m_options.maxAnswerBytes);
        } catch (const TooLarge&) {
            throw SiteTransportError(tooLargeMessage());
        }
        return std::move(m_response);
    }

private:
    QString address() const
    {
        return m_target.scheme + QStringLiteral("://") + QString::fromUtf8(m_target.hostHeader) + QString::fromUtf8(m_target.requestTarget);
    }

    void writeRequest()
    {
        m_idle.start();
        m_socket->write(m_head);
        if (!m_body.isEmpty())
            m_socket->write(m_body);
    }

    void onRead()
    {
        m_idle.start();
        m_buffer += m_socket->readAll();
        parse(false);
        // Whatever the framing, more than a whole answer's worth waiting unparsed means it is too
        // large (a head without end, a body past its cap).
        if (!m_done && m_buffer.size() > m_options.maxAnswerBytes + kFramingAllowance)
            fail(tooLargeMessage());
    }

    QString tooLargeMessage() const
    {
        const QString message = QStringLiteral("%1 %2: the answer is larger than %3")
                                    .arg(m_method, redactUrl(address()), sizeText(m_options.maxAnswerBytes));
        logWarn(message);
        return message;
    }

    void onClosed()
    {
        if (m_done)
            return;
        m_buffer += m_socket->readAll();
        parse(true);
        if (!m_done)
            fail(QStringLiteral("%1 %2: the connection closed before the answer was complete").arg(m_method, redactUrl(address())));
    }

    void parse(bool closed)
    {
        while (!m_headerDone) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            m_buffer.remove(0, end + 4);
            const QByteArray statusLine = lines.value(0).trimmed();
            const QList<QByteArray> parts = statusLine.split(' ');
            bool ok = false;
            const int status = parts.value(1).toInt(&ok);
            if (!statusLine.startsWith("HTTP/") || !ok) {
                fail(QStringLiteral("%1 %2: not an HTTP answer").arg(m_method, redactUrl(address())));
                return;
            }
            if (status >= 100 && status < 200)
                continue; // an interim answer ("100 Continue"); the real one follows
            m_response.status = status;
            m_response.reasonPhrase = QString::fromLatin1(statusLine.mid(statusLine.indexOf(' ', statusLine.indexOf(' ') + 1) + 1));
            if (parts.size() < 3)
                m_response.reasonPhrase.clear();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    m_response.headers.append({QString::fromLatin1(line.left(colon).trimmed()), QString::fromLatin1(line.mid(colon + 1).trimmed())});
            }
            m_headerDone = true;
            const bool noBody = m_method == QLatin1String("HEAD") || status == 204 || status == 304;
            if (noBody)
                m_length = 0;
            else if (m_response.header(u"Transfer-Encoding").contains(QLatin1String("chunked"), Qt::CaseInsensitive))
                m_chunked = true;
            else if (const QString length = m_response.header(u"Content-Length"); !length.isEmpty())
                m_length = length.toLongLong();
            if (m_length > m_options.maxAnswerBytes) {
                fail(tooLargeMessage());
                return;
            }
        }
        if (m_chunked) {
            if (std::optional<QByteArray> body = dechunk(); body) {
                if (body->size() > m_options.maxAnswerBytes) {
                    fail(tooLargeMessage());
                    return;
                }
                m_response.body = std::move(*body);
                finish();
            }
        } else if (m_length >= 0) {
            if (m_buffer.size() >= m_length) {
                m_response.body = m_buffer.left(m_length);
                finish();
            }
        } else if (closed) {
            if (m_buffer.size() > m_options.maxAnswerBytes) {
                fail(tooLargeMessage());
                return;
            }
            m_response.body = m_buffer;
            finish();
        }
    }

    // The whole chunked body once its last chunk arrived.
    std::optional<QByteArray> dechunk() const
    {
        QByteArray out;
        qsizetype at = 0;
        while (true) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return std::nullopt;
            QByteArray sizeText = m_buffer.mid(at, lineEnd - at);
            if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
                sizeText.truncate(semicolon);
            bool ok = false;
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok)
                return std::nullopt;
            at = lineEnd + 2;
            if (size == 0)
                return out;
            if (m_buffer.size() < at + size + 2)
                return std::nullopt;
            out += m_buffer.mid(at, size);
            at += size + 2;
        }
    }

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        end();
    }

    void fail(const QString& message)
    {
        if (m_done)
            return;
        m_done = true;
        m_error = message;
        end();
    }

    void end()
    {
        m_idle.stop();
        m_total.stop();
        // Not from inside the socket's own signal: the resumed coroutine destroys this exchange.
        QMetaObject::invokeMethod(
            &m_guard, [waiting = m_waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }

    // Chunk-size lines and a head beside the body's own bytes.
    static constexpr qint64 kFramingAllowance = 64 * 1024;

    QString m_method;
    Target m_target;
    QByteArray m_head;
    QByteArray m_body;
    SiteRequestOptions m_options;
    QObject m_guard;
    QTimer m_idle;
    QTimer m_total;
    QSslSocket* m_socket = nullptr;
    std::coroutine_handle<> m_waiting;
    QByteArray m_buffer;
    bool m_headerDone = false;
    bool m_chunked = false;
    qint64 m_length = -1;
    bool m_done = false;
    std::optional<QString> m_error;
    SiteResponse m_response;
};

struct ExchangeAwaiter {
    SiteExchange& exchange;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { exchange.start(waiting); }
    void await_resume() const noexcept {}
};

QByteArray requestHead(const QString& method, const Target& target, const SiteHeaders& headers, const QByteArray& body,
                       bool hasBody)
{
    QByteArray head = method.toLatin1() + ' ' + target.requestTarget + " HTTP/1.1\r\n";
    if (headerValue(headers, u"Host").isEmpty())
        head += "Host: " + target.hostHeader + "\r\n";
    for (const auto& [name, value] : headers) {
        // A line break in a value would start a header of its own.
        if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))
            || value.contains(QLatin1Char('\r')))
            throw SiteTransportError(QStringLiteral("the header %1 holds a line break").arg(name.simplified()));
        head += name.toUtf8() + ": " + value.toUtf8() + "\r\n";
    }
    if (hasBody && headerValue(headers, u"Content-Length").isEmpty())
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "\r\n";
    return head;
}

} // namespace

std::chrono::milliseconds requestDeadline(const SiteRequestOptions& options, qint64 bodyBytes)
{
    if (options.totalTimeout.count() <= 0)
        return options.totalTimeout;
    if (bodyBytes <= 0 || options.minimumUploadBytesPerSecond <= 0)
        return options.totalTimeout;
    return options.totalTimeout + std::chrono::milliseconds(bodyBytes * 1000 / options.minimumUploadBytesPerSecond);
}

QString headerValue(const SiteHeaders& headers, QStringView name)
{
    for (const auto& [key, value] : headers) {
        if (QStringView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString SiteResponse::text() const
{
    const QString type = header(u"Content-Type");
    QString charset;
    for (const QString& parameter : type.split(QLatin1Char(';')).mid(1)) {
        const QString trimmed = parameter.trimmed();
        if (trimmed.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            charset = trimmed.mid(8).trimmed();
            charset.remove(QLatin1Char('"'));
        }
    }
    if (charset.isEmpty()) {
        const QString mime = type.section(QLatin1Char(';'), 0, 0).trimmed();
        if (mime.compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(body);
        return QString::fromLatin1(body);
    }
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

SiteTransportError::SiteTransportError(QString message)
    : std::runtime_error(redactSecrets(message).toStdString()), m_message(redactSecrets(message))
{
}

SiteHttpError::SiteHttpError(QString message, int statusCode, QString body)
    : std::runtime_error(QStringLiteral("%1 (%2)").arg(message).arg(statusCode).toStdString()), m_message(std::move(message)),
      m_statusCode(statusCode), m_body(std::move(body))
{
}

SiteRefusal::SiteRefusal(QString message, qint64 code, Json answer)
    : std::runtime_error(QStringLiteral("%1 (%2)").arg(message).arg(code).toStdString()), m_message(std::move(message)),
      m_code(code), m_answer(std::move(answer))
{
}

QString encodeUriComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

QString creatorSiteAddress(const QString& absoluteUrl)
{
    const QString origin = configuredOrigin(kCreatorSitesUrlSetting);
    if (origin.isEmpty())
        return absoluteUrl;
    const qsizetype schemeEnd = absoluteUrl.indexOf(QStringLiteral("://"));
    return origin + QLatin1Char('/') + (schemeEnd < 0 ? absoluteUrl : absoluteUrl.mid(schemeEnd + 3));
}

PlatformSiteClient::PlatformSiteClient(QString baseUrl) : m_baseUrl(std::move(baseUrl))
{
}

QCoro::Task<SiteResponse> PlatformSiteClient::send(QString method, QString path, QByteArray body, SiteHeaders headers,
                                                   SiteRequestOptions options) const
{
    const QString address = m_baseUrl + path;
    // An address no site can be reached at (an upload node without host) fails here as it does
    // without the local redirection, not as a request the local sites answer.
    const Target direct = parseTarget(address);
    const QString redirected = creatorSiteAddress(address);
    const Target target = redirected == address ? direct : parseTarget(redirected);
    const bool hasBody = method != QLatin1String("GET") && method != QLatin1String("HEAD");
    SiteExchange exchange(method, target, requestHead(method, target, headers, body, hasBody), body, options);
    co_await ExchangeAwaiter {exchange};
    co_return exchange.result();
}

QCoro::Task<SiteResponse> PlatformSiteClient::platformGet(QString path, SiteHeaders headers, SiteRequestOptions options) const
{
    return send(QStringLiteral("GET"), std::move(path), {}, std::move(headers), options);
}

QCoro::Task<SiteResponse> PlatformSiteClient::platformPost(QString path, QByteArray body, SiteHeaders headers,
                                                           SiteRequestOptions options) const
{
    return send(QStringLiteral("POST"), std::move(path), std::move(body), std::move(headers), options);
}

QCoro::Task<SiteResponse> PlatformSiteClient::platformPut(QString path, QByteArray body, SiteHeaders headers,
                                                          SiteRequestOptions options) const
{
    return send(QStringLiteral("PUT"), std::move(path), std::move(body), std::move(headers), options);
}

QCoro::Task<SiteResponse> PlatformSiteClient::platformPatch(QString path, QByteArray body, SiteHeaders headers,
                                                            SiteRequestOptions options) const
{
    return send(QStringLiteral("PATCH"), std::move(path), std::move(body), std::move(headers), options);
}

QCoro::Task<SiteResponse> PlatformSiteClient::platformHead(QString path, SiteHeaders headers, SiteRequestOptions options) const
{
    return send(QStringLiteral("HEAD"), std::move(path), {}, std::move(headers), options);
}

QCoro::Task<SiteResponse> PlatformSiteClient::platformMultipartUpload(QString path, SiteHeaders headers, QString filePath,
                                                                      SiteRequestOptions options) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw SiteTransportError(QStringLiteral("cannot read the upload %1: %2").arg(QFileInfo(filePath).fileName(), file.errorString()));
    MultipartForm form("----LttFormBoundary");
    form.addFile("image", QFileInfo(filePath).fileName(), "application/octet-stream", file.readAll(), MultipartForm::PartLength::stated);

    SiteHeaders sent;
    bool typeSet = false;
    for (const auto& header : headers) {
        if (header.first.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) {
            if (!typeSet)
                sent.append({header.first, form.contentType()});
            typeSet = true;
        } else {
            sent.append(header);
        }
    }
    if (!typeSet)
        sent.append({QStringLiteral("Content-Type"), form.contentType()});
    auto sending = send(QStringLiteral("POST"), std::move(path), form.body(), std::move(sent), options);
    auto response = co_await std::move(sending);
    co_return response;
}

PlatformSiteClient siteClientFor(const QString& baseUrl)
{
    return PlatformSiteClient(baseUrl);
}

} // namespace ltt::platforms
