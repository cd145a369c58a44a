#include "core/network.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace ltt {

QNetworkAccessManager& networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects of the back end stay on the same host and scheme; never follow a downgrade.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *manager;
}

QString safeErrorText(const QNetworkReply& reply)
{
    QString text = reply.errorString();
    const QString full = reply.url().toString();
    if (!full.isEmpty())
        text.replace(full, redactUrl(reply.url()));
    return redactSecrets(text);
}

} // namespace ltt
