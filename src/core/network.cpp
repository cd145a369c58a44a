#include "core/network.h"

#include "core/logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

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

QString safeErrorText(const QNetworkReply& reply)
{
    QString text = reply.errorString();
    const QString full = reply.url().toString();
    if (!full.isEmpty())
        text.replace(full, redactUrl(reply.url()));
    return redactSecrets(text);
}

} // namespace ltt
