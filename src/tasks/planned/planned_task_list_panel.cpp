/*
 * Builds the left column of the planned-task page and turns taps on it into a new filter or an
 * opened task panel. New inputs, a new filter or a folded option list all end in rebuild(), which
 * derives counts and day groups afresh and compares a text key of the content with the last one;
 * widgets are replaced only when the key differs. The constructor must set the column layout
 * before the first rebuild(), because both halves cast layout() and insert into it. Taps find
 * their task by id in the stored inputs, so a row that was kept still opens current data.
 */
#include "tasks/planned/planned_task_list_panel.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/layout_items.h"
#include "kit/pressable_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tasks/planned/planned_task_display.h"
#include "tasks/planned/planned_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::tasks::planned {

namespace {

// A row that answers a tap and paints a rounded fill and border.
class TapRow : public PressableWidget {
public:
    TapRow(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    bool enabledForTap = true;
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // A real press, through onTap(), and a call from tapTask() both come through here, so
    // enabledForTap holds for either. An empty callback is allowed and does nothing.
    void tap()
    {
        if (enabledForTap && m_onTap)
            m_onTap();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A fully transparent border, the default, gives no pen at all, so such a row shows only
        // its fill.
        p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(fill);
        // A pen 1 wide straddles its path, so the half-pixel inset keeps the stroke inside the
        // widget: a row 256 wide has its path from 0.5 to 255.5 and the stroke covers 0 to 256.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    void onTap() override { tap(); }

private:
    std::function<void()> m_onTap;
};

// Shows the widgets of a refilled list at once: left to the layout they would show only on the
// next turn, after a layout pass that finds the list empty and scrolls it back to the top.
void showTaskRows(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers have neither widget nor layout and are passed over. The head line of a day group
        // is a nested layout, so its bar, label and pill are reached by the recursion.
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            widget->show();
        else if (QLayout* inner = item->layout())
            showTaskRows(inner);
    }
}


} // namespace

PlannedTaskListPanel::PlannedTaskListPanel(TaskActionCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("plannedTaskListPanel"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // With the default inputs this builds an overview of zero tasks and the empty list, so
    // m_overview, m_list and m_scroll exist from here on.
    rebuild();
}

void PlannedTaskListPanel::setInputs(TaskListPanelInputs inputs)
{
    // Must be read before the move below replaces m_inputs. The stored flag starts as true, so
    // first inputs for another month also count as leaving the current one. Going back to the
    // current month leaves m_filter as it is.
    const bool leftCurrentMonth = m_inputs.focusedMonthIsCurrent && !inputs.focusedMonthIsCurrent;
    const bool first = !m_overview;
    m_inputs = std::move(inputs);
    if (leftCurrentMonth || (first && !m_inputs.focusedMonthIsCurrent))
        m_filter = filterForMonth(m_filter, m_inputs.focusedMonthIsCurrent);
    rebuild();
}

// Ignores a filter that the focused month does not allow, leaving both the filter and the open
// option list untouched. An accepted one also folds the option list, so choosing the filter
// already in use still closes it.
void PlannedTaskListPanel::setFilter(TaskListFilter filter)
{
    if (!isFilterEnabled(filter))
        return;
    m_filter = filter;
    m_expanded = false;
    rebuild();
}

void PlannedTaskListPanel::setFilterListExpanded(bool expanded)
{
    m_expanded = expanded;
    rebuild();
}

bool PlannedTaskListPanel::isFilterEnabled(TaskListFilter filter) const
{
    return isTaskListFilterEnabled(filter, m_inputs.focusedMonthIsCurrent);
}

QStringList PlannedTaskListPanel::shownTexts() const
{
    return m_shown;
}

// Runs the row's own callback as a press would. An id without a row, for example because the
// filter leaves the task out, does nothing. The cast holds because rebuildList() puts only TapRow
// objects into m_rows.
void PlannedTaskListPanel::tapTask(const QString& taskId)
{
    if (const auto it = m_rows.find(taskId); it != m_rows.end())
        static_cast<TapRow*>(it->second)->tap();
}

// The overview goes first: it takes place 0 in the column, and the list, on its first build, place
// 1.
void PlannedTaskListPanel::rebuild()
{
    rebuildOverview();
    rebuildList();
}

void PlannedTaskListPanel::rebuildOverview()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    const QColor primary = appColors().primary;
    const QDateTime now = QDateTime::currentDateTime();
    const TaskOverviewCounts counts = taskOverviewCounts(m_inputs.tasks, now);
    // Holds the four counts, the filter, the fold state, the month flag and two theme colours.
    // With 12 tasks, 3 today, 5 upcoming and 4 completed the key starts "12,3,5,4,". Anything new
    // shown in this part must be added here, or the old widgets stay on screen when only that
    // changes.
    const QString key = QStringList {QString::number(counts.total), QString::number(counts.today), QString::number(counts.upcoming),
                                     QString::number(counts.completed), taskListFilterLabel(m_filter), QString::number(int(m_expanded)),
                                     QString::number(int(m_inputs.focusedMonthIsCurrent)), primary.name(QColor::HexArgb),
                                     appColors().card.name(QColor::HexArgb)}
                            .join(QLatin1Char(','));
    if (m_overview && key == m_overviewKey)
        return;
    m_overviewKey = key;
    // A tap on one of its rows may be what rebuilds it: the old part goes once the event has returned.
    if (m_overview) {
        // Taken out of the layout and hidden at once, so that the old part neither takes up room
        // nor shows beside its replacement while it waits for deletion.
        column->removeWidget(m_overview);
        m_overview->hide();
        m_overview->deleteLater();
    }
    m_overview = new QWidget(this);
    m_overview->setObjectName(QStringLiteral("planOverview"));
    // The id selector limits background and border to this widget; a bare rule would be inherited
    // by the child widgets too.
    m_overview->setStyleSheet(QStringLiteral("#planOverview { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                  .arg(appColors().card.name(QColor::HexArgb), appColors().border.name(QColor::HexArgb)));
    auto* overview = new QVBoxLayout(m_overview);
    overview->setContentsMargins(12, 12, 12, 12);
    overview->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/overview.svg"), 16, primary, IconBlendMode::srcIn, m_overview));
    head->addWidget(plannedText(QStringLiteral("计划概览"), 15, 600, m_overview), 1);
    auto* totalPill = new TintedPill(QStringLiteral("%1个任务").arg(counts.total), primary, 11, m_overview);
    totalPill->setObjectName(QStringLiteral("planTotal"));
    head->addWidget(totalPill);
    overview->addLayout(head);

    // Filter selector.
    auto* selector = new TapRow([this] { setFilterListExpanded(!m_expanded); }, m_overview);
    selector->setObjectName(QStringLiteral("filterSelector"));
    selector->fill = withAlpha(primary, 0.04);
    auto* selectorRow = new QHBoxLayout(selector);
    selectorRow->setContentsMargins(8, 6, 8, 6);
    selectorRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/filter.svg"), 14, appColors().secondaryText,
                                       IconBlendMode::srcIn, selector));
    selectorRow->addWidget(plannedText(QStringLiteral("筛选任务"), 13, 500, selector), 1);
    selectorRow->addWidget(new TintedPill(taskListFilterLabel(m_filter), primary, 11, selector));
    selectorRow->addWidget(new SvgIcon(m_expanded ? QStringLiteral("assets/icons/planned/collapse.svg")
                                                  : QStringLiteral("assets/icons/planned/expand.svg"),
                                       14, appColors().secondaryText, IconBlendMode::srcIn, selector));
    overview->addWidget(selector);
    if (m_expanded) {
        for (TaskListFilter filter : allTaskListFilters()) {
            // Options the month does not allow stay in the list, but with a lock, the hint colour
            // and enabledForTap off.
            const bool enabled = isFilterEnabled(filter);
            const bool chosen = filter == m_filter;
            auto* row = new TapRow([this, filter] { setFilter(filter); }, m_overview);
            row->setObjectName(QStringLiteral("filterOption:") + taskListFilterLabel(filter));
            row->enabledForTap = enabled;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(10, 4, 10, 4);
            line->addWidget(new SvgIcon(chosen ? QStringLiteral("assets/icons/planned/check.svg") : QString(), 14, primary,
                                        IconBlendMode::srcIn, row));
            // For the colour, disabled wins over chosen: hint if locked, primary if chosen,
            // otherwise no colour is passed.
            line->addWidget(plannedText(taskListFilterLabel(filter), 13, chosen ? 700 : 400, row,
                                 enabled ? (chosen ? std::optional<QColor>(primary) : std::nullopt) : appColors().hint),
                            1);
            if (!enabled) {
                line->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/lock.svg"), 12, appColors().hint,
                                            IconBlendMode::srcIn, row));
                row->setWindowOpacity(0.5);
            }
            overview->addWidget(row);
        }
    }
    struct OverviewRow {
        QString label;
        QColor color;
        int count;
        TaskListFilter selects;
        bool enabled;
    };
    // The upcoming line sets the unfinished filter, so that filter is also what highlights it.
    // Only the today line depends on the focused month; it is switched off while another month is
    // shown.
    const OverviewRow rows[] = {
        {QStringLiteral("今日任务"), QColor(0x21, 0x96, 0xF3), counts.today, TaskListFilter::today, m_inputs.focusedMonthIsCurrent},
        {QStringLiteral("即将到来"), QColor(0xFF, 0x98, 0x00), counts.upcoming, TaskListFilter::unfinished, true},
        {QStringLiteral("已完成"), QColor(0x4C, 0xAF, 0x50), counts.completed, TaskListFilter::completed, true},
    };
    for (const OverviewRow& r : rows) {
        // With a filter that belongs to none of these lines, no line is highlighted.
        const bool selected = m_filter == r.selects;
        const QColor color = r.enabled ? r.color : appColors().hint;
        auto* row = new TapRow([this, f = r.selects] { setFilter(f); }, m_overview);
        row->setObjectName(QStringLiteral("overviewRow:") + r.label);
        row->enabledForTap = r.enabled;
        row->fill = selected ? withAlpha(r.color, 0.1) : Qt::transparent;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/calendar.svg"), 14, color, IconBlendMode::srcIn, row));
        line->addWidget(plannedText(r.label, 13, selected ? 700 : 400, row, r.enabled ? std::nullopt : std::optional<QColor>(color)), 1);
        line->addWidget(new TintedPill(QString::number(r.count), color, 11, row));
        overview->addWidget(row);
    }
    column->insertWidget(0, m_overview);
}

// Works in two stages: it computes the groups and their key, then refills the widgets only if the
// key changed. The list frame, its scroll area and the scroll bar connections are made once; the
// heading, the empty view and the rows are made anew with each refill.
void PlannedTaskListPanel::rebuildList()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    const QColor primary = appColors().primary;
    // One reading of the clock serves the filter, the grouping and the time labels, so they agree
    // on the day even if midnight passes during the rebuild.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const std::vector<TaskDayGroup> groups = groupTasksByDay(filterPanelTasks(m_inputs.tasks, m_filter, now), today);

    QStringList shown;
    // 0x1E opens a group and 0x1F a field, control characters instead of a comma, which a title
    // may well contain. The date belongs to the key because the border of today's rows and labels
    // such as 今天 go stale at midnight even when the tasks stay the same.
    QString key = taskListFilterLabel(m_filter) + QLatin1Char('\x1e') + today.toString(Qt::ISODate) + QLatin1Char('\x1e')
                  + primary.name(QColor::HexArgb) + appColors().card.name(QColor::HexArgb);
    for (const TaskDayGroup& group : groups) {
        shown << group.label;
        key += QLatin1Char('\x1e') + group.label;
        for (const PlannedTask& task : group.tasks) {
            const QString time = taskTimeLabel(task.scheduledTime, today);
            shown << task.title << time;
            key += QLatin1Char('\x1f') + task.id + QLatin1Char('\x1f') + task.title + QLatin1Char('\x1f') + time
                   + QLatin1Char('\x1f') + taskStatusLabel(task.status);
        }
    }
    if (groups.empty())
        shown << QStringLiteral("暂无") + taskListFilterLabel(m_filter);
    // Set before the early return, so shownTexts() answers for the current inputs even when the
    // widgets are kept.
    m_shown = shown;
    if (m_list && key == m_listKey)
        return;
    m_listKey = key;

    if (!m_list) {
        m_list = new QWidget(this);
        auto* listColumn = new QVBoxLayout(m_list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(8);
        // One scroll area for the panel's life: a refill keeps where the user had scrolled to.
        m_scroll = makeTransparentScrollArea(m_list);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_items = new QWidget;
        auto* itemsColumn = new QVBoxLayout(m_items);
        itemsColumn->setContentsMargins(0, 0, 6, 0);
        itemsColumn->setSpacing(6);
        // m_items has its layout before this call, as QScrollArea requires; the scroll area owns
        // m_items from here on.
        m_scroll->setWidget(m_items);
        // setWidget() switches this property on, so it has to be turned off after that call, not
        // before, for the background to stay transparent.
        m_items->setAutoFillBackground(false);
        listColumn->addWidget(m_scroll, 1);
        // New rows settle their heights over a few layout passes; the place the user had
        // scrolled to is taken up again as the range grows back, until the user scrolls.
        QScrollBar* bar = m_scroll->verticalScrollBar();
        // setValue() clamps to the range of the moment. With 400 kept and a maximum that grows to
        // 250 and then 600, the bar first goes to 250 and the value stays pending; then it reaches
        // 400 and m_keptScroll becomes -1. Later range changes leave the bar alone.
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
            if (m_keptScroll < 0)
                return;
            bar->setValue(m_keptScroll);
            if (maximum >= m_keptScroll)
                m_keptScroll = -1;
        });
        // Emitted for the user's scroll actions but not for setValue(), so the restoring above
        // does not cancel itself.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keptScroll = -1; });
        column->insertWidget(1, m_list, 1);
    }
    auto* listColumn = static_cast<QVBoxLayout*>(m_list->layout());
    for (QWidget** old : {&m_listHeading, &m_emptyView}) {
        if (!*old)
            continue;
        // These two sit in the frame's layout, so clearing the rows below does not reach them. The
        // pointers are nulled because m_emptyView is not made again when there are tasks.
        listColumn->removeWidget(*old);
        (*old)->hide();
        (*old)->deleteLater();
        *old = nullptr;
    }
    auto* itemsColumn = static_cast<QVBoxLayout*>(m_items->layout());
    // A value still pending is kept: when a second refill follows quickly, the bar may stand at a
    // clamped position, and reading it would lose the user's place.
    if (m_keptScroll < 0)
        m_keptScroll = m_scroll->verticalScrollBar()->value();
    // A row's own tap may lead here: the old rows go once the event has returned.
    clearLayout(itemsColumn);
    // The map must not outlive the rows it points to, or tapTask() would use deleted widgets.
    m_rows.clear();

    m_listHeading = new QWidget(m_list);
    auto* heading = new QHBoxLayout(m_listHeading);
    heading->setContentsMargins(0, 0, 0, 0);
    heading->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/list.svg"), 14, appColors().secondaryText,
                                   IconBlendMode::srcIn, m_listHeading));
    heading->addWidget(plannedText(QStringLiteral("任务列表"), 14, 600, m_listHeading));
    auto* rule = new QWidget(m_listHeading);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(appColors().divider.name(QColor::HexArgb)));
    heading->addWidget(rule, 1);
    auto* filterChip = new TintedPill(taskListFilterLabel(m_filter), primary, 11, m_listHeading);
    filterChip->setObjectName(QStringLiteral("listFilterChip"));
    heading->addWidget(filterChip);
    listColumn->insertWidget(0, m_listHeading);

    if (groups.empty()) {
        m_scroll->hide();
        m_emptyView = new QWidget(m_list);
        auto* emptyColumn = new QVBoxLayout(m_emptyView);
        emptyColumn->setContentsMargins(0, 0, 0, 0);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/calendar.svg"), 32, appColors().hint,
                                           IconBlendMode::srcIn, m_emptyView),
                               0, Qt::AlignHCenter);
        // Without groups, shown holds a single entry, the 暂无 text, so front() is that text and
        // shownTexts() matches what is drawn.
        auto* none = plannedText(shown.front(), 13, 400, m_emptyView, appColors().hint);
        none->setObjectName(QStringLiteral("taskListEmpty"));
        emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
        emptyColumn->addStretch(2);
        listColumn->addWidget(m_emptyView, 1);
        return;
    }
    // Undoes the hide() of an earlier empty list; listScrollArea() relies on this state.
    m_scroll->show();
    for (const TaskDayGroup& group : groups) {
        auto* groupHead = new QHBoxLayout;
        auto* bar = new QWidget(m_items);
        bar->setFixedSize(3, 14);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(primary.name()));
        groupHead->addWidget(bar);
        groupHead->addWidget(plannedText(group.label, 13, 600, m_items));
        auto* line = new QWidget(m_items);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(appColors().divider.name(QColor::HexArgb)));
        groupHead->addWidget(line, 1);
        groupHead->addWidget(new TintedPill(QString::number(group.tasks.size()), primary, 10, m_items));
        itemsColumn->addLayout(groupHead);
        for (const PlannedTask& task : group.tasks) {
            const bool isToday = task.scheduledTime.date() == today;
            const QColor statusColor = taskStatusColor(task.status);
            // Starts with an empty callback because the real one needs the row's own pointer,
            // which exists only after construction.
            auto* row = new TapRow({}, m_items);
            row->setObjectName(QStringLiteral("taskRow:") + task.id);
            row->fill = appColors().card;
            row->border = isToday ? withAlpha(primary, 0.6) : appColors().border;
            // The id is captured by value since groups ends with this method. The row pointer
            // stays good for as long as the lambda does, because the row itself owns the lambda.
            row->setOnTap([this, id = task.id, row] { openTaskPanel(id, row); });
            auto* rowColumn = new QVBoxLayout(row);
            rowColumn->setContentsMargins(10, 8, 10, 8);
            rowColumn->setSpacing(4);
            auto* first = new QHBoxLayout;
            auto* dot = new QWidget(row);
            dot->setFixedSize(8, 8);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(statusColor.name()));
            first->addWidget(dot);
            first->addWidget(plannedText(task.title, 13, 500, row, std::nullopt, 2), 1);
            first->addWidget(new TintedPill(taskStatusLabel(task.status), statusColor, 10, row));
            rowColumn->addLayout(first);
            auto* second = new QHBoxLayout;
            second->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/clock.svg"), 12, appColors().secondaryText,
                                          IconBlendMode::srcIn, row));
            second->addWidget(plannedText(taskTimeLabel(task.scheduledTime, today), 11, 400, row, appColors().secondaryText), 1);
            rowColumn->addLayout(second);
            itemsColumn->addWidget(row);
            m_rows[task.id] = row;
        }
    }
    // Takes the spare height, so a few rows stay packed at the top instead of spreading out.
    itemsColumn->addStretch(1);
    // Has to follow the last insertion, as it shows just the items present in the layout at this
    // moment.
    showTaskRows(itemsColumn);
}

// Looks the task up by id at the time of the tap; if the inputs no longer hold it, nothing opens
// and onSelect is not called.
void PlannedTaskListPanel::openTaskPanel(const QString& taskId, QWidget* row)
{
    const auto found = std::find_if(m_inputs.tasks.begin(), m_inputs.tasks.end(), [&](const PlannedTask& t) { return t.id == taskId; });
    if (found == m_inputs.tasks.end())
        return;
    // A copy, because onSelect may lead to setInputs(), which replaces the vector that found
    // points into. The panel's inputs are filled before that call for the same reason, so they
    // show the task as it was when tapped.
    const PlannedTask task = *found;
    TaskPanelInputs inputs;
    inputs.task = task;
    inputs.virtualHumans = m_inputs.virtualHumans;
    inputs.accounts = m_inputs.publishAccounts;
    inputs.onUpdate = m_callbacks.onUpdate;
    inputs.onDelete = m_callbacks.onRemove;
    inputs.mayDelete = m_callbacks.mayDelete;
    inputs.onShowExecutionPanel = m_callbacks.onShowExecutionPanel;
    // The row's place is taken before the selection goes out: what the page does with it may
    // change the list.
    if (row->isVisible())
        inputs.anchorRect = QRectF(row->mapTo(row->window(), QPoint(0, 0)), QSizeF(row->size()));
    // The selection callback may also end in the deletion of this list, so the guard is checked
    // before `this` is used again.
    QPointer<PlannedTaskListPanel> self(this);
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(task);
    if (self)
        showTaskPanel(new TaskPanel(std::move(inputs)), this);
}

QScrollArea* PlannedTaskListPanel::listScrollArea() const
{
    // isHidden() looks at the scroll area's own state, so a list with rows is returned even while
    // a parent is not shown yet.
    return m_scroll && !m_scroll->isHidden() ? m_scroll : nullptr;
}

} // namespace ltt::tasks::planned

#include "moc_planned_task_list_panel.cpp"
