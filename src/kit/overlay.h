#pragma once

// The window's overlay: popovers, menus, toasts and panels are children of the top-level
// widget, kept above its content; full-window entries follow the window's size.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace ltt {

// How an entry stacks among the others: in the order they open, or above all of them whatever opens
// after it (the toasts, so that a message is never dimmed by a dialog's barrier).
enum class OverlayLevel { ordered, top };

class Overlay : public QObject {
    Q_OBJECT
public:
    // The overlay of the window that holds `widget` (made on first use).
    static Overlay* of(QWidget* widget);
    // The overlay for a call without a view: the default window's, else the active window's,
    // else the first visible top-level's; none when no window is shown.
    static Overlay* forContext(const QWidget* context);
    static void setDefaultWindow(QWidget* window);
    static QWidget* defaultWindow();

    QWidget* window() const { return m_window; }

    // Puts `entry` above everything in the window (reparenting it there) and shows it; an ordered
    // entry stays under the entries of the top level.
    void insert(QWidget* entry, bool fullWindow = false, OverlayLevel level = OverlayLevel::ordered);
    void remove(QWidget* entry);
    bool contains(const QWidget* entry) const;
    std::vector<QWidget*> entries() const;
    // Keeps the entries above content added later.
    void raiseEntries();

Q_SIGNALS:
    // The window's size or position changed.
    void metricsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Overlay(QWidget* window);

    struct Entry {
        QPointer<QWidget> widget;
        bool fullWindow = false;
        OverlayLevel level = OverlayLevel::ordered;
    };
    QWidget* m_window;
    std::vector<Entry> m_entries;
};

} // namespace ltt
