#include "tasks/planned/planned_task_list_panel.h"

#include "shell/kit/app_text.h"
#include "shell/kit/buttons.h"
#include "shell/kit/svg_icon.h"
#include "shell/kit/theme.h"
#include "tasks/planned/planned_task_display.h"
#include "tasks/planned/planned_views.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::tasks::planned {

namespace {

// A row that answers a tap and paints a rounded fill and border.
class TapRow : public QWidget {
public:
    TapRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    bool enabledForTap = true;
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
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
        p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

PlannedTaskListPanel::PlannedTaskListPanel(TaskActionCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("plannedTaskListPanel"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    rebuild();
}

void PlannedTaskListPanel::setInputs(TaskListPanelInputs inputs)
{
    const bool leftCurrentMonth = m_inputs.focusedMonthIsCurrent && !inputs.focusedMonthIsCurrent;
    const bool first = !m_overview;
    m_inputs = std::move(inputs);
    if (leftCurrentMonth || (first && !m_inputs.focusedMonthIsCurrent))
        m_filter = filterForMonth(m_filter, m_inputs.focusedMonthIsCurrent);
    rebuild();
}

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

void PlannedTaskListPanel::tapTask(const QString& taskId)
{
    if (const auto it = m_rows.find(taskId); it != m_rows.end())
        static_cast<TapRow*>(it->second)->tap();
}

void PlannedTaskListPanel::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // A row's own tap may rebuild the panel: the old parts go once the event has returned.
    for (QWidget* old : {m_overview, m_list}) {
        if (!old)
            continue;
        column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_rows.clear();
    m_shown.clear();
    const QColor primary = appColors().primary;
    const QDateTime now = QDateTime::currentDateTime();
    const TaskOverviewCounts counts = taskOverviewCounts(m_inputs.tasks, now);

    m_overview = new QWidget(this);
    m_overview->setObjectName(QStringLiteral("planOverview"));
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
            const bool enabled = isFilterEnabled(filter);
            const bool chosen = filter == m_filter;
            auto* row = new TapRow([this, filter] { setFilter(filter); }, m_overview);
            row->setObjectName(QStringLiteral("filterOption:") + taskListFilterLabel(filter));
            row->enabledForTap = enabled;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(10, 4, 10, 4);
            line->addWidget(new SvgIcon(chosen ? QStringLiteral("assets/icons/planned/check.svg") : QString(), 14, primary,
                                        IconBlendMode::srcIn, row));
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
    const OverviewRow rows[] = {
        {QStringLiteral("今日任务"), QColor(0x21, 0x96, 0xF3), counts.today, TaskListFilter::today, m_inputs.focusedMonthIsCurrent},
        {QStringLiteral("即将到来"), QColor(0xFF, 0x98, 0x00), counts.upcoming, TaskListFilter::unfinished, true},
        {QStringLiteral("已完成"), QColor(0x4C, 0xAF, 0x50), counts.completed, TaskListFilter::completed, true},
    };
    for (const OverviewRow& r : rows) {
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

    m_list = new QWidget(this);
    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/list.svg"), 14, appColors().secondaryText,
                                   IconBlendMode::srcIn, m_list));
    heading->addWidget(plannedText(QStringLiteral("任务列表"), 14, 600, m_list));
    auto* rule = new QWidget(m_list);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(appColors().divider.name(QColor::HexArgb)));
    heading->addWidget(rule, 1);
    auto* filterChip = new TintedPill(taskListFilterLabel(m_filter), primary, 11, m_list);
    filterChip->setObjectName(QStringLiteral("listFilterChip"));
    heading->addWidget(filterChip);
    listColumn->addLayout(heading);

    const QDate today = now.date();
    const std::vector<TaskDayGroup> groups = groupTasksByDay(filterPanelTasks(m_inputs.tasks, m_filter, now), today);
    if (groups.empty()) {
        const QString empty = QStringLiteral("暂无") + taskListFilterLabel(m_filter);
        m_shown << empty;
        listColumn->addStretch(1);
        listColumn->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/calendar.svg"), 32, appColors().hint,
                                          IconBlendMode::srcIn, m_list),
                              0, Qt::AlignHCenter);
        auto* none = plannedText(empty, 13, 400, m_list, appColors().hint);
        none->setObjectName(QStringLiteral("taskListEmpty"));
        listColumn->addWidget(none, 0, Qt::AlignHCenter);
        listColumn->addStretch(2);
    } else {
        auto* scroll = new QScrollArea(m_list);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll->viewport()->setAutoFillBackground(false);
        auto* items = new QWidget;
        auto* itemsColumn = new QVBoxLayout(items);
        itemsColumn->setContentsMargins(0, 0, 6, 0);
        itemsColumn->setSpacing(6);
        for (const TaskDayGroup& group : groups) {
            m_shown << group.label;
            auto* groupHead = new QHBoxLayout;
            auto* bar = new QWidget(items);
            bar->setFixedSize(3, 14);
            bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(primary.name()));
            groupHead->addWidget(bar);
            groupHead->addWidget(plannedText(group.label, 13, 600, items));
            auto* line = new QWidget(items);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(appColors().divider.name(QColor::HexArgb)));
            groupHead->addWidget(line, 1);
            groupHead->addWidget(new TintedPill(QString::number(group.tasks.size()), primary, 10, items));
            itemsColumn->addLayout(groupHead);
            for (const PlannedTask& task : group.tasks) {
                const bool isToday = task.scheduledTime.date() == today;
                const QColor statusColor = taskStatusColor(task.status);
                auto* row = new TapRow({}, items);
                row->setObjectName(QStringLiteral("taskRow:") + task.id);
                row->fill = appColors().card;
                row->border = isToday ? withAlpha(primary, 0.6) : appColors().border;
                row->setOnTap([this, task, row] {
                    if (m_callbacks.onSelect)
                        m_callbacks.onSelect(task);
                    TaskPanelInputs inputs;
                    inputs.task = task;
                    inputs.virtualHumans = m_inputs.virtualHumans;
                    inputs.accounts = m_inputs.publishAccounts;
                    inputs.onUpdate = m_callbacks.onUpdate;
                    inputs.onDelete = m_callbacks.onRemove;
                    inputs.mayDelete = m_callbacks.mayDelete;
                    inputs.onShowExecutionPanel = m_callbacks.onShowExecutionPanel;
                    if (row->isVisible())
                        inputs.anchorRect = QRectF(row->mapTo(row->window(), QPoint(0, 0)), QSizeF(row->size()));
                    showTaskPanel(new TaskPanel(std::move(inputs)), this);
                });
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
                const QString time = taskTimeLabel(task.scheduledTime, today);
                second->addWidget(plannedText(time, 11, 400, row, appColors().secondaryText), 1);
                rowColumn->addLayout(second);
                itemsColumn->addWidget(row);
                m_rows[task.id] = row;
                m_shown << task.title << time;
            }
        }
        itemsColumn->addStretch(1);
        scroll->setWidget(items);
        items->setAutoFillBackground(false);
        listColumn->addWidget(scroll, 1);
    }
    column->insertWidget(1, m_list, 1);
}

} // namespace ltt::tasks::planned
