#include "core/network.h"

#include "core/logging.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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

} // namespace ltt
