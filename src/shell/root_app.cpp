/*
 * Sets the process-wide look and builds the root view that ties routing, shared holders and theme
 * together. The constructor works in a fixed order: settings store, router and history, holders,
 * registered provisions, page stack with the shell, theme, and last the first navigation. Later
 * steps look up what earlier ones made. Afterwards the view reacts to appearance changes, to a
 * replaced shell and to being shown, when its window becomes the default for overlays.
 */
#include "shell/root_app.h"

#include "core/key_value_storage.h"
#include "kit/overlay.h"
#include "kit/screen_bounds.h"
#include "kit/theme.h"
#include "shell/appearance_settings.h"
#include "shell/document_appearance.h"
#include "shell/navigation_history.h"
#include "shell/notification_settings.h"
#include "shell/scroll_bar_style.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ltt {

namespace {

std::vector<RootApp::Provision>& provisions()
{
    // A static inside the function is created on first use, so a provision can be added even
    // during static initialisation.
    static std::vector<RootApp::Provision> list;
    return list;
}

template <typename T>
std::shared_ptr<T> unowned(T* object)
{
    // The empty deleter leaves ownership with the Qt parent. Holding such a pointer does not keep
    // the object alive after the root view is gone.
    return std::shared_ptr<T>(object, [](T*) {});
}

// The scroll bars' handle, plain and under the pointer, in the theme's colours.
void applyScrollBarColors(ScrollBarStyle& style, const AppColors& c)
{
    style.setHandleColors(withAlpha(c.text, c.brightness == Brightness::dark ? 0.30 : 0.24),
                          withAlpha(c.text, c.brightness == Brightness::dark ? 0.45 : 0.38));
}

} // namespace

void applyApplicationStyle()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    static QPointer<ScrollBarStyle> style; // owned by the application
    static bool styled = false;
    // The flag, not the style pointer, guards this block: it runs once per process even if the
    // style is replaced and the pointer turns null.
    if (!styled) {
        styled = true;
        style = new ScrollBarStyle;
        QApplication::setStyle(style);
        QApplication::setFont(uiFont(14));
        keepDialogsOnScreen();
        QObject::connect(&ThemeController::instance(), &ThemeController::changed, app, [] {
            // Plain scroll views follow at the ends of a transition, as the palette does.
            static Brightness last = Brightness::light;
            // Handles change when the brightness flips or when the colours equal a complete light
            // or dark set; blended colours in between are skipped.
            const Brightness now = appColors().brightness;
            if (style && (now != last || appColors() == (now == Brightness::dark ? darkAppColors() : lightAppColors()))) {
                last = now;
                applyScrollBarColors(*style, appColors());
            }
        });
    }
    if (style)
        applyScrollBarColors(*style, appColors());
}

void RootApp::addProvision(Provision provision)
{
    provisions().push_back(std::move(provision));
}

RootApp::RootApp(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_holders(HolderProvider::on(this))
{
    setObjectName(QStringLiteral("rootApp"));
    if (!m_options.store)
        m_options.store = std::make_shared<KeyValueStorage>();

    // The route table is built once and kept for the root view's whole life.
    std::vector<RouteDefinition> routes;
    // Without a config the router gets an empty table and the build count stays 0.
    if (m_options.routerConfig) {
        routes = m_options.routerConfig();
        ++m_routerBuilds;
    }
    m_router = new Router(std::move(routes), this);
    m_history = new NavigationHistory(m_router, this);

    m_holders->provide(unowned(m_router));
    m_holders->provide(unowned(m_history));
    m_holders->provide(std::make_shared<AppearanceSettingsCubit>(m_options.store));
    m_holders->provide(std::make_shared<NotificationSettingsCubit>(m_options.store));
    m_holders->provide(std::make_shared<DocumentAppearanceCubit>());
    // Run after the built-in holders, so a provision can look those up, or replace one by
    // providing the same type. Provisions added later do not reach this view.
    for (const auto& provision : provisions())
        provision(*m_holders);

    m_top = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_top);
    // Needs the router and the stack, and comes before the first navigation so that the router has
    // its outlet by then.
    setShellHost(m_options.shellHost ? m_options.shellHost : new QWidget());

    followAppearance();
    // A path the table does not know is skipped, which leaves the shell showing.
    if (!m_options.initialPath.isEmpty() && m_router->route(m_options.initialPath))
        m_router->go(m_options.initialPath);
}

RootApp::~RootApp()
{
    // Another window may have become the default since; its setting is left alone.
    if (Overlay::defaultWindow() == window())
        Overlay::setDefaultWindow(nullptr);
}

void RootApp::showEvent(QShowEvent*)
{
    // Toasts and dialogs without a view context go to this window.
    Overlay::setDefaultWindow(window());
}

std::shared_ptr<AppearanceSettingsCubit> RootApp::appearance() const
{
    return m_holders->get<AppearanceSettingsCubit>();
}

void RootApp::setShellHost(QWidget* shellHost)
{
    // Setting the current shell again must stop here, or it would be removed and deleted below.
    if (m_shellHost == shellHost)
        return;
    if (m_shellHost) {
        m_top->removeWidget(m_shellHost);
        // Deletion waits for the event loop, so a shell that causes its own replacement is still
        // there while its handler finishes.
        m_shellHost->deleteLater();
    }
    m_shellHost = shellHost;
    m_top->insertWidget(0, m_shellHost);
    m_router->setTopOutlet(m_top, m_shellHost);
    // The new shell comes to the front only when a shell route is current or nothing has been
    // navigated to yet; a page outside the shell stays visible.
    if (m_router->currentIsShellRoute() || m_router->currentPath().isEmpty())
        m_top->setCurrentWidget(m_shellHost);
}

void RootApp::followAppearance()
{
    auto appearance = this->appearance();
    // The first brightness is set without animation, so the window opens in its final colours;
    // later changes follow the animateTheme option.
    ThemeController::instance().setBrightness(appearance->effectiveBrightness(), false);
    appearance->subscribe(this, [this](const AppearanceSettingsState&) {
        ThemeController::instance().setBrightness(this->appearance()->effectiveBrightness(), m_options.animateTheme);
    });
}

} // namespace ltt

#include "moc_root_app.cpp"
