/*
 * Shows one task in a panel that slides and fades in, and polls the service for that task while it
 * runs and the panel is visible. A task arrives through setTask or a poll's answer; both store it
 * in m_currentTask and call rebuildSections, which remakes the sections whose compared values
 * changed. Answers also go to the shared GlobalTaskCubit. Showing, hiding and setTask start and
 * stop the timer, and each stop raises m_pollRound so that a late answer is not drawn. After
 * dispose(), on close or destruction, the panel neither polls nor rebuilds.
 */
#include "studio/tasks/board/task_preview_panel.h"

#include "core/user_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "studio/tasks/board/task_board_palette.h"
#include "studio/tasks/board/task_board_values.h"
#include "studio/tasks/board/task_points_history.h"
#include "studio/tasks/global_task_api_service.h"
#include "studio/tasks/global_task_cubit.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::studio::tasks {

namespace {

const QColor kAdvancedPurple(0xA9, 0x7D, 0xF4);
constexpr int kBarHeight = 8;

// Paints with a callback and repaints at every step of the pulse.
class PanelPulseView : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRectF&)>;
    // The view is the connection's context, so a section that is remade takes its views'
    // connections along, while the pulse belongs to the panel and lives on. `paint` runs at each
    // repaint, so what it captures must live as long as the view.
    PanelPulseView(QVariantAnimation* pulse, Paint paint, QWidget* parent) : QWidget(parent), m_paint(std::move(paint))
    {
        connect(pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, QRectF(rect()));
    }

private:
    Paint m_paint;
};

// The overview's title and description, which people copy from.
QLabel* selectableText(const QString& text, double size, int weight, QColor colour, QWidget* parent,
                       const QString& objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Plain text keeps markup-like characters in a task's title or description as typed instead of
    // letting the label interpret them.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(uiFont(size, weight));
    QPalette look = label->palette();
    look.setColor(QPalette::WindowText, colour);
    label->setPalette(look);
    return label;
}

// The wrapping row of the overview's tags.
class PanelTagFlow : public QWidget {
public:
    static constexpr int kGap = 8;
    static constexpr int kLineGap = 6;
    using QWidget::QWidget;

    // Adding does not place the tag: positions are set in resizeEvent, so add the tags before the
    // flow is laid out. They show in the order added.
    void add(QWidget* tag)
    {
        tag->setParent(this);
        m_tags.push_back(tag);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return {200, arrange(200, false)}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    // The same code measures and places, so the height reported and the lines drawn agree. `line`
    // is the tallest tag of the current line. With width 200 and tags 90, 80 and 60 wide, all 24
    // high, the first two sit at x 0 and 98; the third would end at 186 + 60 = 246, so it goes to
    // x 0, y 24 + 6 = 30, and the height is 30 + 24 = 54. No tags give 0.
    int arrange(int width, bool place) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget* tag : m_tags) {
            const QSize size = tag->sizeHint();
            // `x > 0` lets a tag wider than the whole line stay at its start; without it such a
            // first tag would move down by a line gap for nothing.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + kLineGap;
                line = 0;
            }
            if (place)
                tag->setGeometry(x, y, size.width(), size.height());
            x += size.width() + kGap;
            line = std::max(line, size.height());
        }
        return y + line;
    }

    std::vector<QWidget*> m_tags;
};

void logPollFailure(const QString& text)
{
    qDebug().noquote() << QStringLiteral("TaskPreviewPanel: 轮询失败 - Error: ") + text;
}

// Turns the running 0 to 1 into a rise and fall: 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 0.5, and
// both ends give 0, so the loop has no jump.
double pulseShape(double t)
{
    // One run forward and one back per period of twice the pulse's length.
    return t < 0.5 ? 2 * t : 2 - 2 * t;
}

} // namespace

TaskPreviewPanel::TaskPreviewPanel(TaskPreviewInputs inputs, QWidget* parent)
    : QWidget(parent),
      m_currentTask(std::move(inputs.task)),
      m_onClose(std::move(inputs.onClose)),
      m_onResults(std::move(inputs.onResults)),
      m_service(std::move(inputs.service)),
      m_slide(new QVariantAnimation(this)),
      m_fade(new QVariantAnimation(this)),
      m_pulse(new QVariantAnimation(this)),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_frame(new QWidget(this))
{
    const StudioPalette& palette = studioPalette();
    m_frame->setObjectName(QStringLiteral("panelFrame"));
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    auto* header = new QWidget(m_frame);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 12, 12);
    headerRow->setSpacing(8);
    headerRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/tasks/details.svg"), 18, palette.accentBlue,
                                     IconBlendMode::srcIn, header));
    headerRow->addWidget(section::text(QStringLiteral("任务详情"), 16, 600, palette.text, header), 1);
    AppIconButtonOptions closeOptions;
    closeOptions.iconColor = palette.secondaryText;
    closeOptions.tooltip = QStringLiteral("关闭");
    auto* close = new AppIconButton(
        28, QStringLiteral("assets/icons/tasks/close.svg"),
        [this] {
            if (m_onClose)
                m_onClose();
        },
        closeOptions, header);
    close->setObjectName(QStringLiteral("closePanel"));
    headerRow->addWidget(close);
    frameLayout->addWidget(header);
    auto* rule = new TaskTintedBox(palette.divider, Qt::transparent, 0, m_frame);
    rule->setFixedHeight(1);
    frameLayout->addWidget(rule);

    auto* scroll = new QScrollArea(m_frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(content);
    // setWidget turns the content's own fill on; the panel paints the one background.
    content->setAutoFillBackground(false);
    frameLayout->addWidget(scroll, 1);

    m_slide->setDuration(kSlideMs);
    m_slide->setStartValue(1.0);
    m_slide->setEndValue(0.0);
    m_slide->setEasingCurve(cubicBezier(0.215, 0.61, 0.355, 1.0));
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { placeFrame(); });
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // Set before the first paint, or the frame would show at full strength until the fade's first
    // step.
    m_opacity->setOpacity(0);
    m_frame->setGraphicsEffect(m_opacity);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_opacity)
            m_opacity->setOpacity(v.toDouble());
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // The effect renders the whole panel off-screen at every repaint; once shown it is not needed.
        m_frame->setGraphicsEffect(nullptr);
        // The widget owned the effect and has just deleted it, so the pointer must not be used
        // again; the fade's value handler tests it.
        m_opacity = nullptr;
    });
    m_pulse->setDuration(2 * kPulseMs);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setLoopCount(-1);

    rebuildSections();
    m_slide->start();
    m_fade->start();
    // The panel is not visible yet here, so for a running task this only notes that polling is
    // wanted, and showEvent starts it.
    updateTaskPolling();
    onStudioPaletteChanged(this, [this] {
        // Section widgets take their colours when they are made, so another palette needs all of
        // them made again even though the task is the same.
        if (!m_disposed)
            rebuildSections(true);
    });
}

TaskPreviewPanel::~TaskPreviewPanel()
{
    dispose();
}

// Takes effect once, on closing or destruction, whichever comes first. The flag is permanent:
// showEvent, setTask and a late answer test it, so a closed panel does not start polling again
// when it is shown once more.
void TaskPreviewPanel::dispose()
{
    if (m_disposed)
        return;
    stopTaskPolling();
    m_disposed = true;
    m_slide->stop();
    m_fade->stop();
    m_pulse->stop();
}

void TaskPreviewPanel::closeEvent(QCloseEvent* event)
{
    dispose();
    QWidget::closeEvent(event);
}

// Polling wanted while hidden starts now. Qt marks the widget visible before it sends this event,
// so the isVisible() tests in resumeTaskPolling and startTaskPolling pass.
void TaskPreviewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_resumeWhenShown && !m_disposed) {
        m_resumeWhenShown = false;
        resumeTaskPolling();
    }
}

void TaskPreviewPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_disposed || !m_timer)
        return;
    // A request already sent still runs on; stopping raises the round, so its answer can update
    // the task list but is not drawn here.
    stopTaskPolling();
    m_pulse->stop();
    m_resumeWhenShown = true;
}

void TaskPreviewPanel::setPollInterval(int ms)
{
    // At least 1 ms, since a zero interval would make the timer fire on each pass of the event
    // loop.
    m_pollIntervalMs = std::max(1, ms);
    // At the slow pace the timer keeps its interval; the new one applies once pollTask returns to
    // the normal pace or polling restarts.
    if (m_timer && !m_slowPace)
        m_timer->setInterval(m_pollIntervalMs);
}

void TaskPreviewPanel::setOnResults(std::function<void()> onResults)
{
    const bool had = bool(m_onResults);
    m_onResults = std::move(onResults);
    // Only whether there is a callback changes what is drawn, namely the results link. Swapping
    // one callback for another needs no rebuild, since the link looks up m_onResults when tapped.
    if (had != bool(m_onResults) && !m_disposed)
        rebuildSections();
}

void TaskPreviewPanel::setTask(const GlobalTask& task)
{
    if (m_disposed)
        return;
    // A task equal in these four values is ignored whole. Going on would restart polling with a
    // request at once and reset the count of unchanged polls, so a host that repeats its state
    // would defeat the pacing.
    if (task.id == m_currentTask.id && task.status == m_currentTask.status
        && task.progressPercentage() == m_currentTask.progressPercentage()
        && task.isPrimaryModel == m_currentTask.isPrimaryModel)
        return;
    m_currentTask = task;
    rebuildSections();
    updateTaskPolling();
}

double TaskPreviewPanel::pulse() const
{
    // 0 while stopped, which gives the painters their faintest state: the bar's light coat at
    // alpha 0.3 and the running icon at opacity 0.5.
    if (m_pulse->state() != QAbstractAnimation::Running)
        return 0;
    return pulseShape(m_pulse->currentValue().toDouble());
}

bool TaskPreviewPanel::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void TaskPreviewPanel::updateTaskPolling()
{
    stopTaskPolling();
    if (m_disposed)
        return;
    resumeTaskPolling();
}

void TaskPreviewPanel::resumeTaskPolling()
{
    if (isRunning(m_currentTask.status)) {
        startTaskPolling();
        if (isVisible() && m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
    } else {
        m_pulse->stop();
        m_pulse->setCurrentTime(0);
    }
}

void TaskPreviewPanel::startTaskPolling()
{
    if (m_disposed || m_currentTask.id.isEmpty())
        return;
    // Made before it is shown, or kept hidden: one request per 3 s is allowed for a task on screen.
    if (!isVisible()) {
        m_resumeWhenShown = true;
        return;
    }
    m_resumeWhenShown = false;
    const QString taskId = m_currentTask.id;
    qDebug().noquote() << QStringLiteral("TaskPreviewPanel: 启动任务轮询 - TaskId: ") + taskId;
    m_unchangedPolls = 0;
    m_slowPace = false;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_pollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this, taskId] {
        if (m_disposed) {
            stopTaskPolling();
            return;
        }
        (void)pollTask(taskId);
    });
    m_timer->start();
    // The first request goes out at once instead of after an interval. Only one may be in flight,
    // so if an earlier one, perhaps for another task, is still waiting, the wish is noted and
    // pollTask serves it at its end.
    if (m_pollInFlight)
        m_pollWanted = true;
    else
        (void)pollTask(taskId);
}

void TaskPreviewPanel::stopTaskPolling()
{
    if (m_timer) {
        m_timer->stop();
        // deleteLater because the stop can come from the timer's own timeout, where deleting it at
        // once would destroy the object that is still sending the signal.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    m_pollWanted = false;
    // Requests on their way carry the older number, which tells pollTask not to draw their
    // answers.
    ++m_pollRound;
    qDebug().noquote() << QStringLiteral("TaskPreviewPanel: 停止任务轮询");
}

// Sends one request and takes its answer through the panel, the task list and the pacing. The id
// is passed by value because the coroutine outlives the call that began it. After the wait the
// panel may be gone or closed, so `self` is tested before any member is touched; the service, the
// list and the answer are held by the coroutine itself.
QCoro::Task<> TaskPreviewPanel::pollTask(QString taskId)
{
    if (m_disposed || m_pollInFlight)
        co_return;
    const std::shared_ptr<GlobalTaskCubit> cubit = findHolder<GlobalTaskCubit>(this);
    if (!cubit || !m_service) {
        logPollFailure(QStringLiteral("Exception: 未找到任务列表"));
        co_return;
    }
    const std::shared_ptr<GlobalTaskApiService> service = m_service;
    const quint64 round = m_pollRound;
    QPointer<TaskPreviewPanel> self(this);
    m_pollInFlight = true;
    m_pollWanted = false;
    auto request = service->getTask(taskId);
    const Result<GlobalTask> answer = co_await std::move(request);
    if (!self || m_disposed)
        co_return;
    m_pollInFlight = false;
    const GlobalTask before = m_currentTask;
    // Counted as unchanged until shown otherwise: a failed request adds to the count too, and only
    // an answer with a different status or progress sets it back to 0.
    ++m_unchangedPolls;
    if (!answer.ok()) {
        logPollFailure(failureText(answer.error()));
    } else {
        const GlobalTask& task = *answer;
        if (task.status != before.status || task.progressPercentage() != before.progressPercentage())
            m_unchangedPolls = 0;
        qDebug().noquote() << QStringLiteral("TaskPreviewPanel: 轮询成功 - Status: ") + enumInfo(task.status).label
                + QStringLiteral(", Progress: ") + QString::number(task.progressPercentage(), 'f', 1)
                + QStringLiteral("%");
        // The answer is drawn only if the panel still shows that task and polling was not stopped
        // since the request. If setTask went from task A to B meanwhile, A's answer fails both
        // tests but still reaches the list below.
        const bool shown = task.id == m_currentTask.id && round == m_pollRound;
        if (shown) {
            m_currentTask = task;
            rebuildSections();
        }
        // Comes after m_currentTask is set: should the list's change lead the host to call setTask
        // with the task just drawn, its values are equal by then and the call does nothing.
        cubit->replaceTask(task, [id = task.id](const GlobalTask& t) { return t.id == id; });
        // Handlers of the list's change may have closed or deleted the panel during the call, so
        // both tests are made again.
        if (!self || m_disposed)
            co_return;
        // Only running tasks are polled: one that runs no more has spent what its outputs cost.
        if (!isRunning(task.status)) {
            if (const std::shared_ptr<UserBloc> points = findHolder<UserBloc>(this))
                points->add(UserEvent::refresh());
        }
        if (shown && !isRunning(task.status)) {
            stopTaskPolling();
            m_pulse->stop();
            m_pulse->setCurrentTime(0);
        }
    }
    // A timer of another round belongs to polling that began anew, and its pace is not this
    // answer's to change.
    if (m_timer && round == m_pollRound) {
        // A task that stays where it is still ends some time: slower, but never stopped, so the
        // card does not keep showing it running.
        if (!m_slowPace && m_unchangedPolls >= m_maxUnchangedPolls) {
            logPollFailure(QStringLiteral("任务长时间没有变化，放慢轮询"));
            m_slowPace = true;
            m_timer->setInterval(m_slowPollIntervalMs);
        } else if (m_slowPace && m_unchangedPolls == 0) {
            m_slowPace = false;
            m_timer->setInterval(m_pollIntervalMs);
        }
    }
    // Serves the request startTaskPolling could not send. It asks for the current task, which may
    // not be the one this call polled.
    if (m_pollWanted && m_timer && !m_pollInFlight)
        (void)pollTask(m_currentTask.id);
}

void TaskPreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFrame();
}

void TaskPreviewPanel::placeFrame()
{
    // A slide that is not running either has not started, at time 0, and the frame waits just
    // outside at the right, or is finished or stopped, and the frame is in place. In a panel 400
    // wide a value of 0.25 puts the frame at x 100; its size stays that of the full panel, so the
    // content is not laid out again at each step.
    const double offset = m_slide->state() == QAbstractAnimation::Running ? m_slide->currentValue().toDouble()
                                                                           : (m_slide->currentTime() > 0 ? 0.0 : 1.0);
    m_frame->setGeometry(int(offset * width()), 0, width(), height());
}

void TaskPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painted by the panel, not the frame, so the background stands still at full strength while
    // the frame slides and fades over it.
    painter.fillRect(rect(), studioPalette().panelFill);
}

void TaskPreviewPanel::rebuildSections(bool all)
{
    const GlobalTask& task = m_currentTask;
    // A reference, so the comparisons below must be finished before m_sectionsTask takes the new
    // task; after that each would compare the task with itself.
    const GlobalTask& was = m_sectionsTask;
    const bool withResults = bool(m_onResults);
    // Only the first assignment is drawn, so a change in the others does not count.
    const auto assignment = [](const GlobalTask& t) {
        return t.assignments.empty() ? std::nullopt : std::optional<TaskAssignment>(t.assignments.front());
    };
    const auto outputs = [](const GlobalTask& t) {
        return t.knowledgeCore ? t.knowledgeCore->artifacts : std::vector<KnowledgeArtifact> {};
    };
    // A changed poll mostly moves the progress: the other sections, and a selection the user
    // holds in the title, stay as they are.
    const bool fresh = all || !m_sectionsContent;
    // One flag per section, in the order overview, execution, studio, points, history; the switch
    // below relies on the same order. A value newly drawn by a section must also be compared here,
    // or the section keeps showing the old one. If a poll changes only the first assignment's
    // progress from 40 to 45, the second flag is set while the overview stays untouched.
    const std::array<bool, 5> changed {
        fresh || task.title != was.title || task.description != was.description || task.status != was.status
            || task.isPrimaryModel != was.isPrimaryModel || task.complexity != was.complexity
            || task.priority != was.priority,
        fresh || task.status != was.status || assignment(task) != assignment(was),
        fresh || executingStudioSummary(task) != executingStudioSummary(was),
        fresh || withResults != m_sectionsWithResults || taskPointsFigures(task) != taskPointsFigures(was)
            || outputs(task) != outputs(was) || isRunning(task.status) != isRunning(was.status),
        fresh || taskHistoryEntries(task) != taskHistoryEntries(was),
    };
    m_sectionsTask = task;
    m_sectionsWithResults = withResults;
    if (fresh) {
        retireWidget(m_sectionsContent);
        m_sectionsContent = new QWidget(m_sections->parentWidget());
        auto* column = new QVBoxLayout(m_sectionsContent);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kSectionGap);
        // Empty placeholders fix each section's slot in the column, so the loop below can swap a
        // section in place. All flags are set when `fresh` is, so each placeholder is replaced at
        // once.
        for (QWidget*& widget : m_sectionWidgets) {
            widget = new QWidget(m_sectionsContent);
            column->addWidget(widget);
        }
        column->addStretch(1);
        m_sections->addWidget(m_sectionsContent);
    }
    for (std::size_t i = 0; i < m_sectionWidgets.size(); ++i) {
        if (!changed[i])
            continue;
        QWidget* made = nullptr;
        switch (i) {
        case 0: made = overviewSection(m_sectionsContent); break;
        case 1: made = executionSection(m_sectionsContent); break;
        case 2: made = studioSection(m_sectionsContent); break;
        case 3: {
            std::function<void()> onResults;
            // The link calls whatever m_onResults holds at the tap, which lets setOnResults
            // exchange the callback without a rebuild. With no callback `onResults` stays empty
            // and the link is left out.
            if (m_onResults)
                onResults = [this] {
                    if (m_onResults)
                        m_onResults();
                };
            made = new TaskPointsSection(m_currentTask, onResults, m_sectionsContent);
            break;
        }
        default: made = new TaskHistorySection(m_currentTask, m_sectionsContent); break;
        }
        // replaceWidget hands back the layout item of the old widget, which the caller must
        // delete; the old widget itself is dealt with on the next line.
        delete m_sectionsContent->layout()->replaceWidget(m_sectionWidgets[i], made);
        retireWidget(std::exchange(m_sectionWidgets[i], made));
        // Showing a section lays out everything above it; a panel not shown yet shows its
        // sections with itself, laid out once at the size it gets.
        if (m_sectionsContent->isVisible())
            made->show();
    }
}

QWidget* TaskPreviewPanel::overviewSection(QWidget* parent)
{
    const StudioPalette& palette = studioPalette();
    const GlobalTask& task = m_currentTask;
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(selectableText(task.title, 18, 600, palette.text, content, QStringLiteral("panelTitle")), 1);
    const TaskEnumInfo& status = enumInfo(task.status);
    QWidget* statusChip = section::chip(status.label, rgbColour(status.colour), content, 12);
    statusChip->setObjectName(QStringLiteral("statusChip"));
    // Aligned to the top, so the chip stays beside the first line when a long title wraps.
    titleRow->addWidget(statusChip, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    if (!task.description.isEmpty()) {
        column->addWidget(
            selectableText(task.description, 14, 400, palette.secondaryText, content, QStringLiteral("panelDescription")));
    }
    auto* tags = new PanelTagFlow(content);
    tags->setObjectName(QStringLiteral("overviewTags"));
    if (task.isPrimaryModel.value_or(false))
        tags->add(section::chip(QStringLiteral("高级模型"), kAdvancedPurple, tags, 11,
                                QStringLiteral("assets/icons/tasks/advanced_model.svg")));
    const TaskEnumInfo& complexity = enumInfo(task.complexity);
    tags->add(section::chip(QStringLiteral("复杂度：") + complexity.label, rgbColour(complexity.colour), tags, 11,
                            QStringLiteral("assets/icons/tasks/complexity.svg")));
    const TaskEnumInfo& priority = enumInfo(task.priority);
    tags->add(section::chip(QStringLiteral("优先级：") + priority.label, rgbColour(priority.colour), tags, 11,
                            QStringLiteral("assets/icons/tasks/priority.svg")));
    column->addWidget(tags);
    return section::box(content, parent, std::nullopt, 16);
}

QWidget* TaskPreviewPanel::executionSection(QWidget* parent)
{
    const StudioPalette& palette = studioPalette();
    const GlobalTask& task = m_currentTask;
    auto* sectionWidget = new QWidget(parent);
    sectionWidget->setObjectName(QStringLiteral("executionSection"));
    auto* column = new QVBoxLayout(sectionWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(section::titleRow(QStringLiteral("assets/icons/tasks/running.svg"), palette.accentBlue,
                                        QStringLiteral("执行状态"), 15, nullptr, sectionWidget));
    if (task.assignments.empty()) {
        column->addWidget(section::notice(QStringLiteral("任务尚未分配到工作室"), sectionWidget));
        return sectionWidget;
    }
    const TaskAssignment& assignment = task.assignments.front();
    // The bar shows the first assignment's progress, while `running` and the status box go by the
    // task's status. The painters below capture these values by copy, so a change shows only after
    // the section is remade.
    const double p = assignment.progressPercentage;
    const QColor colour = taskProgressColor(p);
    const bool running = isRunning(task.status);
    auto* content = new QWidget(sectionWidget);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    auto* bar = new PanelPulseView(
        m_pulse,
        [this, p, colour, running](QPainter& painter, const QRectF& area) {
            const StudioPalette& pal = studioPalette();
            const double radius = kBarHeight / 2.0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(pal.outlineGrey, 0.18));
            painter.drawRoundedRect(area, radius, radius);
            // Clamped so that the fill stays in the track: with a width of 300, a progress of 45
            // fills 135, and 120 fills 300, not 360.
            const QRectF filled(area.left(), area.top(), area.width() * std::clamp(p / 100.0, 0.0, 1.0), area.height());
            if (filled.width() <= 0)
                return;
            painter.setBrush(colour);
            painter.drawRoundedRect(filled, radius, radius);
            if (running) {
                painter.setBrush(withAlpha(colour.lighter(140), 0.3 + 0.3 * pulse()));
                painter.drawRoundedRect(filled, radius, radius);
            }
        },
        content);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setFixedHeight(kBarHeight);
    inner->addWidget(bar);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(6);
    auto* percent = section::text(QString::number(p, 'f', 1) + QStringLiteral("% 完成"), 12, 600, colour, content);
    percent->setObjectName(QStringLiteral("progressText"));
    figures->addWidget(percent);
    if (running) {
        auto* spinner = new Spinner(12, 1.5, colour, content);
        spinner->setFixedSize(12, 12);
        figures->addWidget(spinner);
    }
    figures->addStretch(1);
    auto* steps = section::text(QString::number(assignment.currentStep) + QStringLiteral("/")
                                + QString::number(assignment.totalSteps) + QStringLiteral(" 步骤"),
                            12, 400, palette.secondaryText, content);
    steps->setObjectName(QStringLiteral("stepsText"));
    figures->addWidget(steps);
    inner->addLayout(figures);

    const TaskEnumInfo& status = enumInfo(task.status);
    const QColor statusColour = rgbColour(status.colour);
    auto* statusBox = new TaskTintedBox(withAlpha(statusColour, 0.08), withAlpha(statusColour, 0.2), 8, content);
    auto* statusRow = new QHBoxLayout(statusBox);
    statusRow->setContentsMargins(10, 8, 10, 8);
    statusRow->setSpacing(8);
    auto* dot = new TaskTintedBox(statusColour, Qt::transparent, 4, statusBox);
    dot->setFixedSize(8, 8);
    statusRow->addWidget(dot);
    statusRow->addWidget(section::text(status.label, 13, 600, statusColour, statusBox));
    if (task.status == GlobalTaskStatus::failed) {
        // The failure text is cut to one line, so the tooltip carries it in full; a missing
        // message leaves both empty.
        const QString reason = assignment.workingData.statusMessage.value_or(QString());
        auto* message = section::text(reason, 12, 400, statusColour, statusBox);
        message->setObjectName(QStringLiteral("failureText"));
        message->setToolTip(reason);
        statusRow->addWidget(message, 1);
    } else {
        statusRow->addStretch(1);
    }
    if (running) {
        auto* icon = new PanelPulseView(
            m_pulse,
            [this, statusColour](QPainter& painter, const QRectF& area) {
                painter.setOpacity(0.5 + 0.5 * pulse());
                painter.drawPixmap(area.topLeft(),
                                   renderSvgIcon(QStringLiteral("assets/icons/tasks/running.svg"),
                                                 area.size().toSize(), statusColour, IconBlendMode::srcIn,
                                                 devicePixelRatioF()));
            },
            statusBox);
        icon->setFixedSize(14, 14);
        statusRow->addWidget(icon);
    }
    inner->addWidget(statusBox);
    column->addWidget(section::box(content, sectionWidget));
    return sectionWidget;
}

QWidget* TaskPreviewPanel::studioSection(QWidget* parent)
{
    const StudioPalette& palette = studioPalette();
    const std::optional<ExecutingStudioSummary> studio = executingStudioSummary(m_currentTask);
    auto* sectionWidget = new QWidget(parent);
    sectionWidget->setObjectName(QStringLiteral("studioSection"));
    auto* column = new QVBoxLayout(sectionWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QWidget* open = nullptr;
    if (studio) {
        // The closure keeps its own copy of the id. It stays that of the studio shown, because a
        // different summary remakes the section.
        open = section::linkButton(
            QStringLiteral("查看工作室"),
            [this, id = studio->id] {
                navigateWithHistory(this, QStringLiteral("/ai_studio_detail"), QVariantMap {{QStringLiteral("studioId"), id}});
            },
            sectionWidget);
        open->setObjectName(QStringLiteral("openStudio"));
    }
    column->addWidget(section::titleRow(QStringLiteral("assets/icons/tasks/studio.svg"), palette.accentBlue,
                                        QStringLiteral("执行工作室"), 15, open, sectionWidget));
    // Without a studio the section ends in a notice and has no link, so the code below can read
    // `studio` without testing it again.
    if (!studio) {
        column->addWidget(section::notice(QStringLiteral("任务尚未分配到工作室"), sectionWidget));
        return sectionWidget;
    }
    auto* content = new QWidget(sectionWidget);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(12);
    auto* name = section::text(QStringLiteral("“") + studio->name + QStringLiteral("”"), 16, 600, palette.text, content);
    name->setObjectName(QStringLiteral("studioName"));
    inner->addWidget(name);
    auto* facts = new QHBoxLayout;
    facts->setSpacing(24);
    const auto fact = [&](const QString& label, const QString& value, QColor colour, const char* objectName) {
        auto* pair = new QVBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(section::text(label, 11, 400, palette.secondaryText, content));
        auto* shown = section::text(value, 13, 600, colour, content);
        shown->setObjectName(QString::fromLatin1(objectName));
        pair->addWidget(shown);
        facts->addLayout(pair);
    };
    fact(QStringLiteral("成员"), QString::number(studio->memberCount) + QStringLiteral(" 人"), palette.secondaryText,
         "studioMembers");
    fact(QStringLiteral("状态"), studioStatusLabel(studio->status), studioStatusColor(studio->status), "studioStatus");
    facts->addStretch(1);
    inner->addLayout(facts);
    column->addWidget(section::box(content, sectionWidget));
    return sectionWidget;
}

} // namespace ltt::studio::tasks
#include "moc_task_preview_panel.cpp"
