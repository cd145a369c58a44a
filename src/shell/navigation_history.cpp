/*
 * Keeps the visited routes in two stacks and sends the router to the chosen one; the last entry of
 * the back stack is the page being shown. The free functions look for a history or router from the
 * widget they are given and fall back to the latest one.
 */
#include "shell/navigation_history.h"

#include "shell/provided_holders.h"

namespace ltt {

namespace {

QPointer<NavigationHistory>& currentHistory()
{
    // The QPointer turns null when that history is destroyed; an earlier history does not take its
    // place.
    static QPointer<NavigationHistory> history;
    return history;
}

NavigationHistory* historyFor(const QWidget* context)
{
    if (context) {
        if (auto history = findHolder<NavigationHistory>(context))
            return history.get();
    }
    return currentHistory();
}

Router* routerFor(const QWidget* context)
{
    if (context) {
        if (auto router = findHolder<Router>(context))
            return router.get();
    }
    return Router::current();
}

} // namespace

NavigationHistory::NavigationHistory(Router* router, QObject* parent) : QObject(parent), m_router(router)
{
    currentHistory() = this;
}

NavigationHistory* NavigationHistory::current()
{
    return currentHistory();
}

void NavigationHistory::navigate(const QString& path, const RouteExtra& extra)
{
    m_forward.clear();
    // Only paths are compared. With /my and /a on the stack, going to /a with another extra leaves
    // two entries, the last with the new extra.
    if (!m_back.empty() && m_back.back().path == path)
        m_back.back() = {path, extra};
    else
        m_back.push_back({path, extra});
    // The entry dropped first is the start path, so a long history may no longer lead back to it.
    while (int(m_back.size()) > kMaxEntries)
        m_back.erase(m_back.begin());
    Q_EMIT changed();
    if (m_router)
        m_router->go(path, extra);
}

void NavigationHistory::back()
{
    if (m_back.size() <= 1)
        return;
    // From /my, /a the back stack becomes /my, the forward stack gains /a, and the router goes to
    // /my.
    m_forward.push_back(m_back.back());
    m_back.pop_back();
    Q_EMIT changed();
    if (m_router)
        m_router->go(m_back.back().path, m_back.back().extra);
}

void NavigationHistory::forward()
{
    if (m_forward.empty())
        return;
    // Copied, because a reference into the stack would dangle after the pop.
    HistoryEntry entry = m_forward.back();
    m_forward.pop_back();
    m_back.push_back(entry);
    Q_EMIT changed();
    if (m_router)
        m_router->go(entry.path, entry.extra);
}

void navigateWithHistory(const QWidget* context, const QString& path, const RouteExtra& extra)
{
    if (NavigationHistory* history = historyFor(context))
        history->navigate(path, extra);
    else if (Router* router = routerFor(context))
        router->go(path, extra);
}

void navigateBack(const QWidget* context)
{
    if (NavigationHistory* history = historyFor(context))
        history->back();
}

void navigateForward(const QWidget* context)
{
    if (NavigationHistory* history = historyFor(context))
        history->forward();
}

void routerGo(const QWidget* context, const QString& location, const RouteExtra& extra)
{
    if (Router* router = routerFor(context))
        router->go(location, extra);
}

QString currentRoutePath(const QWidget* context)
{
    Router* router = routerFor(context);
    return router ? router->currentPath() : QString();
}

} // namespace ltt

#include "moc_navigation_history.cpp"
