#pragma once

// The root view of the application window: it builds the route table once, provides the
// window-wide holders to everything inside it, keeps the theme in step with the appearance
// settings and animates between the colour sets.

#include "shell/provided_holders.h"
#include "shell/router.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;

namespace ltt {

class AppearanceSettingsCubit;
class DocumentAppearanceCubit;
class KeyValueStorage;
class NavigationHistory;
class NotificationSettingsCubit;

// The kit's look for the whole process: the Fusion style, the palette of the theme and the
// slim scrollbars of plain scroll views; dialog windows kept inside their window's screen.
void applyApplicationStyle();

class RootApp : public QWidget {
    Q_OBJECT
public:
    using RouterConfig = std::function<std::vector<RouteDefinition>()>;
    // A feature that provides a window-wide holder (the hot lists' IndexBloc, created on its
    // first look-up) adds its provision once at start; every root view runs them.
    using Provision = std::function<void(HolderProvider&)>;
    static void addProvision(Provision provision);

    struct Options {
        RouterConfig routerConfig;                   // run exactly once, at construction
        std::shared_ptr<KeyValueStorage> store;      // the settings store (the data folder's when none)
        QString initialPath = QStringLiteral("/my");
        QWidget* shellHost = nullptr;                // the main window shell; an empty page when none
        bool animateTheme = true;
    };

    explicit RootApp(Options options, QWidget* parent = nullptr);
    ~RootApp() override;

    Router* router() const { return m_router; }
    NavigationHistory* history() const { return m_history; }
    HolderProvider* holders() const { return m_holders; }
    std::shared_ptr<AppearanceSettingsCubit> appearance() const;
    QStackedWidget* topOutlet() const { return m_top; }
    QWidget* shellHost() const { return m_shellHost; }
    // Puts the shell in place (the signed-in main window or a placeholder).
    void setShellHost(QWidget* shellHost);
    // How many times the route table was built (once).
    int routerBuilds() const { return m_routerBuilds; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void followAppearance();

    Options m_options;
    HolderProvider* m_holders;
    Router* m_router;
    NavigationHistory* m_history;
    QStackedWidget* m_top;
    QWidget* m_shellHost = nullptr;
    int m_routerBuilds = 0;
};

} // namespace ltt
