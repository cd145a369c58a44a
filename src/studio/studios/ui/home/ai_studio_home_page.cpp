/*
 * Shows the loading view or the content according to the cubit's state: render() runs on each
 * state change, builds the content on the first call that finds no load running and keeps it from
 * then on. Tab taps come back from the header through switchSegment(), which tells the header,
 * shows the matching view and restarts the fade. The cubit and the quick-task controller are
 * handed to the child views by reference, so the content must be destroyed before them. The guide
 * has its own path: the first show, two waits with a look at the stored flag between them, then
 * showTutorial().
 */
#include "studio/studios/ui/home/ai_studio_home_page.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/studio_palette.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/detail/create_studio_dialog.h"
#include "studio/studios/ui/guide/guide_page.h"
#include "studio/studios/ui/guide/studio_onboarding_guide.h"
#include "studio/studios/ui/home/studio_home_header.h"
#include "studio/studios/ui/home/tasks_segment_view.h"
#include "studio/studios/ui/list/studio_list_view.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QString kTasksSegment = QStringLiteral("tasks");

// The 1 px line under the header, fading out towards both ends.
class FadingDivider : public QWidget {
public:
    FadingDivider()
    {
        setFixedHeight(1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor line = studioPalette().outlineGrey;
        line.setAlphaF(0.3);
        // Both ends use the line's own colour at alpha 0, so only the opacity changes along the
        // gradient: 0 at the edge, 0.15 at a quarter of the width and 0.3 in the middle.
        QColor clear = line;
        clear.setAlphaF(0);
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, clear);
        fade.setColorAt(0.5, line);
        fade.setColorAt(1, clear);
        QPainter(this).fillRect(rect(), fade);
    }
};

QWidget* loadingView()
{
    const StudioPalette& palette = studioPalette();
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("studioHomeLoading"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new Spinner(48, 3, accentBlue(palette)), 0, Qt::AlignCenter);
    column->addSpacing(24);
    AppTextOptions look;
    look.fontSize = 16;
    look.color = palette.secondaryText;
    look.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(QStringLiteral("正在初始化 AI 工作室..."), look), 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

std::shared_ptr<KeyValueStorage> settingsStore()
{
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<KeyValueStorage>() ? registry.get<KeyValueStorage>() : nullptr;
}

} // namespace

AIStudioHomePage::AIStudioHomePage(AIStudioCubit& cubit, QString activeSegment, QuickCreateTaskData quickTask,
                                   StudioNotifications notifications, StudioHomeClock clock, QWidget* parent)
    : QWidget(parent), m_cubit(cubit), m_active(std::move(activeSegment)), m_notifications(std::move(notifications)),
      m_clock(std::move(clock)), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("aiStudioHomePage"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loading = loadingView();
    m_stack->addWidget(m_loading);

    m_fade->setDuration(m_clock.segmentFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_segments)
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_segments->graphicsEffect()))
                effect->setOpacity(value.toDouble());
    });
    // The effect costs a repaint of the whole segment through an offscreen picture: only during
    // the fade.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_segments)
            m_segments->setGraphicsEffect(nullptr);
    });

    m_quickTasks.setValue(quickTask);
    // The list's own error view shows a failed list load ("加载失败" with "重试"): a toast here
    // would clear that error first and leave the list looking as if there were no studios.
    m_cubit.subscribe(this, [this](const AIStudioState&) {
        showStudioErrors(m_cubit, [this](const QString& text) { showErrorToast(this, text); }, {.list = true});
        render();
    });
    render();
    // If the first load still runs there are no segments yet, so this run is counted but drives no
    // effect, and content built later appears at full opacity.
    runSegmentFade();
    onStudioPaletteChanged(this, [this] { update(); });
}

AIStudioHomePage::~AIStudioHomePage()
{
    // The segments hold the controller and the holder by reference: they go first.
    delete m_content;
    // Listeners are dropped only after the views that were given the controller. m_content is
    // still null if the content was never built, and deleting null does nothing.
    m_quickTasks.removeAllListeners();
}

bool AIStudioHomePage::showsLoading() const
{
    return m_stack->currentWidget() == m_loading;
}

QWidget* AIStudioHomePage::segmentBody() const
{
    return m_segments && !showsLoading() ? m_segments->currentWidget() : nullptr;
}

void AIStudioHomePage::render()
{
    // A later load hides the content but does not destroy it, so the views are there again, as
    // they were, when it ends.
    if (m_cubit.state().isLoading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!m_content)
        buildContent();
    m_stack->setCurrentWidget(m_content);
}

void AIStudioHomePage::buildContent()
{
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new StudioHomeHeader(
        m_active, [this](const QString& segment) { switchSegment(segment); }, m_cubit,
        [this] { openCreateStudioDialog(); }, [this] { showGuideAgain(); }, m_quickTasks, m_notifications, m_clock);
    column->addWidget(m_header);
    column->addSpacing(8);
    column->addWidget(new FadingDivider);
    m_segments = new QStackedWidget;
    column->addWidget(m_segments, 1);
    m_stack->addWidget(m_content);
    showSegment();
}

void AIStudioHomePage::showSegment()
{
    if (!m_segments)
        return;
    // Each view is built on its first use and kept, so switching back and forth does not rebuild
    // it. An id other than "tasks" falls through to the studio list.
    if (m_active == kTasksSegment) {
        if (!m_tasks) {
            m_tasks = new TasksSegmentView(m_cubit, m_quickTasks, [this] { dismissQuickCreateTask(); });
            m_segments->addWidget(m_tasks);
        }
        m_segments->setCurrentWidget(m_tasks);
        return;
    }
    if (!m_list) {
        m_list = new StudioListView(m_cubit, [this] { openCreateStudioDialog(); });
        m_segments->addWidget(m_list);
    }
    m_segments->setCurrentWidget(m_list);
}

void AIStudioHomePage::runSegmentFade()
{
    // Stopping midway emits no finished signal, so the former effect may still be set;
    // setGraphicsEffect() deletes it when the new one takes its place. With the default 100 ms the
    // opacity is 0.5 after 50 ms.
    m_fade->stop();
    ++m_fadeRuns;
    if (m_segments) {
        auto* effect = new QGraphicsOpacityEffect;
        effect->setOpacity(0);
        m_segments->setGraphicsEffect(effect);
    }
    m_fade->start();
}

void AIStudioHomePage::switchSegment(const QString& segment)
{
    if (segment == m_active)
        return;
    const bool leavingTasks = m_active == kTasksSegment;
    m_fade->stop();
    // The pending quick task is withdrawn while the board is still the active segment, before
    // m_active and the header change.
    if (leavingTasks)
        dismissQuickCreateTask();
    m_active = segment;
    if (m_header)
        m_header->setActiveSegment(segment);
    showSegment();
    runSegmentFade();
}

void AIStudioHomePage::requestQuickCreateTask()
{
    m_quickTasks.show();
}

void AIStudioHomePage::dismissQuickCreateTask()
{
    m_quickTasks.dismiss();
}

void AIStudioHomePage::openCreateStudioDialog()
{
    // The dialog may finish after the cubit was closed or deleted, so the callback holds a guarded
    // pointer and checks both. The qualified name below calls the free function, not this method.
    const QPointer<AIStudioCubit> cubit = &m_cubit;
    (void)ltt::studio::openCreateStudioDialog(this, std::nullopt, &m_cubit.managementCubit(), [cubit](const Studio&) {
        if (cubit && !cubit->isClosed())
            (void)cubit->listCubit().refresh();
    });
}

void AIStudioHomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    const QPointer<AIStudioHomePage> self(this);
    // Started by the first show only. With the default clock the guide opens about 800 ms after
    // it: 500 ms until the check, then 300 ms more.
    m_clock.runAfter(m_clock.tutorialFirstWaitMs, this, [self] {
        if (self && self->isMounted())
            self->tryShowTutorial();
    });
}

bool AIStudioHomePage::isMounted() const
{
    // isVisible() is also false while an ancestor is hidden, so the guide does not open over a
    // page that is not on screen.
    return isVisible();
}

void AIStudioHomePage::tryShowTutorial()
{
    if (m_tutorialShown)
        return;
    try {
        const auto store = settingsStore();
        bool seen = false;
        if (store) {
            const Result<QString> stored = store->get(QString::fromLatin1(kStudioTutorialShownKey));
            // A missing store, a failed read or a text other than "true" counts as not seen.
            seen = stored.ok() && *stored == QLatin1String("true");
        }
        if (seen || !isMounted())
            return;
        const QPointer<AIStudioHomePage> self(this);
        // The page may have been hidden or deleted during the wait, so both are checked again. The
        // dropped task still runs to its end, as a QCoro task starts at once.
        m_clock.runAfter(m_clock.tutorialSecondWaitMs, this, [self] {
            if (self && self->isMounted())
                (void)self->showTutorial();
        });
    } catch (const std::exception& error) {
        writeConsoleLine(QStringLiteral("❌ _tryShowTutorial 失败: ") + exceptionText(error));
        m_tutorialShown = false;
    }
}

QCoro::Task<> AIStudioHomePage::showTutorial(bool force)
{
    if (!force && m_tutorialShown)
        co_return;
    // Returns before the flag is set, so a later call can still offer the guide.
    if (!isMounted()) {
        writeConsoleLine(QStringLiteral("❌ Widget 未 mounted，无法显示弹窗"));
        co_return;
    }
    const QPointer<AIStudioHomePage> self(this);
    // Set before the wait, so that a second unforced call while the guide is open returns at the
    // first check. A failure clears it again.
    m_tutorialShown = true;
    try {
        QCoro::Task<> guide = showStudioOnboardingGuide(this);
        co_await std::move(guide);
    } catch (const std::exception& error) {
        // The page may be gone once the co_await ends, so the flag is reached only through the
        // guarded pointer.
        writeConsoleLine(QStringLiteral("❌ showDialog 失败: ") + exceptionText(error));
        if (self)
            self->m_tutorialShown = false;
    }
}

void AIStudioHomePage::showGuideAgain()
{
    m_tutorialShown = false;
    (void)showTutorial(true);
}

void AIStudioHomePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), studioPalette().panelFill);
}

} // namespace ltt::studio

#include "moc_ai_studio_home_page.cpp"
