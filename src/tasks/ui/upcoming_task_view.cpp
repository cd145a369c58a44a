/*
 * Shows a card for the next planned run and keeps its countdown moving. Two things lead to
 * rebuild(): a repeating timer, whose tick() first reads the clock again, and the controller's
 * changed signal, which reuses the time of the last tick. rebuild() then fills the labels from the
 * controller's state or hides the card when no run is planned. The run button goes straight to the
 * controller, and the card waits for the resulting signal or the next tick to update.
 */
#include "tasks/ui/upcoming_task_view.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tasks/runner_clock.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"
#include "tasks/ui/run_view_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

using M = RunViewMetrics;

const QString kClockIcon = QStringLiteral("assets/icons/runner/clock.svg");
const QString kPlayIcon = QStringLiteral("assets/icons/runner/play.svg");

class ClockBadge : public QWidget {
public:
    explicit ClockBadge(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(72, 72);
        auto* icon = new SvgIcon(kClockIcon, 36, appColors().primary, IconBlendMode::srcIn, this);
        // Centres the icon by hand, as the badge has no layout: (72 - 36) / 2 = 18 on each side.
        icon->setGeometry(18, 18, 36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(appColors().primary, 0.12));
        painter.drawEllipse(rect());
    }
};

} // namespace

// Shows the two largest units that apply and drops the rest. 93,784 seconds are 1,563 minutes, 26
// hours and 1 day, so the text is "1天 2小时". A negative span fails all three tests and falls
// through to plain seconds: 90 seconds late gives "-90秒", not minutes.
QString countdownText(qint64 micros)
{
    const qint64 seconds = micros / 1'000'000;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (days >= 1)
        return QStringLiteral("%1天 %2小时").arg(days).arg(hours % 24);
    if (hours >= 1)
        return QStringLiteral("%1小时 %2分钟").arg(hours).arg(minutes % 60);
    if (minutes >= 1)
        return QStringLiteral("%1分钟 %2秒").arg(minutes).arg(seconds % 60);
    return QStringLiteral("%1秒").arg(seconds);
}

UpcomingTaskView::UpcomingTaskView(TaskRunnerController& controller, QWidget* parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("UpcomingTaskView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The contents sit in a card of their own so that rebuild() can hide them while the view
    // itself, with its timer and connection, carries on.
    m_card = new QWidget(this);
    outer->addWidget(m_card);
    QVBoxLayout* column = centredColumn(m_card);
    column->addWidget(new ClockBadge(m_card), 0, Qt::AlignHCenter);
    column->addWidget(new AppText(kHeading, textStyle(TextOverflow::clip, double(M::kTitleSize), 600, Qt::AlignCenter), m_card));
    m_title = new AppText({}, textStyle(TextOverflow::ellipsis, double(M::kBodySize), 500, Qt::AlignCenter, 2), m_card);
    m_title->setObjectName(QStringLiteral("upcomingTitle"));
    column->addWidget(m_title);
    auto* box = new TintedBox(appColors().primary, true, m_card);
    m_countdownLabel = new AppText({}, textStyle(TextOverflow::clip, 22.0, 700, Qt::AlignCenter, 1, appColors().primary), box);
    m_countdownLabel->setObjectName(QStringLiteral("upcomingCountdown"));
    box->column()->addWidget(m_countdownLabel);
    column->addWidget(box, 0, Qt::AlignHCenter);
    auto* plannedRow = new QHBoxLayout;
    plannedRow->setSpacing(6);
    plannedRow->addStretch(1);
    plannedRow->addWidget(new SvgIcon(kClockIcon, 14, appColors().secondaryText, IconBlendMode::srcIn, m_card));
    m_planned = new AppText({}, textStyle(TextOverflow::clip, double(M::kCaptionSize), 400, Qt::AlignCenter, 1,
                                                 appColors().secondaryText),
                            m_card);
    m_planned->setObjectName(QStringLiteral("upcomingPlannedTime"));
    plannedRow->addWidget(m_planned);
    plannedRow->addStretch(1);
    column->addLayout(plannedRow);
    AppButtonOptions options;
    options.text = kRunNow;
    options.icon = new SvgIcon(kPlayIcon, 16, appColors().surface, IconBlendMode::srcIn);
    auto* run = new AppButton(ButtonSize::medium, ButtonType::primary, options, m_card);
    run->setObjectName(QStringLiteral("runNow"));
    run->setOnTap([this] { runNow(); });
    column->addWidget(run, 0, Qt::AlignHCenter);

    const std::shared_ptr<RunnerClock>& clock = m_controller.service().clock();
    // m_now needs a value before the first rebuild(), which counts from it, and the labels above
    // must already exist because rebuild() writes to them.
    m_now = clock->now();
    m_ticker = clock->makeTimer(true, [this] { tick(); });
    m_ticker->start(kTickMs);
    connect(&m_controller, &TaskRunnerController::changed, this, &UpcomingTaskView::rebuild);
    rebuild();
}

// The timer's callback captures this view, so it is stopped before the members are destroyed. The
// destructor is defined here because the header only declares RunnerTimer, and unique_ptr needs
// the complete type to delete it.
UpcomingTaskView::~UpcomingTaskView()
{
    m_ticker->stop();
}

QString UpcomingTaskView::titleText() const
{
    return m_title->text();
}

QString UpcomingTaskView::plannedTimeText() const
{
    return m_planned->text();
}

// Asks for the card's own hidden flag. isVisible() would also be false whenever a parent is not
// shown.
bool UpcomingTaskView::showsCard() const
{
    return !m_card->isHidden();
}

// Asks the controller for the next task at the moment of the click, so it may differ from the
// title last drawn. Without a next task nothing happens.
void UpcomingTaskView::runNow()
{
    if (const std::optional<PlannedTask> next = m_controller.nextScheduledTask())
        (void)m_controller.executeTaskNow(next->id);
}

void UpcomingTaskView::tick()
{
    m_now = m_controller.service().clock()->now();
    rebuild();
}

void UpcomingTaskView::rebuild()
{
    const std::optional<QDateTime>& next = m_controller.state().nextRunTime;
    m_card->setVisible(next.has_value());
    // The labels keep their old texts while the card is hidden, but m_countdown is cleared, so
    // countdown() returns an empty string.
    if (!next) {
        m_countdown.clear();
        return;
    }
    // msecsTo() gives milliseconds and countdownText() takes microseconds, hence the factor:
    // 61,500 ms become 61,500,000 and read "1分钟 1秒". The result is negative once the planned time
    // has passed.
    m_countdown = countdownText(m_now.msecsTo(*next) * 1000);
    m_countdownLabel->setText(m_countdown);
    // The run time and the task are looked up separately, so a time can be present without a task;
    // the title then falls back to kNoTask.
    const std::optional<PlannedTask> task = m_controller.nextScheduledTask();
    m_title->setText(task ? task->title : kNoTask);
    m_planned->setText(QStringLiteral("计划执行时间: ") + next->toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

} // namespace ltt::tasks

#include "moc_upcoming_task_view.cpp"
