#pragma once

// Opening a view and closing it again, and what it left behind: active timers and running
// animations on the objects of the application and its windows, connections to the holders and
// controllers it was given, overlay entries and child widgets it put into windows that were there
// before, and windows of its own. A view that releases what it set up leaves nothing.

#include "support/spin.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace ltt::test {

namespace detail {

// QObject::receivers is protected: a pointer to it, named through a class of our own, may be
// called on any object.
struct ReceiverCount : QObject {
    static int of(const QObject* sender)
    {
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        int count = 0;
        const QMetaObject* meta = sender->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray signature = QByteArray::number(QSIGNAL_CODE) + method.methodSignature();
            count += (sender->*receivers)(signature.constData());
        }
        return count;
    }
};

inline QString describe(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        name += QLatin1Char('"') + object->objectName() + QLatin1Char('"');
    return name;
}

// Every object reachable from the application object and from the windows, the application
// object itself left out (Qt keeps its own tool-tip and double-click timers there).
inline std::vector<QObject*> reachableObjects(const std::vector<const QObject*>& extraRoots)
{
    std::set<QObject*> seen;
    std::vector<QObject*> all;
    auto add = [&](QObject* object) {
        if (seen.insert(object).second)
            all.push_back(object);
    };
    for (QObject* child : qApp->findChildren<QObject*>())
        add(child);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        add(window);
        for (QObject* child : window->findChildren<QObject*>())
            add(child);
    }
    for (const QObject* root : extraRoots) {
        add(const_cast<QObject*>(root));
        for (QObject* child : root->findChildren<QObject*>())
            add(child);
    }
    return all;
}

} // namespace detail

class ViewLifecycle {
public:
    // Takes the picture of the process before the view: `watched` are the holders and
    // controllers that outlive the view and that it may connect to or start timers on.
    explicit ViewLifecycle(std::vector<const QObject*> watched = {}) : m_watched(std::move(watched))
    {
        for (const QObject* sender : m_watched)
            m_connections.push_back(detail::ReceiverCount::of(sender));
        for (QObject* object : detail::reachableObjects(m_watched))
            m_before[object] = Held {QPointer<QObject>(object), busy(object)};
        for (QWidget* window : QApplication::topLevelWidgets()) {
            m_windows.insert(window);
            for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                m_windowChildren.insert(child);
        }
    }

    // What is left now compared with the picture, once deferred deletions have run; empty when
    // nothing is.
    QStringList leftovers() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QStringList left;
        for (std::size_t i = 0; i < m_watched.size(); ++i) {
            const int now = detail::ReceiverCount::of(m_watched[i]);
            if (now > m_connections[i])
                left << QStringLiteral("%1 connection(s) to %2").arg(now - m_connections[i]).arg(detail::describe(m_watched[i]));
        }
        for (QObject* object : detail::reachableObjects(m_watched)) {
            const int now = busy(object);
            const auto before = m_before.find(object);
            const int was = before != m_before.end() && before->second.object == object ? before->second.busy : 0;
            if (now > was)
                left << QStringLiteral("a timer or animation running on %1").arg(detail::describe(object));
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (!m_windows.contains(window)) {
                left << QStringLiteral("the window %1").arg(detail::describe(window));
                continue;
            }
            for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible() && !m_windowChildren.contains(child))
                    left << QStringLiteral("the entry %1 in %2").arg(detail::describe(child), detail::describe(window));
        }
        return left;
    }

private:
    struct Held {
        QPointer<QObject> object;
        int busy = 0;
    };
    static int busy(QObject* object)
    {
        int count = 0;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(object->thread()))
            count += int(dispatcher->registeredTimers(object).size());
        if (auto* animation = qobject_cast<QAbstractAnimation*>(object); animation && animation->state() == QAbstractAnimation::Running)
            ++count;
        return count;
    }

    std::vector<const QObject*> m_watched;
    std::vector<int> m_connections;
    std::map<QObject*, Held> m_before;
    std::set<QWidget*> m_windows;
    std::set<QWidget*> m_windowChildren;
};

struct OpenAndClose {
    // Makes the view; it is shown as it comes (a view without parent as a window of its own).
    std::function<QWidget*()> make;
    // The holders and controllers the view is given and that outlive it.
    std::vector<const QObject*> watched;
    // The view's set-up has done its work (a first load answered, a popover open); at once when unset.
    std::function<bool(QWidget*)> opened;
    // After the view is gone: late answers have arrived (a reply the view was waiting for), so
    // that what they would change is seen.
    std::function<bool()> settled;
};

// Opens the view, waits for its set-up, deletes it, waits for late answers and answers what the
// view left behind.
inline QStringList leftoversOf(const OpenAndClose& run)
{
    ViewLifecycle lifecycle(run.watched);
    QPointer<QWidget> view(run.make());
    if (!view)
        return {QStringLiteral("no view was made")};
    view->show();
    if (run.opened && !spinUntil([&] { return view && run.opened(view); }))
        return {QStringLiteral("the view's set-up did not finish")};
    delete view.data();
    if (run.settled && !spinUntil(run.settled))
        return {QStringLiteral("the late answers did not arrive")};
    return lifecycle.leftovers();
}

// Whether a view's tear-down released what its set-up made: the objects it created (controllers,
// sessions) and the listeners it registered on them. Objects are watched through QPointer, so the
// check waits for deferred deletions too.
class ViewLifecycleWatch {
public:
    // `listeners`, when given, counts who still listens to the object's signals.
    void watch(QObject* object, QString what, std::function<int()> listeners = {})
    {
        m_watched.push_back({QPointer<QObject>(object), std::move(what), std::move(listeners)});
    }

    // Waits until every watched object is gone; answers what is left after `timeoutMs`.
    QStringList leftOver(int timeoutMs = 10'000) const
    {
        spinUntil([this] { return aliveNow().isEmpty(); }, timeoutMs);
        return aliveNow();
    }

    // What is still alive, and with how many listeners.
    QStringList aliveNow() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList alive;
        for (const Watched& watched : m_watched) {
            if (!watched.object)
                continue;
            const int listeners = watched.listeners ? watched.listeners() : 0;
            alive << watched.what + QStringLiteral(" (%1 listeners)").arg(listeners);
        }
        return alive;
    }

private:
    struct Watched {
        QPointer<QObject> object;
        QString what;
        std::function<int()> listeners;
    };
    std::vector<Watched> m_watched;
};

} // namespace ltt::test
