#include "core/network.h"

#include "core/logging.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ltt {

QNetworkAccessManager& networkManager()
{
    // Never destroyed: a manager that dies aborts its replies, and an awaited reply's abort
    // would resume its coroutine in the middle of the application's tear-down.
    static QNetworkAccessManager* manager = [] {
        auto* created = new QNetworkAccessManager;
        created->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return created;
    }();
    return *manager;
}

bool isLoopbackUrl(const QUrl& url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void keepOnOrigin(QNetworkRequest& request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

QString safeErrorText(const QNetworkReply& reply)
{
    // Qt says only "Insecure redirect", for a refused change of origin as for a step down to http.
    if (reply.error() == QNetworkReply::InsecureRedirectError)
        return QStringLiteral("the server redirected the request to another origin or from https to http; it was not followed, so that what the request carries stays with %1")
            .arg(reply.url().adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString());
    QString text = reply.errorString();
    const QString full = reply.url().toString();
    if (!full.isEmpty())
        text.replace(full, redactUrl(reply.url()));
    return redactSecrets(text);
}

QString httpStatusText(int status, const QString& reasonPhrase)
{
    const QString reason = reasonPhrase.trimmed();
    QString text = QStringLiteral("HTTP ") + QString::number(status);
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason.left(64);
    return text;
}

QString httpStatusText(const QNetworkReply& reply)
{
    return httpStatusText(reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                          reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
}

QString unreadableAnswerMessage(const QString& statusText)
{
    return QStringLiteral("服务器返回了无法识别的内容 (") + statusText + QLatin1Char(')');
}

QString answerExcerpt(const QByteArray& body, qsizetype maxBytes)
{
    if (body.size() <= maxBytes)
        return redactSecrets(QString::fromUtf8(body));
    qsizetype end = maxBytes;
    // Back to the first byte of a UTF-8 sequence, so no character is cut in two.
    while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80)
        --end;
    return redactSecrets(QString::fromUtf8(body.left(end))) + QStringLiteral("…(%1 bytes)").arg(body.size());
}

std::shared_ptr<const ReplyCut> boundReply(QNetworkReply& reply, std::chrono::milliseconds deadline, qint64 maxBytes,
                                           const QObject* owner)
{
    auto cut = std::make_shared<ReplyCut>(ReplyCut::none);
    QNetworkReply* const raw = &reply;
    const auto cutWith = [raw, cut](ReplyCut why) {
        if (*cut != ReplyCut::none)
            return;
        *cut = why;
        raw->abort();
    };
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [cutWith, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            cutWith(ReplyCut::tooLarge);
    });
    // The head may announce the size long before the body brings it.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, cutWith, maxBytes] {
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes)
            cutWith(ReplyCut::tooLarge);
    });
    // A child of the reply: it goes with it, never outliving the request.
    auto* timer = new QTimer(raw);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, raw, [cutWith] { cutWith(ReplyCut::late); });
    timer->start(deadline);
    QObject::connect(raw, &QNetworkReply::finished, timer, &QTimer::stop);
    if (owner)
        QObject::connect(owner, &QObject::destroyed, raw, [cutWith] { cutWith(ReplyCut::ownerGone); });
    return cut;
}

} // namespace ltt
