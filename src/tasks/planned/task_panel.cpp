/*
 * Builds the panel that shows one planned task and opens it as a modal, either placed by an anchor
 * rectangle or without one. The constructor lays out everything once from the inputs: a header of
 * actions that depend on status and day, then a scrolling body whose sections appear only when the
 * task has something for them. Header buttons and triggerAction run the same stored closures.
 * Those that leave the panel for the editor or the runner take what they need from the inputs
 * first, then close the panel, then continue. Deletion waits for a confirmation in a coroutine
 * that can outlive the panel.
 */
#include "tasks/planned/task_panel.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/rich_text.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"
#include "tasks/planned/calendar_layout.h"
#include "tasks/planned/planned_task_display.h"
#include "tasks/planned/planned_views.h"
#include "tasks/planned/task_detail_dialog.h"
#include "tasks/planned/task_editor_opener.h"
#include "tasks/ui/execution_result_text.h"
#include "tasks/ui/runner_view_rules.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace ltt::tasks::planned {

using virtual_humans::VirtualHumanList;
using virtual_humans::VirtualHumanPtr;

namespace {

const QColor kDeleteRed(0xEF, 0x53, 0x50);

// Builds a wrapping label whose text can be selected with the mouse. The pixel size is set after
// the font is chosen, so it applies to the monospace font as well, which is created without a
// size.
QLabel* selectable(const QString& text, int size, QWidget* parent, bool mono = false)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = mono ? QFont(QStringLiteral("monospace")) : uiFont(size);
    font.setPixelSize(size);
    l->setFont(font);
    return l;
}

// Parameters are taken by value because the coroutine frame must keep them while the question is
// open. The panel is held in a QPointer, which turns null if the widget is destroyed during that
// wait.
QCoro::Task<> confirmAndDelete(QPointer<TaskPanel> panel, PlannedTask task, std::function<void(const PlannedTask&)> onDelete)
{
    const QString message = QStringLiteral("确定要删除任务\"") + task.title + QStringLiteral("\"吗？");
    auto confirming = askDangerConfirm(panel, QStringLiteral("确认删除"), message, QStringLiteral("取消"), QStringLiteral("删除"));
    const bool yes = co_await std::move(confirming);
    if (!yes)
        co_return;
    // After a yes, the panel closes before onDelete runs. If the panel is already gone, the
    // deletion still goes ahead, using the task copy held in the frame.
    if (panel)
        closeModalPanel(panel);
    if (onDelete)
        onDelete(task);
}

} // namespace

// Falls back to the first virtual human when the task names none or names one not in the list. The
// result is null for an empty list, or if that first entry is itself null, so callers must test
// it.
VirtualHumanPtr findTaskVirtualHuman(const PlannedTask& task, const VirtualHumanList& humans)
{
    if (humans.empty())
        return nullptr;
    for (const VirtualHumanPtr& human : humans) {
        if (human && task.virtualHumanId && human->id == *task.virtualHumanId)
            return human;
    }
    return humans.front();
}

// Returns a copy of the first account with this id, so the result does not depend on the lifetime
// of the list.
std::optional<platforms::PlatformEntity> findTargetAccount(const QString& id, const std::vector<platforms::PlatformEntity>& accounts)
{
    for (const auto& account : accounts) {
        if (account.id == id)
            return account;
    }
    return std::nullopt;
}

// An id without a matching account is itself passed on as the platform, giving a plain label. With
// a matching account whose username is u1, the text is the platform label followed by (u1); an
// empty username drops the brackets.
QString targetAccountChipText(const QString& id, const std::vector<platforms::PlatformEntity>& accounts)
{
    const auto account = findTargetAccount(id, accounts);
    const QString text = taskPlatformLabel(account ? account->platform : id);
    if (account && !account->platformUsername.isEmpty())
        return text + QStringLiteral("(") + account->platformUsername + QStringLiteral(")");
    return text;
}

TaskPanel::TaskPanel(TaskPanelInputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("taskPanel"));
    // Refers to the member, because the constructor argument has already been moved from.
    const PlannedTask& task = m_inputs.task;
    const QColor statusColor = taskStatusColor(task.status);
    // An anchored panel has a fixed size. Otherwise only the width has a lower bound here, and
    // showTaskPanel limits the height.
    if (isAnchored())
        setFixedSize(CalendarMetrics::kPanelWidth, CalendarMetrics::kPanelHeight);
    else
        setMinimumWidth(CalendarMetrics::kPanelWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 10, 10);
    headerRow->addWidget(plannedText(QStringLiteral("任务详情"), 16, 600, header), 1);
    // Today is read once, at construction, so a panel left open past midnight keeps the actions it
    // started with.
    const TaskPanelActions actions = taskPanelActions(task.status, task.scheduledTime.date() == QDate::currentDate());
    auto addAction = [&](const QString& name, const QString& icon, std::function<void()> run, std::optional<QColor> color = {},
                         bool tooltip = true) {
        AppIconButtonOptions options;
        options.iconSize = 16;
        options.iconColor = color;
        if (tooltip)
            options.tooltip = name;
        // The button receives a copy of run; the original is moved into m_actions only afterwards.
        // Moving it earlier would leave the button with an empty callback.
        auto* button = new AppIconButton(30, icon, run, options, header);
        button->setObjectName(QStringLiteral("taskPanelAction:") + name);
        headerRow->addWidget(button);
        m_actions.push_back({name, std::move(run)});
    };
    if (actions.edit)
        addAction(QStringLiteral("编辑任务"), QStringLiteral("assets/icons/planned/edit.svg"), [this] { edit(); });
    if (actions.showRunner)
        addAction(QStringLiteral("显示任务执行面板"), QStringLiteral("assets/icons/planned/runner.svg"), [this] { showRunner(); });
    if (actions.viewDetails)
        addAction(QStringLiteral("查看任务详情"), QStringLiteral("assets/icons/planned/details.svg"), [this] { viewDetails(); });
    // Delete and close are added whatever the status. Delete is the one action with its own icon
    // colour and no tooltip, but its name is still stored for triggerAction.
    addAction(QStringLiteral("删除"), QStringLiteral("assets/icons/planned/delete.svg"), [this] { askDelete(); }, kDeleteRed, false);
    addAction(QStringLiteral("关闭"), QStringLiteral("assets/icons/planned/close.svg"), [this] { closePanel(); });
    column->addWidget(header);

    auto* scroll = makeTransparentScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(14);

    // Status box.
    auto* statusBox = new QWidget(content);
    statusBox->setObjectName(QStringLiteral("taskStatusBox"));
    // The id selector keeps the border and background off the child widgets. HexArgb is needed
    // because the default colour name drops the alpha, which would paint the box in the full
    // status colour.
    statusBox->setStyleSheet(QStringLiteral("#taskStatusBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                 .arg(withAlpha(statusColor, 0.05).name(QColor::HexArgb), withAlpha(statusColor, 0.2).name(QColor::HexArgb)));
    auto* statusColumn = new QVBoxLayout(statusBox);
    statusColumn->setContentsMargins(12, 10, 12, 10);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new TintedPill(taskStatusLabel(task.status), statusColor, 12, statusBox));
    statusRow->addStretch(1);
    statusRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/clock.svg"), 14, appColors().secondaryText,
                                     IconBlendMode::srcIn, statusBox));
    auto* time = plannedText(task.scheduledTime.toString(QStringLiteral("yyyy年MM月dd日 HH:mm")), 12, 400, statusBox,
                       appColors().secondaryText);
    time->setObjectName(QStringLiteral("taskPanelTime"));
    statusRow->addWidget(time);
    statusColumn->addLayout(statusRow);
    m_progressText = taskPanelProgressText(task.status, task.progress);
    // An empty progress text means this status shows no progress, so both the line and the bar are
    // left out.
    if (!m_progressText.isEmpty()) {
        statusColumn->addWidget(plannedText(m_progressText, 12, 500, statusBox, statusColor));
        auto* bar = new QProgressBar(statusBox);
        bar->setRange(0, 1000);
        // Progress is a fraction scaled to thousandths and truncated: 0.4567 becomes 456 of 1000.
        // This gives finer steps than whole percents.
        bar->setValue(int(task.progress * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
                               .arg(withAlpha(statusColor, 0.15).name(QColor::HexArgb), statusColor.name()));
        statusColumn->addWidget(bar);
    }
    body->addWidget(statusBox);

    addSection(body, QStringLiteral("任务标题"), selectable(task.title, 14, content));

    // A null result skips the whole section. Because of the fallback in the lookup, the person
    // shown may be the first in the list and not one named by the task.
    if (const VirtualHumanPtr human = findTaskVirtualHuman(task, m_inputs.virtualHumans)) {
        auto* row = new QWidget(content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new VirtualHumanAvatar(*human, 48, row));
        auto* names = new QVBoxLayout;
        names->addWidget(plannedText(human->name, 14, 600, row));
        names->addWidget(plannedText(human->title.isEmpty() ? QStringLiteral("虚拟助手") : human->title, 12, 400, row,
                               appColors().secondaryText));
        line->addLayout(names, 1);
        addSection(body, QStringLiteral("执行虚拟人"), row);
    }

    if (task.shouldPublish && !task.targetPlatformIds.isEmpty()) {
        auto* chips = new QWidget(content);
        auto* wrap = new WrapLayout(10, 10, chips);
        for (const QString& id : task.targetAccountIds) {
            const auto account = findTargetAccount(id, m_inputs.accounts);
            // The colour uses the same fallback as the chip text: the account's platform if the
            // account is found, else the raw id.
            wrap->addWidget(new TintedPill(targetAccountChipText(id, m_inputs.accounts),
                                           taskPlatformColor(account ? account->platform : id), 12, chips));
        }
        addSection(body, QStringLiteral("发布平台"), chips);
    }

    // Other statuses get no result section, so m_result is not set for them here. A finished task
    // without a result gets a placeholder instead.
    if (task.status == TaskStatus::completed || task.status == TaskStatus::failed) {
        if (!task.executionResult) {
            auto* none = plannedText(QStringLiteral("无执行结果"), 13, 400, content, appColors().secondaryText);
            none->setObjectName(QStringLiteral("taskPanelNoResult"));
            QFont italic = none->font();
            italic.setItalic(true);
            none->setFont(italic);
            m_result = none;
        } else {
            auto* rendered = new ExecutionResultText(task.executionResult, appColors().brightness == Brightness::dark,
                                                     ExecutionResultTextStyle::plannedCreationDetail(), content);
            holdHeightForWidth(rendered);
            m_result = rendered;
        }
        m_result->setObjectName(QStringLiteral("taskPanelResult"));
        addSection(body, QStringLiteral("执行结果"), m_result);
    }

    if (!task.executionLogs.isEmpty()) {
        auto* logScroll = new QScrollArea(content);
        logScroll->setFrameShape(QFrame::NoFrame);
        logScroll->setWidgetResizable(true);
        // The log scrolls inside its own area, so a long one cannot push the panel body beyond 120
        // pixels for this section.
        logScroll->setMaximumHeight(120);
        auto* logs = new QWidget;
        auto* logColumn = new QVBoxLayout(logs);
        logColumn->setContentsMargins(6, 6, 6, 6);
        logColumn->setSpacing(2);
        for (int i = 0; i < task.executionLogs.size(); ++i) {
            auto* entry = selectable(QString(), 11, logs, true);
            // The label starts empty and is filled here, so the number can be grey while the log
            // text keeps its normal colour. Numbering starts at 1 for index 0.
            setRichText(entry, RichText()
                                   .coloured(QString::number(i + 1) + QStringLiteral(". "), QColor(Qt::gray))
                                   .text(runner::executionLogLineText(task.executionLogs[i])));
            logColumn->addWidget(entry);
        }
        logScroll->setWidget(logs);
        // QScrollArea::setWidget turns autoFillBackground on, so it has to be switched off after
        // that call, not before. The same order is needed for the body content below.
        logs->setAutoFillBackground(false);
        addSection(body, QStringLiteral("执行日志 (%1)").arg(task.executionLogs.size()), logScroll);
    }
    // Takes up the spare height, so that short content stays at the top.
    body->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

// The heading is created under the content's parent, so content must already be parented when it
// is passed in. Sections appear in the order of these calls.
void TaskPanel::addSection(QVBoxLayout* body, const QString& name, QWidget* content)
{
    auto* heading = plannedText(name, 13, 600, content->parentWidget(), appColors().secondaryText);
    heading->setObjectName(QStringLiteral("taskPanelSection"));
    body->addWidget(heading);
    body->addWidget(content);
}

QStringList TaskPanel::actionNames() const
{
    QStringList names;
    for (const auto& action : m_actions)
        names << action.first;
    return names;
}

// Runs the first action with this exact name, as a click on its button would; an unknown name does
// nothing.
void TaskPanel::triggerAction(const QString& name)
{
    for (const auto& action : m_actions) {
        if (action.first == name) {
            // Copied before the call because the action may close the panel, and the running
            // closure must not depend on an entry in m_actions.
            const auto run = action.second;
            run();
            return;
        }
    }
}

QString TaskPanel::progressText() const
{
    return m_progressText;
}

void TaskPanel::closePanel()
{
    closeModalPanel(this);
}

// The request and the window are collected before closing, so nothing after closePanel reads the
// panel's members. The editor gets the window as its context, not the panel that is being closed.
void TaskPanel::edit()
{
    ExistingTaskEditorRequest request;
    request.task = m_inputs.task;
    request.accounts = m_inputs.accounts;
    request.virtualHumans = m_inputs.virtualHumans;
    request.onUpdate = m_inputs.onUpdate;
    request.onDelete = m_inputs.onDelete;
    const QWidget* context = window();
    closePanel();
    openExistingTaskEditor(context, std::move(request));
}

void TaskPanel::showRunner()
{
    // The callback is copied out first, so it can run after the panel has been told to close.
    const auto show = m_inputs.onShowExecutionPanel;
    closePanel();
    if (show)
        show();
}

// Unlike editing and showing the runner, this does not close the panel; the panel itself serves as
// the context for the dialog.
void TaskPanel::viewDetails()
{
    auto* dialog = new TaskDetailDialog(m_inputs.task, m_inputs.virtualHumans, m_inputs.accounts);
    showTaskDetailDialog(dialog, this);
}

void TaskPanel::askDelete()
{
    // mayDelete can veto before any question is asked. If it is not set, deletion goes straight to
    // the confirmation.
    if (m_inputs.mayDelete && !m_inputs.mayDelete(m_inputs.task))
        return;
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running after
    // its handle is destroyed.
    confirmAndDelete(this, m_inputs.task, m_inputs.onDelete);
}

void TaskPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().card);
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // widget. A width of 300 gives edges at 0.5 and 299.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void showTaskPanel(TaskPanel* panel, const QWidget* context)
{
    ModalPanelSettings settings;
    settings.transitionMs = 250;
    if (const auto anchor = panel->anchorRect()) {
        // Alpha 51 of 255 dims the window by 20 %.
        settings.barrierColor = QColor(0, 0, 0, 51);
        // The anchor is captured by value so the callback can run after this scope ends. The
        // position is worked out from the window size handed to it; the second size is ignored.
        settings.position = [anchor = *anchor](QSize window, QSize) {
            return taskPanelPosition(QSizeF(window), anchor).toPoint();
        };
    } else {
        // Leaves 48 pixels of the window's height free, so a window 900 high allows 852, but the
        // limit never drops below kPanelHeight, even in a small window.
        panel->setMaximumHeight(std::max(CalendarMetrics::kPanelHeight, context->window()->height() - 48));
    }
    openModalPanel(panel, context, settings);
}

} // namespace ltt::tasks::planned

#include "moc_task_panel.cpp"
