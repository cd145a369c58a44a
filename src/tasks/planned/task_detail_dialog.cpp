/*
 * Shows one task in full: status and progress, title, assigned virtual human, publishing accounts,
 * execution result and log lines. The constructor builds the whole widget tree once from the task
 * it is given, and there is no later refresh, so a changed task needs a new dialog. The lists of
 * virtual humans and accounts serve only to resolve ids during construction.
 * showTaskDetailDialog() then fixes the size from the window and hands the dialog to the modal
 * panel, and the close button ends it through closeModalPanel().
 */
#include "tasks/planned/task_detail_dialog.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"
#include "tasks/planned/planned_task_display.h"
#include "tasks/planned/planned_views.h"
#include "tasks/ui/execution_result_text.h"
#include "tasks/ui/runner_panel_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::tasks::planned {

namespace {

// The object name and the id selector belong together: they keep the border and background on the
// box itself, where a bare rule would also reach the labels and icons inside it.
QWidget* card(QWidget* parent, QColor border)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("detailCard"));
    box->setStyleSheet(QStringLiteral("#detailCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(appColors().card.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    return box;
}

// The label takes the child's parent as its own, so the child must already have one. The extra
// space tops the column's spacing up to a gap of 8: a column with spacing 8 adds 0, one with
// spacing 2 would add 6.
void detailSection(QVBoxLayout* column, const QString& label, QWidget* child)
{
    column->addWidget(plannedText(label, 13, 600, child->parentWidget(), appColors().secondaryText));
    column->addSpacing(8 - column->spacing());
    column->addWidget(child);
}

} // namespace

TaskDetailDialog::TaskDetailDialog(PlannedTask task, virtual_humans::VirtualHumanList virtualHumans,
                                   std::vector<platforms::PlatformEntity> accounts, QWidget* parent)
    : QWidget(parent), m_task(std::move(task))
{
    setObjectName(QStringLiteral("taskDetailDialog"));
    const bool dark = appColors().brightness == Brightness::dark;
    const QColor statusColor = taskStatusColor(m_task.status);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(60);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 6, 12, 6);
    headerRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/details.svg"), 20, appColors().primary,
                                     IconBlendMode::srcIn, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(plannedText(QStringLiteral("任务详情"), 18, 600, header));
    auto* subtitle = plannedText(m_task.title, 14, 400, header, appColors().secondaryText);
    subtitle->setMaxLines(2);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    AppIconButtonOptions closeOptions;
    closeOptions.iconSize = 18;
    closeOptions.tooltip = QStringLiteral("关闭");
    auto* close = new AppIconButton(32, QStringLiteral("assets/icons/planned/close.svg"), [this] { closeModalPanel(this); },
                                    closeOptions, header);
    close->setObjectName(QStringLiteral("taskDetailClose"));
    headerRow->addWidget(close);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, because setWidget() at the end of the constructor hands it to the
    // scroll area.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("taskDetailBody"));
    content->setStyleSheet(QStringLiteral("#taskDetailBody { background: %1; }").arg(dark ? "#2C2C2C" : "#F5F5F7"));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(8);

    // TaskStatusCard.
    auto* status = card(content, withAlpha(statusColor, 0.3));
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(16, 14, 16, 14);
    statusColumn->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->addWidget(plannedText(QStringLiteral("任务状态"), 12, 400, status, appColors().secondaryText));
    names->addWidget(plannedText(taskStatusLabel(m_task.status), 18, 600, status, statusColor));
    top->addLayout(names, 1);
    statusColumn->addLayout(top);
    // The label and the bar share this one number, so they cannot disagree. A running task at
    // 0.456 gives 45 here, since the value is truncated, while taskPanelProgressText() rounds it
    // to 46. A completed task gives 100 whatever its progress says.
    const int percent = taskDetailPercent(m_task.status, m_task.progress);
    m_percent = QStringLiteral("%1%").arg(percent);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(plannedText(QStringLiteral("完成进度"), 13, 400, status));
    progressRow->addStretch(1);
    auto* percentLabel = plannedText(m_percent, 16, 700, status, statusColor);
    percentLabel->setObjectName(QStringLiteral("taskDetailPercent"));
    progressRow->addWidget(percentLabel);
    statusColumn->addLayout(progressRow);
    auto* bar = new QProgressBar(status);
    bar->setRange(0, 100);
    bar->setValue(percent);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; } "
                                      "QProgressBar::chunk { border-radius: 4px; background: %2; }")
                           .arg(withAlpha(statusColor, 0.15).name(QColor::HexArgb), statusColor.name()));
    statusColumn->addWidget(bar);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/calendar.svg"), 14, appColors().secondaryText,
                                   IconBlendMode::srcIn, status));
    timeRow->addWidget(plannedText(QStringLiteral("计划时间: ") + m_task.scheduledTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")), 13,
                            400, status));
    timeRow->addStretch(1);
    statusColumn->addLayout(timeRow);
    body->addWidget(status);
    body->addSpacing(24);

    // TaskInfoSection.
    auto* title = new QLabel(m_task.title, content);
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title->setFont(uiFont(15));
    detailSection(body, QStringLiteral("任务标题"), title);
    if (m_task.virtualHumanId && !m_task.virtualHumanId->isEmpty()) {
        // Stays default-constructed if no entry matches the id, for example when that virtual
        // human is no longer in the list. The section appears all the same, and an empty title
        // falls back to the generic text below.
        virtual_humans::VirtualHuman human;
        for (const auto& candidate : virtualHumans) {
            // Entries are pointers and may be null, so each is tested before its id is read.
            if (candidate && candidate->id == *m_task.virtualHumanId) {
                human = *candidate;
                break;
            }
        }
        auto* row = new QWidget(content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new VirtualHumanAvatar(human, 56, row));
        auto* humanNames = new QVBoxLayout;
        humanNames->addWidget(plannedText(human.name, 16, 600, row));
        humanNames->addWidget(plannedText(human.title.isEmpty() ? QStringLiteral("虚拟助手") : human.title, 13, 400, row,
                                   appColors().secondaryText));
        line->addLayout(humanNames, 1);
        body->addSpacing(16);
        detailSection(body, QStringLiteral("执行虚拟人"), row);
    }
    // Both conditions are needed: a task that keeps target accounts but is not to be published
    // shows no platform section.
    if (m_task.shouldPublish && !m_task.targetAccountIds.isEmpty()) {
        auto* chips = new QWidget(content);
        auto* wrap = new WrapLayout(12, 12, chips);
        for (const QString& id : m_task.targetAccountIds) {
            // One chip is made per target id, in the order of the ids. An id without a matching
            // account keeps this default entity, and its chip is built from that.
            platforms::PlatformEntity account;
            for (const auto& candidate : accounts) {
                if (candidate.id == id) {
                    account = candidate;
                    break;
                }
            }
            QString chip = taskPlatformLabel(account.platform);
            // A platform labelled X with user name abc reads "X(abc)"; without a user name the
            // brackets are left out too.
            if (!account.platformUsername.isEmpty())
                chip += QStringLiteral("(") + account.platformUsername + QStringLiteral(")");
            wrap->addWidget(new TintedPill(chip, taskPlatformColor(account.platform), 12, chips));
        }
        body->addSpacing(16);
        detailSection(body, QStringLiteral("发布平台"), chips);
    }
    body->addSpacing(24);

    // TaskExecutionSection.
    const auto& result = m_task.executionResult;
    // Tests in order for a missing result, an empty object and a JSON null; none of these gets a
    // result box. The dereferences are sound only because the first test comes first.
    if (result && !(result->is_object() && result->empty()) && !result->is_null()) {
        auto* box = card(content, withAlpha(statusColor, 0.3));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(14, 12, 14, 12);
        boxColumn->addWidget(plannedText(taskStatusLabel(m_task.status), 14, 600, box, statusColor));
        auto* rendered = new ExecutionResultText(result, dark, ExecutionResultTextStyle::runner(), box);
        // A short body must not squeeze the rendered text to nothing.
        holdHeightForWidth(rendered);
        // Just a reference for later use: the box is the parent and deletes the text.
        m_result = rendered;
        boxColumn->addWidget(rendered);
        detailSection(body, QStringLiteral("执行结果"), box);
        body->addSpacing(16);
    }
    auto* logs = new QWidget(content);
    auto* logColumn = new QVBoxLayout(logs);
    logColumn->setContentsMargins(0, 0, 0, 0);
    logColumn->setSpacing(8);
    if (m_task.executionLogs.isEmpty()) {
        // Gives the two equal stretches some height to share, so that the icon and the text stand
        // in the middle of the section.
        logs->setFixedHeight(200);
        logColumn->addStretch(1);
        logColumn->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/log.svg"), 32, appColors().hint, IconBlendMode::srcIn, logs),
                             0, Qt::AlignHCenter);
        auto* none = plannedText(QStringLiteral("暂无执行日志"), 13, 400, logs, appColors().hint);
        none->setObjectName(QStringLiteral("taskDetailNoLogs"));
        logColumn->addWidget(none, 0, Qt::AlignHCenter);
        logColumn->addStretch(1);
    } else {
        const QColor plain = dark ? QColor(Qt::white) : QColor(0x33, 0x33, 0x33);
        for (int i = 0; i < m_task.executionLogs.size(); ++i) {
            // The colour is chosen from the same text that is displayed, so the words a reader
            // sees are the ones that decide it. Badge and line share that colour.
            const QString entry = runner::executionLogLineText(m_task.executionLogs[i]);
            const QColor color = logEntryColor(entry, plain);
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* badge = new TintedPill(QString::number(i + 1), color, 11, logs);
            // Overrides the pill's own width, which follows its digits, so that the log texts
            // start at the same left edge.
            badge->setFixedWidth(24);
            row->addWidget(badge, 0, Qt::AlignTop);
            auto* line = new QLabel(entry, logs);
            line->setObjectName(QStringLiteral("taskDetailLogLine"));
            line->setWordWrap(true);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            line->setFont(uiFont(13));
            line->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
            row->addWidget(line, 1);
            logColumn->addLayout(row);
        }
    }
    detailSection(body, QStringLiteral("执行日志"), logs);
    // Takes the height left over when the content is shorter than the scroll area, so the sections
    // keep to the top.
    body->addStretch(1);
    // Comes after the layout of content is set and filled, because QScrollArea expects the layout
    // to exist before this call.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

void TaskDetailDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().brightness == Brightness::dark ? QColor(0x2A, 0x2A, 0x2C) : QColor(Qt::white));
    p.drawRoundedRect(rect(), 12, 12);
}

void showTaskDetailDialog(TaskDetailDialog* dialog, const QWidget* context)
{
    // Measured once, at opening: in a window of 1000 by 700 the dialog becomes 800 by 560, and
    // later changes of the window do not alter it. The context must not be null.
    const QSize window = context->window()->size();
    dialog->setFixedSize(int(window.width() * 0.8), int(window.height() * 0.8));
    ModalPanelSettings settings;
    // The panel places by the content's size hint; this dialog's size is fixed instead.
    settings.position = [dialog = QPointer<QWidget>(dialog)](QSize room, QSize hint) {
        // The guarded pointer lets the function be called after the dialog is gone; it then
        // centres by the hint. In a room of 1000 by 700 a dialog of 800 by 560 is placed at 100,
        // 70.
        const QSize size = dialog ? dialog->size() : hint;
        return QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2);
    };
    openModalPanel(dialog, context, settings);
}

} // namespace ltt::tasks::planned

#include "moc_task_detail_dialog.cpp"
