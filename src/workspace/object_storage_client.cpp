/*
 * Uploads objects and makes signed download addresses for one bucket, using temporary credentials
 * held in memory. Both operations first obtain valid credentials, then let the signer compute the
 * signature, and an upload goes on to send the request and judge the answer. The coroutines hold a
 * shared pointer to their own client across suspensions, so the client must be owned by a shared
 * pointer before they are called. Failures of the credential getter are passed on unchanged.
 */
#include "workspace/object_storage_client.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <qcoro/qcoronetworkreply.h>

namespace ltt::workspace {

namespace {

QString originOverrideSetting()
{
    try {
        QString origin = AppConfig::instance().value(kObjectStorageUrlSetting, QString()).trimmed();
        while (origin.endsWith(QLatin1Char('/')))
            origin.chop(1);
        return origin;
    } catch (const ConfigNotLoaded&) {
        // With no configuration loaded the override is empty, and requests go to the bucket's own
        // host.
        return {};
    }
}

// The storage service explains a refusal in an XML body: <Code>SignatureDoesNotMatch</Code>.
QString refusalCode(const QByteArray& body)
{
    // Takes the first such element. A body without one gives an empty text, and the error then
    // shows the status alone.
    static const QRegularExpression code(QStringLiteral("<Code>([^<]*)</Code>"));
    const auto match = code.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString ObjectStorageConfig::origin() const
{
    if (!originOverride.isEmpty())
        return originOverride;
    return QStringLiteral("https://") + bucketHost();
}

Result<ObjectStorageConfig> ObjectStorageConfig::fromUserConfigs(const Json& configs)
{
    const auto bucket = jsonOptString(configs, "aliyun_bucket");
    const auto endpoint = jsonOptString(configs, "aliyun_endpoint");
    // An empty text is refused like a missing one, because either would produce a broken host
    // name.
    if (!bucket || bucket->isEmpty() || !endpoint || endpoint->isEmpty())
        return ApiError(ErrorCode::Internal, QStringLiteral("the storage configuration lacks aliyun_bucket or aliyun_endpoint"));
    ObjectStorageConfig config;
    config.bucket = *bucket;
    config.endpoint = *endpoint;
    config.originOverride = originOverrideSetting();
    return config;
}

ObjectStorageClient::ObjectStorageClient(ObjectStorageConfig config, CredentialGetter getCredentials, Clock clock)
    : m_config(std::move(config)), m_getCredentials(std::move(getCredentials)), m_clock(std::move(clock))
{
}

QDateTime ObjectStorageClient::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QCoro::Task<Result<StsCredentials>> ObjectStorageClient::getValidCredentials()
{
    // Keeps the client alive while the getter runs, even if the caller lets go of it meanwhile.
    auto self = shared_from_this();
    // With an expiration of 12:00:00 and the margin of 60 seconds, the cached set serves up to and
    // including 11:59:00; after that the getter is asked.
    if (m_credentials && !m_credentials->isExpired(now(), kCredentialMarginSeconds)) {
        // A named copy: QCoro 0.8 moves from an lvalue that co_return converts to the result type.
        StsCredentials cached = *m_credentials;
        co_return cached;
    }
    Result<StsCredentials> fresh = co_await m_getCredentials();
    // A failed fetch is not stored, so the next call asks the getter again.
    if (fresh.ok())
        m_credentials = fresh.value();
    co_return fresh;
}

SignedRequest ObjectStorageClient::putRequest(const QString& key, qint64 size) const
{
    SignedRequest request;
    request.url = m_config.origin() + OssSigner::encodedObjectPath(key);
    request.method = QStringLiteral("PUT");
    // The names are in lower case because putObject compares them exactly when it copies them. The
    // content type and the x-oss- headers enter the signature; the length does not.
    request.headers = {{QStringLiteral("content-type"), OssSigner::mimeTypeForKey(key)},
                       {QStringLiteral("content-length"), QString::number(size)},
                       {QStringLiteral("x-oss-forbid-overwrite"), QStringLiteral("false")},
                       {QStringLiteral("x-oss-object-acl"), QStringLiteral("default")},
                       {QStringLiteral("x-oss-storage-class"), QStringLiteral("Standard")}};
    return request;
}

QCoro::Task<Result<QUrl>> ObjectStorageClient::putObject(QByteArray bytes, QString key, TransferProgress onSend,
                                                         TransferProgress onReceive)
{
    auto self = shared_from_this();
    const Result<StsCredentials> credentials = co_await getValidCredentials();
    if (!credentials.ok())
        co_return credentials.error();

    SignedRequest signedRequest = putRequest(key, bytes.size());
    // The time is read after the wait for credentials, so a slow fetch does not age the signed
    // date.
    OssSigner::signRequestHeaders(credentials.value(), signedRequest, m_config.bucket, key, now());

    const QUrl url(signedRequest.url);
    QNetworkRequest request(url);
    // The signature covers values in this list, so they must be sent as signed. Type and length go
    // through Qt's known headers, the rest as raw ones.
    for (const auto& [name, value] : signedRequest.headers) {
        if (name == QLatin1String("content-type"))
            request.setHeader(QNetworkRequest::ContentTypeHeader, value);
        else if (name == QLatin1String("content-length"))
            request.setHeader(QNetworkRequest::ContentLengthHeader, value.toLongLong());
        else
            request.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    request.setTransferTimeout(kTransferTimeoutMs);
    keepOnOrigin(request);

    QNetworkReply* reply = networkManager().put(request, bytes);
    // Frees the reply on every way out. Deletion is deferred because this coroutine may resume
    // from inside one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> hold(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // The reply is also the context object, so the connection ends with it.
    if (onSend)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [onSend](qint64 done, qint64 total) { onSend(done, total); });
    if (onReceive)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [onReceive](qint64 done, qint64 total) { onReceive(done, total); });
    co_await reply;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A refused redirect keeps the redirect's own status.
    if (!status.isValid() || reply->error() == QNetworkReply::InsecureRedirectError)
        co_return ApiError(ErrorCode::TransportFailure, safeErrorText(*reply));
    const int code = status.toInt();
    // The status decides, not the reply's error value. A 403 whose body names a code reads "HTTP
    // 403 SignatureDoesNotMatch".
    if (code < 200 || code > 299) {
        const QString reason = refusalCode(reply->readAll());
        co_return ApiError(ErrorCode::Internal,
                           QStringLiteral("HTTP %1%2").arg(code).arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason));
    }
    co_return url;
}

QCoro::Task<Result<QString>> ObjectStorageClient::signObjectUrl(QString key, qint64 expirySeconds)
{
    auto self = shared_from_this();
    const Result<StsCredentials> credentials = co_await getValidCredentials();
    if (!credentials.ok())
        co_return credentials.error();
    // An absolute time in seconds: at 1,700,000,000 with 600 to run, the address carries
    // 1,700,000,600. The signing itself sends no request.
    const qint64 expires = now().toSecsSinceEpoch() + expirySeconds;
    co_return OssSigner::signedObjectUrl(credentials.value(), m_config.origin(), m_config.bucket, key, expires);
}

} // namespace ltt::workspace
