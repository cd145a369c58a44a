#pragma once

// The navigation history: a back stack of {path, extra} that starts with "/my" and a forward
// stack, on top of the router.

#include "shell/router.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace ltt {

struct HistoryEntry {
    QString path;
    RouteExtra extra;
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

class NavigationHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 100;
    static inline const QString kStartPath = QStringLiteral("/my");

    explicit NavigationHistory(Router* router, QObject* parent = nullptr);

    // The history of the latest root view, for calls that come without a view.
    static NavigationHistory* current();

    // Clears the forward stack, records the path (a repeat of the last path replaces it; past
    // 100 entries the oldest goes) and lets the router go there.
    void navigate(const QString& path, const RouteExtra& extra = {});
    // With more than one entry: the last one moves to the forward stack and the router goes to
    // the new last entry. Otherwise nothing.
    void back();
    // With a forward entry: it returns to the back stack and the router goes to it.
    void forward();

    const std::vector<HistoryEntry>& backStack() const { return m_back; }
    const std::vector<HistoryEntry>& forwardStack() const { return m_forward; }
    bool canGoBack() const { return m_back.size() > 1; }
    bool canGoForward() const { return !m_forward.empty(); }
    Router* router() const { return m_router; }

Q_SIGNALS:
    void changed();

private:
    QPointer<Router> m_router;
    std::vector<HistoryEntry> m_back {{kStartPath, {}}};
    std::vector<HistoryEntry> m_forward;
};

// The calls pages make. The view context finds the window's history and router; without one
// the latest root view's are used. None of them reports a failure.
void navigateWithHistory(const QWidget* context, const QString& path, const RouteExtra& extra = {});
void navigateBack(const QWidget* context);
void navigateForward(const QWidget* context);
// Shows the route of a path with an extra, leaving the history as it is.
void routerGo(const QWidget* context, const QString& location, const RouteExtra& extra = {});
QString currentRoutePath(const QWidget* context = nullptr);

} // namespace ltt
