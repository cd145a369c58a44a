/*
 * Builds a centred card once and then keeps only its countdown part up to date. The constructor
 * lays out the title, planned time and run button, leaves the countdown row empty, starts a timer
 * on the runner's clock and calls tick() once to fill that row at once. Each tick() compares the
 * newly computed boxes and lateness with the stored ones, and rebuilds the row, heading and icon
 * colour only when they differ. The stored values also back the box and colour getters, so these
 * describe what is on screen.
 */
#include "tasks/ui/scheduled_task_view.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tasks/runner_clock.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"
#include "tasks/ui/run_view_parts.h"
#include "tasks/ui/runner_panel_parts.h"
#include "tasks/ui/runner_panel_rules.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

using SM = RunnerPanelMetrics;

// Blue marks a task still ahead and yellow one that is late, both chosen in countdownColor();
// green belongs to the run button alone.
const QColor kCardBlue(0x00, 0x7A, 0xFF);
const QColor kCardYellow(0xFF, 0xCC, 0x00);
const QColor kCardGreen(0x34, 0xC7, 0x59);

} // namespace

ScheduledTaskView::ScheduledTaskView(PlannedTask task, TaskRunnerController& controller, QWidget* parent)
    : QWidget(parent), m_task(std::move(task)), m_controller(controller)
{
    setObjectName(QStringLiteral("ScheduledTaskView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(SM::kDetailPadding, SM::kDetailPadding, SM::kDetailPadding, SM::kDetailPadding);
    auto* card = new PanelBox([] { return appColors().card; }, [] { return appColors().border; }, 16);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignHCenter);
    column->addWidget(makeIconCircle(QStringLiteral("assets/icons/runner/clock.svg"), 64, 30, withAlpha(kCardBlue, 0.1), kCardBlue, card),
                      0, Qt::AlignHCenter);
    auto* title = new AppText(m_task.title, textStyle(TextOverflow::ellipsis, 20, 600, Qt::AlignCenter, 3), card);
    title->setObjectName(QStringLiteral("scheduledTitle"));
    column->addWidget(title);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addStretch(1);
    timeRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/calendar.svg"), 14, appColors().secondaryText, IconBlendMode::srcIn, card));
    timeRow->addWidget(new AppText(m_task.scheduledTime.toString(QStringLiteral("yyyy年MM月dd日 HH:mm")),
                                   textStyle(TextOverflow::clip, 13, 400, Qt::AlignCenter, 1, appColors().secondaryText), card));
    timeRow->addStretch(1);
    column->addLayout(timeRow);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(6);
    headingRow->addStretch(1);
    m_headingIcon = new SvgIcon(QStringLiteral("assets/icons/runner/clock.svg"), 16, kCardBlue, IconBlendMode::srcIn, card);
    headingRow->addWidget(m_headingIcon);
    m_heading = new AppText(kAhead, textStyle(TextOverflow::clip, 14, 500, Qt::AlignCenter), card);
    m_heading->setObjectName(QStringLiteral("scheduledHeading"));
    headingRow->addWidget(m_heading);
    headingRow->addStretch(1);
    column->addLayout(headingRow);
    m_row = new QHBoxLayout;
    m_row->setSpacing(8);
    column->addLayout(m_row);

    AppButtonOptions options;
    options.text = kRunNow;
    options.icon = new SvgIcon(QStringLiteral("assets/icons/runner/play.svg"), 16, kCardGreen, IconBlendMode::srcIn);
    options.width = SM::kRunButtonWidth;
    options.backgroundColor = withAlpha(kCardGreen, 0.1);
    options.borderColor = withAlpha(kCardGreen, 0.3);
    options.textColor = kCardGreen;
    options.foregroundColor = kCardGreen;
    options.radius = 10;
    auto* run = new AppButton(ButtonSize::medium, ButtonType::outline, options, card);
    run->setObjectName(QStringLiteral("scheduledRunNow"));
    run->setOnTap([this] { runNow(); });
    column->addSpacing(6);
    column->addWidget(run, 0, Qt::AlignHCenter);

    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    const auto& clock = m_controller.service().clock();
    // The timer and the current time that tick() reads come from the same clock, so both follow
    // one time source.
    m_ticker = clock->makeTimer(true, [this] { tick(); });
    m_ticker->start(SM::kScheduledTickMs);
    tick();
}

// The callback captures this, so the timer is stopped before the members it touches go away. The
// destructor is defined here because the header only forward-declares RunnerTimer, and unique_ptr
// needs the full type to delete it.
ScheduledTaskView::~ScheduledTaskView()
{
    m_ticker->stop();
}

QString ScheduledTaskView::headingText() const
{
    return m_heading->text();
}

QStringList ScheduledTaskView::boxTexts() const
{
    return m_boxes;
}

QColor ScheduledTaskView::countdownColor() const
{
    return m_overdue ? kCardYellow : kCardBlue;
}

void ScheduledTaskView::runNow()
{
    runTaskOrWarn(m_controller, m_task.id, this);
}

void ScheduledTaskView::tick()
{
    const QDateTime now = m_controller.service().clock()->now();
    // msecsTo() turns negative once the planned time has passed, which is how lateness reaches the
    // calculation; the factor turns milliseconds into microseconds. A start 90 seconds away gives
    // 90,000 ms and passes on 90,000,000.
    const runner::ScheduledCountdown countdown = runner::scheduledCountdown(now.msecsTo(m_task.scheduledTime) * 1000);
    QStringList boxes;
    for (const runner::CountdownBox& box : countdown.boxes)
        boxes << box.number + QLatin1Char(' ') + box.unit;
    if (boxes == m_boxes && countdown.overdue == m_overdue)
        return;
    // Must be stored before countdownColor() is called, since that reads m_overdue; otherwise the
    // row would be drawn in the previous state's colour.
    m_overdue = countdown.overdue;
    m_boxes = boxes;
    const QColor color = countdownColor();
    m_heading->setText(m_overdue ? kLate : kAhead);
    m_heading->setColor(m_overdue ? std::optional<QColor>(kCardYellow) : std::nullopt);
    m_headingIcon->setColor(color);
    // takeAt() only detaches an item from the layout, so the widget and the item are each deleted
    // by hand. For the stretches widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_row->addStretch(1);
    for (std::size_t i = 0; i < countdown.boxes.size(); ++i) {
        // A colon goes before each box but the first, so three boxes get two colons. It is created
        // without a parent; adding it to the row, which sits in the card's layout, gives it one.
        if (i > 0)
            m_row->addWidget(new AppText(QStringLiteral(":"), textStyle(TextOverflow::clip, 22, 600, Qt::AlignCenter, 1, color)));
        // The colour is captured by value because the box keeps these functions after tick() has
        // returned.
        auto* box = new PanelBox([color] { return withAlpha(color, 0.1); }, [color] { return withAlpha(color, 0.3); }, 10);
        box->setFixedWidth(SM::kCountdownBox);
        auto* cell = new QVBoxLayout(box);
        cell->setContentsMargins(4, 8, 4, 8);
        cell->setSpacing(2);
        cell->addWidget(new AppText(countdown.boxes[i].number, textStyle(TextOverflow::clip, 24, 600, Qt::AlignCenter, 1, color), box));
        cell->addWidget(new AppText(countdown.boxes[i].unit,
                                    textStyle(TextOverflow::clip, 12, 400, Qt::AlignCenter, 1, appColors().secondaryText), box));
        m_row->addWidget(box);
    }
    m_row->addStretch(1);
}

} // namespace ltt::tasks

#include "moc_scheduled_task_view.cpp"
