#pragma once

// One day of the month grid: its number, the day's tasks as chips, a row of status dots and, on
// hover, a hint of what a tap or a double tap does. A single tap waits for the double-click
// interval, so a double tap never also counts as a tap; a press held 500 ms on a chip is a long
// press. Everything ends in a callback of the grid.

#include "tasks/planned_task.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;
class QVBoxLayout;

namespace ltt::tasks::planned {

// A press that becomes a tap (after the double-click interval), a double tap or a long press.
class TapGesture : public QObject {
    Q_OBJECT
public:
    explicit TapGesture(QObject* parent);
    std::function<void()> onTap;
    std::function<void()> onDoubleTap;
    std::function<void()> onLongPress; // none: a held press is a tap

    void press();
    void release();
    void doubleClick();
    void cancel();

private:
    QTimer m_tapDelay;
    QTimer m_longPress;
    bool m_pressed = false;
    bool m_longFired = false;
    bool m_swallowRelease = false;
};

class CalendarTaskChip : public QWidget {
    Q_OBJECT
public:
    CalendarTaskChip(PlannedTask task, bool dark, QWidget* parent = nullptr);
    const PlannedTask& task() const { return m_task; }
    TapGesture* gesture() const { return m_gesture; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {10, 18}; }
    // The title's size: 10 below a content width of 60, else 11.
    int titleSize() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PlannedTask m_task;
    bool m_dark;
    TapGesture* m_gesture;
};

class CalendarMarkerRow : public QWidget {
    Q_OBJECT
public:
    CalendarMarkerRow(QWidget* parent = nullptr);
    void setTasks(std::vector<PlannedTask> tasks, int maxDots);
    int shownDots() const;
    // "+3", empty when every task has its dot.
    QString badgeText() const;
    QRectF badgeRect() const;
    std::function<void(const std::vector<PlannedTask>&, QWidget* row)> onTap;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {40, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Item {
        QRectF rect;
        bool badge;
        QColor color;
    };
    std::vector<Item> layoutItems(int width) const;
    std::vector<PlannedTask> m_tasks;
    int m_maxDots = 1;
};

struct DayCellInputs {
    QDate date;
    std::vector<PlannedTask> tasks;
    bool isToday = false;
    bool isSelected = false;
    bool isHovered = false;
    bool isWeekend = false;
    bool isDark = false;
};

struct DayCellCallbacks {
    std::function<void(const QDate&)> onDateSelected;
    std::function<void(const QDate&, QWidget* cell)> onDayTap;
    std::function<void(const QDate&)> onDayDoubleTap;
    std::function<void(const PlannedTask&, QWidget* anchor)> onTaskTap;
    std::function<void(const PlannedTask&)> onTaskLongPress;
    std::function<void(const QDate&, bool entered)> onHover;
    std::function<void(const std::vector<PlannedTask>&, QWidget* row)> onMarkersTap;
};

class CalendarDayCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 6;

    CalendarDayCell(const DayCellCallbacks& callbacks, QWidget* parent = nullptr);
    void setInputs(DayCellInputs inputs);
    const DayCellInputs& inputs() const { return m_inputs; }
    double contentWidth() const { return width() - 2 * kInset; }
    std::vector<CalendarTaskChip*> chips() const { return m_chips; }
    CalendarMarkerRow* markerRow() const { return m_markers; }
    TapGesture* gesture() const { return m_gesture; }
    // What the hover hint shows now: empty, the icon only ("+"), or the icon and its label.
    QString hoverHintText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void rebuildChips();
    void placeChildren();

    const DayCellCallbacks& m_callbacks;
    DayCellInputs m_inputs;
    TapGesture* m_gesture;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QWidget* m_listHost;
    std::vector<CalendarTaskChip*> m_chips;
    CalendarMarkerRow* m_markers;
    QVariantAnimation* m_hint;
};

} // namespace ltt::tasks::planned
