/*
 * Sets up a fixed-size window filled edge to edge by one RootApp, which gets the application's
 * route table, the start path and the settings store.
 */
#include "account/auth_window.h"

#include "account/account_metrics.h"
#include "core/key_value_storage.h"
#include "core/service_registry.h"
#include "shell/root_app.h"
#include "shell/route_table.h"

#include <QVBoxLayout>

namespace ltt::account {

namespace {

// Null when no store is registered; asking first means get() is called only for a service that is
// there.
std::shared_ptr<KeyValueStorage> settingsStore()
{
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<KeyValueStorage>())
        return registry.get<KeyValueStorage>();
    return nullptr;
}

} // namespace

AuthWindow::AuthWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthWindow"));
    setWindowTitle(QStringLiteral("岚拓拓"));
    setFixedSize(AuthMetrics::kWindowWidth, AuthMetrics::kWindowHeight);
    applyApplicationStyle();
    RootApp::Options options;
    options.routerConfig = appRouterConfig;
    options.store = settingsStore();
    options.initialPath = QString::fromLatin1(kStartPath);
    m_root = new RootApp(options, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
}

} // namespace ltt::account

#include "moc_auth_window.cpp"
