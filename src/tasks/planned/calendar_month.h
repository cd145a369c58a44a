#pragma once

// The planned-creation calendar: the header with the month title, previous and next, "今天" and
// today's date; and the month grid of six weeks starting on Sunday, whose cells report every
// gesture through the callbacks the calendar area gives it. Tapping a cell's status dots opens
// the day tasks popup beside them.

#include "tasks/planned/calendar_day_cell.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>

class QLabel;
class QScrollArea;
class QTimer;

namespace ltt {
class AppText;
}

namespace ltt::tasks::planned {

class CalendarHeader : public QWidget {
    Q_OBJECT
public:
    CalendarHeader(QDate focusedDate, QWidget* parent = nullptr);
    std::function<void(const QDate&)> onMonthChanged;
    std::function<void()> onToday;

    void setFocusedDate(const QDate& date);
    QString titleText() const;
    QString todayText() const;
    bool isAnimating() const { return m_animating; }
    void previous();
    void next();
    void today();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void runTransition();

    QDate m_focused;
    QDate m_displayed;
    bool m_animating = false;
    QTimer* m_transition;
    ltt::AppText* m_title;
    ltt::AppText* m_today;
};

struct MonthGridCallbacks {
    std::function<void(const QDate&)> onDateSelected;
    std::function<void(const QDate&, QWidget* cell)> onDayTap;
    std::function<void(const QDate&)> onDayDoubleTap;
    std::function<void(const PlannedTask&, QWidget* anchor)> onTaskTap;
    std::function<void(const PlannedTask&)> onTaskLongPress;
};

class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    CalendarMonthGrid(MonthGridCallbacks callbacks, QWidget* parent = nullptr);

    void setInputs(const QDate& focusedDate, const QDate& selectedDate, const std::map<QDate, std::vector<PlannedTask>>& tasksByDay,
                   bool dark);
    // The cell of a day of the shown month, none for another day.
    CalendarDayCell* cellFor(const QDate& date) const;
    std::optional<QDate> hoveredDate() const { return m_hovered; }
    // Opens the day tasks popup beside `row` (as a tap on a cell's dots does).
    void openDayTasksPopup(const QDate& date, const std::vector<PlannedTask>& tasks, QWidget* row);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refreshCells();
    void layoutCells();
    void fadeIn();

    MonthGridCallbacks m_callbacks;
    DayCellCallbacks m_cellCallbacks;
    QDate m_focused;
    QDate m_selected;
    std::map<QDate, std::vector<PlannedTask>> m_tasksByDay;
    bool m_dark = false;
    std::optional<QDate> m_hovered;
    QScrollArea* m_scroll;
    QWidget* m_body;
    std::array<CalendarDayCell*, 42> m_cells {};
};

} // namespace ltt::tasks::planned
