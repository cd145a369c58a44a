/*
 * Stacks widgets above a window's content, with one Overlay per window, found again by its object
 * name. insert() reparents, sizes and shows an entry and records it in the list the other methods
 * walk. An event filter on the window then refits full-window entries on resize and restores the
 * stacking after a child is added.
 */
#include "kit/overlay.h"

#include <QApplication>
#include <QEvent>

namespace ltt {

namespace {

// The QPointer goes null when its window is destroyed, so forContext() then moves on to the active
// window.
QPointer<QWidget>& defaultWindowRef()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

Overlay::Overlay(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("lttOverlay"));
    window->installEventFilter(this);
}

Overlay* Overlay::of(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    // Direct children only: a dialog parented to this window can have an overlay of the same name,
    // which a recursive search could return.
    if (auto* existing = window->findChild<Overlay*>(QStringLiteral("lttOverlay"), Qt::FindDirectChildrenOnly))
        return existing;
    return new Overlay(window);
}

Overlay* Overlay::forContext(const QWidget* context)
{
    if (context)
        return of(const_cast<QWidget*>(context));
    if (QWidget* window = defaultWindowRef())
        return of(window);
    if (QWidget* active = QApplication::activeWindow())
        return of(active);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !(top->windowFlags() & (Qt::ToolTip | Qt::Popup)))
            return of(top);
    }
    return nullptr;
}

void Overlay::setDefaultWindow(QWidget* window)
{
    defaultWindowRef() = window;
}

QWidget* Overlay::defaultWindow()
{
    return defaultWindowRef();
}

void Overlay::insert(QWidget* entry, bool fullWindow, OverlayLevel level)
{
    if (entry->parentWidget() != m_window)
        entry->setParent(m_window);
    if (fullWindow)
        entry->setGeometry(m_window->rect());
    m_entries.push_back({entry, fullWindow, level});
    // The QPointer is already null when destroyed() arrives, so the null test is what finds the
    // record.
    connect(entry, &QObject::destroyed, this, [this, entry] {
        std::erase_if(m_entries, [entry](const Entry& e) { return e.widget.isNull() || e.widget == entry; });
    });
    entry->show();
    if (level == OverlayLevel::top) {
        entry->raise();
        return;
    }
    // With A ordered and T on top, inserting B raises A, B, then T, which leaves B just below T.
    raiseEntries();
}

// Only drops the record: the widget keeps its parent and its visibility.
void Overlay::remove(QWidget* entry)
{
    std::erase_if(m_entries, [entry](const Entry& e) { return e.widget.isNull() || e.widget == entry; });
}

bool Overlay::contains(const QWidget* entry) const
{
    for (const Entry& e : m_entries) {
        if (e.widget == entry)
            return true;
    }
    return false;
}

std::vector<QWidget*> Overlay::entries() const
{
    std::vector<QWidget*> out;
    for (const Entry& e : m_entries) {
        if (e.widget)
            out.push_back(e.widget);
    }
    return out;
}

void Overlay::raiseEntries()
{
    for (const OverlayLevel level : {OverlayLevel::ordered, OverlayLevel::top}) {
        for (const Entry& e : m_entries) {
            if (e.widget && e.level == level)
                e.widget->raise();
        }
    }
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        for (const Entry& e : m_entries) {
            if (e.widget && e.fullWindow)
                e.widget->setGeometry(m_window->rect());
        }
        Q_EMIT metricsChanged();
        break;
    case QEvent::Move:
        Q_EMIT metricsChanged();
        break;
    // Queued because the event arrives while the child is still being constructed or reparented;
    // the raise runs after that.
    case QEvent::ChildAdded:
        // Content added after an entry would cover it.
        if (!m_entries.empty())
            QMetaObject::invokeMethod(this, &Overlay::raiseEntries, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}

} // namespace ltt

#include "moc_overlay.cpp"
