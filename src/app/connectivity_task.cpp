/*
 * Logs the network's reachability once after the window's first paint, then again at each change
 * until the step is disposed. The run can be suspended while dispose is called, so the two share a
 * flag as well as the signal connection. Without a usable backend the step ends with one log line.
 */
#include "app/connectivity_task.h"

#include "app/main_window_task.h"
#include "core/logging.h"
#include "models/enum_codec.h"

#include <QNetworkInformation>

namespace ltt {

namespace {

QString reachabilityText(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online: return QStringLiteral("online");
    case QNetworkInformation::Reachability::Site: return QStringLiteral("site");
    case QNetworkInformation::Reachability::Local: return QStringLiteral("local");
    case QNetworkInformation::Reachability::Disconnected: return QStringLiteral("disconnected");
    case QNetworkInformation::Reachability::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// A window that is never painted holds the step back no longer.
constexpr std::chrono::seconds kConnectivityPaintLimit {5};

} // namespace

QCoro::Task<void> ConnectivityTask::run(StartupContext& context)
{
    co_await firstPaintOf(context.window, kConnectivityPaintLimit);
    // Dispose may have run during the wait for the paint; connecting now would leave a connection
    // that nothing drops.
    if (m_disposed)
        co_return;
    // The instance is null until a backend is loaded, so an already loaded one is used as it is.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        logInfo(QStringLiteral("【网络状态】：no reachability backend on this system"));
        co_return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    logInfo(QStringLiteral("【网络状态】：") + reachabilityText(information->reachability()));
    // The lambda captures nothing of the step, so the connection does not depend on the step's
    // lifetime.
    m_connection = QObject::connect(information, &QNetworkInformation::reachabilityChanged, information,
                                    [](QNetworkInformation::Reachability reachability) {
                                        logInfo(QStringLiteral("【网络状态】：") + reachabilityText(reachability));
                                    });
}

QCoro::Task<void> ConnectivityTask::dispose()
{
    m_disposed = true;
    // Harmless where no connection was made: disconnecting an empty handle only returns false.
    QObject::disconnect(m_connection);
    co_return;
}

} // namespace ltt
