/*
 * Shows the controller's run state as texts, a percentage and an animated bar. The status label
 * and the progress header connect to the controller's changed signal in their constructors and
 * call refresh() once themselves, so they are filled before the first signal arrives. The header
 * also depends on the width of its window, which it watches through an event filter. The idle
 * placeholder and the starting card are built once and do not change afterwards.
 */
#include "tasks/ui/run_status_views.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tasks/task_runner_controller.h"
#include "tasks/ui/run_view_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

using M = RunViewMetrics;

const QString kIdleIcon = QStringLiteral("assets/icons/runner/idle.svg");
const QString kStopIcon = QStringLiteral("assets/icons/runner/stop.svg");

AppText* boldText(const QString& text, int size, QWidget* parent, Qt::Alignment align = Qt::AlignCenter)
{
    return new AppText(text, textStyle(TextOverflow::ellipsis, double(size), 700, align, 2), parent);
}

// The bar: a grey track across the full width and the filled part from its left end.
class ProgressBar : public QWidget {
public:
    ProgressBar(const double& fill, QWidget* parent) : QWidget(parent), m_fill(fill) { setFixedHeight(M::kBarHeight); }

protected:
    // The colour is looked up on each paint, so a changed theme colour shows at the next repaint.
    void paintEvent(QPaintEvent*) override { paintRunBar(this, m_fill, appColors().primary); }

private:
    // Refers to the header's own m_fill, so the animation only writes that number and asks for a
    // repaint. Binding a temporary here would leave it dangling.
    const double& m_fill;
};

} // namespace

QString runStatusLabelText(TaskExecutionStep step)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added step. The return after the switch catches values outside the enum and gives the same
    // text as timeout.
    switch (step) {
    case TaskExecutionStep::none: return QStringLiteral("准备中");
    case TaskExecutionStep::starting: return QStringLiteral("开始执行");
    case TaskExecutionStep::executing: return QStringLiteral("执行任务中");
    case TaskExecutionStep::completed: return QStringLiteral("任务已完成");
    case TaskExecutionStep::failed: return QStringLiteral("任务执行失败");
    case TaskExecutionStep::timeout: return QStringLiteral("未知状态");
    case TaskExecutionStep::creating: return QStringLiteral("创建爆文中");
    }
    return QStringLiteral("未知状态");
}

QString runPhaseText(TaskExecutionStep step)
{
    switch (step) {
    case TaskExecutionStep::starting: return QStringLiteral("正在准备任务资源");
    case TaskExecutionStep::executing: return QStringLiteral("正在进行 AI 创作");
    case TaskExecutionStep::completed: return QStringLiteral("任务已成功完成");
    case TaskExecutionStep::failed: return QStringLiteral("任务执行出现错误");
    case TaskExecutionStep::creating: return QStringLiteral("正在创建爆文");
    case TaskExecutionStep::none:
    case TaskExecutionStep::timeout: return {};
    }
    return {};
}

double progressFillWidth(int windowWidth, int progress)
{
    // Dividing by 100.0 keeps the fraction that an integer division would drop. A 1000 pixel
    // window at progress 50 gives 500 times the share.
    return M::kBarWindowShare * windowWidth * progress / 100.0;
}

NoRunningTaskView::NoRunningTaskView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NoRunningTaskView"));
    QVBoxLayout* column = centredColumn(this);
    column->addWidget(new SvgIcon(kIdleIcon, M::kLargeIcon, appColors().hint, IconBlendMode::srcIn, this), 0, Qt::AlignHCenter);
    column->addWidget(boldText(kTitle, M::kTitleSize, this));
    auto* hint = new AppText(kHint, textStyle(TextOverflow::ellipsis, double(M::kBodySize), 400, Qt::AlignCenter, 2,
                                                     appColors().hint),
                             this);
    column->addWidget(hint);
}

// The task is read only during construction; a title changed later does not reach this card.
TaskStartingView::TaskStartingView(const PlannedTask& task, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TaskStartingView"));
    QVBoxLayout* column = centredColumn(this);
    column->addWidget(new Spinner(40, 3, std::nullopt, this), 0, Qt::AlignHCenter);
    column->addWidget(boldText(kTitle, M::kTitleSize, this));
    auto* box = new TintedBox(withAlpha(appColors().primary, 0.1), false, this);
    auto* title = new AppText(task.title, textStyle(TextOverflow::ellipsis, double(M::kBodySize), 500, Qt::AlignCenter, 3), box);
    title->setObjectName(QStringLiteral("startingTaskTitle"));
    box->column()->addWidget(title);
    column->addWidget(box);
}

RunStatusLabel::RunStatusLabel(TaskRunnerController& controller, std::optional<PlannedTask> task, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("RunStatusLabel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Starts empty and gets its text from the refresh() at the end of the constructor, so it must
    // exist before that call.
    m_label = boldText({}, M::kTitleSize, this);
    column->addWidget(m_label);
    // This line is written once from the given task; refresh() touches only the status text above
    // it.
    if (task) {
        auto* running = new AppText(QStringLiteral("正在执行: ") + task->title,
                                    textStyle(TextOverflow::ellipsis, double(M::kBodySize), 400, Qt::AlignCenter, 2), this);
        running->setObjectName(QStringLiteral("runStatusTask"));
        column->addWidget(running);
    }
    connect(&m_controller, &TaskRunnerController::changed, this, &RunStatusLabel::refresh);
    refresh();
}

QString RunStatusLabel::labelText() const
{
    return m_label->text();
}

void RunStatusLabel::refresh()
{
    m_label->setText(runStatusLabelText(m_controller.state().runStatus));
}

RunProgressHeader::RunProgressHeader(TaskRunnerController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("RunProgressHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new AppText(kCaption, textStyle(TextOverflow::ellipsis, double(M::kBodySize), 500), this));
    // The bar receives m_fill by reference, and the handler below changes that same member.
    m_bar = new ProgressBar(m_fill, this);
    column->addWidget(m_bar);
    auto* row = new QHBoxLayout;
    m_percent = new AppText({}, textStyle(TextOverflow::clip, double(M::kBodySize), 700), this);
    m_percent->setObjectName(QStringLiteral("runProgressPercent"));
    m_phase = new AppText({}, textStyle(TextOverflow::ellipsis, double(M::kCaptionSize), 400, Qt::AlignRight | Qt::AlignVCenter, 1,
                                               appColors().secondaryText),
                          this);
    m_phase->setObjectName(QStringLiteral("runProgressPhase"));
    row->addWidget(m_percent);
    row->addStretch(1);
    row->addWidget(m_phase, 1);
    column->addLayout(row);

    m_animation->setDuration(M::kBarAnimationMs);
    // Runs for each animation step: the new width must be stored before update(), because the bar
    // reads it when it paints.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fill = value.toDouble();
        m_bar->update();
    });
    connect(&m_controller, &TaskRunnerController::changed, this, &RunProgressHeader::refresh);
    refresh();
}

QString RunProgressHeader::percentText() const
{
    return m_percent->text();
}

QString RunProgressHeader::phaseText() const
{
    return m_phase->text();
}

bool RunProgressHeader::eventFilter(QObject* watched, QEvent* event)
{
    // A resize changes the bar's target although the controller signals nothing. The event is
    // passed on to the base class, so the window still handles it.
    if (watched == m_window && event->type() == QEvent::Resize)
        refresh();
    return QWidget::eventFilter(watched, event);
}

void RunProgressHeader::showEvent(QShowEvent* event)
{
    // The header may be shown in a different window than before, so the filter moves along with
    // it. m_window is a QPointer and turns null if the old window is destroyed, in which case
    // there is nothing to remove.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    // Before the header sits in its final window, window() can return another widget with another
    // width, so the target is worked out again here.
    refresh();
    QWidget::showEvent(event);
}

void RunProgressHeader::refresh()
{
    const TaskRunnerState& state = m_controller.state();
    m_percent->setText(QString::number(state.progress) + QStringLiteral("%"));
    m_phase->setText(runPhaseText(state.runStatus));
    const double target = progressFillWidth(window()->width(), state.progress);
    // qFuzzyCompare is unreliable near zero, hence the shift by 1: targets 0 and 0 are compared as
    // 1 and 1. An unchanged target leaves a running animation alone, while the texts above have
    // already been updated.
    if (qFuzzyCompare(target + 1, m_target + 1))
        return;
    m_target = target;
    // start() does nothing on a running animation, so it is stopped first. The new run begins at
    // the width now drawn, which avoids a jump: a bar at 150 on its way to 200 that gets the
    // target 300 moves from 150 to 300.
    m_animation->stop();
    m_animation->setStartValue(m_fill);
    m_animation->setEndValue(target);
    m_animation->start();
}

StopTaskButton::StopTaskButton(TaskRunnerController& controller, QWidget* parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("StopTaskButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    AppButtonOptions options;
    options.text = kText;
    options.icon = new SvgIcon(kStopIcon, 18, RunColors::failure(), IconBlendMode::srcIn);
    options.textColor = RunColors::failure();
    auto* button = new AppButton(ButtonSize::medium, ButtonType::none, options, this);
    button->setObjectName(QStringLiteral("stopTask"));
    button->setOnTap([this] { press(); });
    row->addWidget(button);
}

// Passes the request on without looking at the run state, and drops the returned value.
void StopTaskButton::press()
{
    // The controller tells the user how the stop went.
    (void)m_controller.stopRunningTask();
}

} // namespace ltt::tasks

#include "moc_run_status_views.cpp"
