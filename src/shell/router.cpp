/*
 * Keeps one page on show: go() finds the route, lets the current page handle a repeated path or
 * builds a replacement, and place() puts the page into the shell or top outlet. Outlets and pages
 * may arrive in either order, because place() runs again after each change and skips what is still
 * missing. Page and outlets are held by QPointer, so one deleted elsewhere reads as null.
 */
#include "shell/router.h"

#include "core/logging.h"
#include "shell/route_extra_receiver.h"

#include <QStackedWidget>

namespace ltt {

namespace {

QPointer<Router>& currentRouter()
{
    static QPointer<Router> router;
    return router;
}

} // namespace

Router::Router(std::vector<RouteDefinition> routes, QObject* parent) : QObject(parent), m_routes(std::move(routes))
{
    currentRouter() = this;
}

Router::~Router()
{
    if (m_page)
        m_page->deleteLater();
}

Router* Router::current()
{
    return currentRouter();
}

void Router::addRoute(RouteDefinition route)
{
    for (auto& existing : m_routes) {
        if (existing.path == route.path) {
            existing = std::move(route);
            return;
        }
    }
    // Growing the vector can move its elements, so a pointer from route() must not be kept across
    // this call.
    m_routes.push_back(std::move(route));
}

const RouteDefinition* Router::route(const QString& path) const
{
    for (const auto& r : m_routes) {
        if (r.path == path)
            return &r;
    }
    return nullptr;
}

bool Router::currentIsShellRoute() const
{
    const RouteDefinition* r = route(m_path);
    return r && r->placement == RoutePlacement::shell;
}

void Router::go(const QString& path, const RouteExtra& extra)
{
    const RouteDefinition* target = route(path);
    if (!target) {
        logWarn(QStringLiteral("[Router] no route for %1").arg(path));
        return;
    }
    if (path == m_path && extra == m_extra && m_page) {
        if (auto* receiver = dynamic_cast<RouteReentryReceiver*>(m_page.data()))
            receiver->routeReentered();
        return;
    }
    if (path == m_path && m_page) {
        if (auto* receiver = dynamic_cast<RouteExtraReceiver*>(m_page.data())) {
            // Stored first, so currentExtra() already answers the new extra inside the page's
            // handler. routeChanged is not emitted here.
            m_extra = extra;
            receiver->receiveRouteExtra(extra);
            return;
        }
    }
    QWidget* old = m_page;
    m_path = path;
    m_extra = extra;
    m_page = target->build ? target->build(extra) : nullptr;
    if (m_page)
        m_page->setObjectName(QStringLiteral("routePage:") + path);
    if (old) {
        // The call may come from a handler of the old page itself, so it is hidden now and deleted
        // later from the event loop.
        old->hide();
        old->deleteLater();
    }
    place();
    Q_EMIT routeChanged(path);
}

void Router::setShellOutlet(QStackedWidget* outlet)
{
    m_shellOutlet = outlet;
    place();
}

void Router::setTopOutlet(QStackedWidget* outlet, QWidget* shellHost)
{
    m_topOutlet = outlet;
    m_shellHost = shellHost;
    place();
}

void Router::place()
{
    const bool shell = currentIsShellRoute();
    if (m_page) {
        QStackedWidget* outlet = shell ? m_shellOutlet.data() : m_topOutlet.data();
        // addWidget() reparents the page, so the parent test keeps a repeated call from adding it
        // again.
        if (outlet && m_page->parentWidget() != outlet)
            outlet->addWidget(m_page);
        if (outlet)
            outlet->setCurrentWidget(m_page);
    }
    if (m_topOutlet && m_shellHost && shell)
        m_topOutlet->setCurrentWidget(m_shellHost);
}

} // namespace ltt

#include "moc_router.cpp"
