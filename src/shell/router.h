#pragma once

// The router: a table of paths, each with a page factory that takes the route's extra. Shell
// pages are shown in the shell's page area, outside pages in the top-level window in place of
// the shell.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace ltt {

// "As a rule a map with text keys": a QVariantMap, or any value a route's page understands.
using RouteExtra = QVariant;

enum class RoutePlacement { shell, outside };

struct RouteDefinition {
    QString path;
    QString name;
    RoutePlacement placement = RoutePlacement::shell;
    std::function<QWidget*(const RouteExtra&)> build;
};

class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(std::vector<RouteDefinition> routes, QObject* parent = nullptr);
    ~Router() override;

    // The router of the latest root view, for calls that come without a view.
    static Router* current();

    void addRoute(RouteDefinition route);
    const RouteDefinition* route(const QString& path) const;

    // Shows the route of `path` with `extra`, replacing the page shown before. Going to the
    // shown path again rebuilds its page only when the extra differs, and hands a page that is a
    // RouteExtraReceiver the new extra instead; the same path and extra tell a page that is a
    // RouteReentryReceiver it was opened again. An unknown path is logged and changes nothing.
    void go(const QString& path, const RouteExtra& extra = {});

    QString currentPath() const { return m_path; }
    RouteExtra currentExtra() const { return m_extra; }
    QWidget* currentPage() const { return m_page; }
    bool currentIsShellRoute() const;

    // Where pages go: the shell's page area and the top-level stack (whose `shellHost` page
    // holds the shell). A shell page built before its area exists moves in when it appears.
    void setShellOutlet(QStackedWidget* outlet);
    void setTopOutlet(QStackedWidget* outlet, QWidget* shellHost);

Q_SIGNALS:
    void routeChanged(const QString& path);

private:
    void place();

    std::vector<RouteDefinition> m_routes;
    QString m_path;
    RouteExtra m_extra;
    QPointer<QWidget> m_page;
    QPointer<QStackedWidget> m_shellOutlet;
    QPointer<QStackedWidget> m_topOutlet;
    QPointer<QWidget> m_shellHost;
};

} // namespace ltt
