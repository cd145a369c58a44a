#pragma once

// The right-hand part of the planned-creation page: the calendar with its own month cache,
// grouped by day; the publish accounts new tasks may use; and the dialogs through which the user
// works on tasks (the editor for a new task, the task panel for a stored one, the long-press sheet
// and the delete confirmation). Loading goes through the planned-task store and the page's
// account holder; changes go back to the page through its callbacks.

#include "platforms/platform_entity.h"
#include "tasks/planned/month_task_cache.h"
#include "tasks/planned/planned_task_list_panel.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt::platforms {
class PlatformBloc;
}

namespace ltt::tasks {
class PlannedCreationBloc;
}

namespace ltt::tasks::planned {

class CalendarHeader;
class CalendarMonthGrid;

struct CalendarAreaInputs {
    std::vector<PlannedTask> tasks;
    virtual_humans::VirtualHumanList virtualHumans;
    bool autoOpenTaskEditor = false;
    std::optional<QDateTime> date;
    std::optional<QString> initTitle;
};

struct CalendarAreaDeps {
    std::shared_ptr<PlannedCreationBloc> store;
    platforms::PlatformBloc* accounts = nullptr; // the page's, outlives the area
    TaskActionCallbacks actions;
    TaskRequest onCreate;
    std::function<void(bool)> onFocusedMonthIsCurrentChanged;
};

class PlannedCalendarArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadLimitMs = 10'000;
    static constexpr int kRouteCheckMs = 100;
    static constexpr int kRouteWaitMs = 5'000;

    PlannedCalendarArea(CalendarAreaDeps deps, CalendarAreaInputs inputs, QWidget* parent = nullptr);
    ~PlannedCalendarArea() override;

    void setInputs(CalendarAreaInputs inputs);

    QDate focusedDay() const { return m_focused.date(); }
    QDate selectedDay() const { return m_selected.date(); }
    bool isLoadingMonth() const { return m_loadingMonth; }
    bool isLoadingAccounts() const { return m_loadingAccounts; }
    const std::vector<platforms::PlatformEntity>& publishAccounts() const { return m_accounts; }
    const std::map<QDate, std::vector<PlannedTask>>& tasksByDay() const { return m_cache.tasksByDay(); }
    CalendarHeader* header() const { return m_header; }
    CalendarMonthGrid* grid() const { return m_grid; }
    bool isFocusedMonthCurrent() const;

    void selectDay(const QDate& day);
    void changeFocusedMonth(const QDate& day);
    void goToToday();
    void openEditorIfDayEmpty(const QDate& day);
    void openTaskEditor(const QDateTime& day, const std::optional<PlannedTask>& task = std::nullopt,
                        const std::optional<QString>& initialTitle = std::nullopt);
    void showTaskPanel(const PlannedTask& task, QWidget* anchor);
    void showTaskActions(const PlannedTask& task);
    void confirmTaskDeletion(const PlannedTask& task);
    void openEditorForRouteDate(const QDateTime& date, const std::optional<QString>& initTitle);

Q_SIGNALS:
    void monthLoadSettled(const QString& monthKey);
    void accountsSettled();

private:
    void afterFirstFrame();
    void loadCalendarMonthTasks();
    void loadPublishAccounts();
    void autoOpenEditorFromRoute();
    void regroup();
    void refreshGrid();
    TaskPanelInputs panelInputs(const PlannedTask& task) const;
    QDateTime dayAt(const QDate& day) const;

    CalendarAreaDeps m_deps;
    CalendarAreaInputs m_inputs;
    QDateTime m_focused;
    QDateTime m_selected;
    MonthTaskCache m_cache;
    bool m_loadingMonth = true;
    bool m_loadingAccounts = true;
    std::vector<platforms::PlatformEntity> m_accounts;
    CalendarHeader* m_header;
    CalendarMonthGrid* m_grid;
};

// Tasks from "toutiao" and "xiaohongshu" accounts only, in their order; `anyCase` lower-cases the
// key first (the page's list does, the calendar's accounts load does not).
std::vector<platforms::PlatformEntity> plannedPublishAccounts(const Json& items, bool anyCase);

} // namespace ltt::tasks::planned
