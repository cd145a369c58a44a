#include "core/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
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

} // namespace ltt
