/*
 * Runs the wizard's pages from one state value: a change is built as a copy and handed to
 * applyState, which stores it and refreshes the header and pages. Typed text enters through the
 * edit listeners and state text goes back through syncControllers, with m_syncing keeping the two
 * from answering each other. An animated page change works the other way round: the slide runs
 * first and the step is written when it ends. Studios come from a shared list holder and are
 * copied into the state. Coroutines that go on after an await first check that the view still
 * exists.
 */
#include "studio/tasks/wizard/task_creation_view.h"

#include "core/logging.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/tasks/wizard/task_wizard_parts.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::studio {

namespace {

using M = TaskWizardMetrics;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void line(const QString& text)
{
    writeConsoleLine(QStringLiteral("TaskCreationView: ") + text);
}

// A studio handed over wins over a bare initial id.
TaskCreationState initialState(const TaskCreationInputs& in)
{
    TaskCreationState state;
    state.data.title = in.initialTitle.value_or(QString());
    state.data.description = in.initialDescription.value_or(QString());
    if (in.studio)
        state.data.selectedStudioId = in.studio->id;
    else if (in.initialStudioId)
        state.data.selectedStudioId = in.initialStudioId;
    // With the studio as the only entry the list is not empty, so neither nextStep nor syncPage
    // starts a load for it.
    if (in.studio)
        state.studios = {*in.studio};
    return state;
}

// The panel's frame: rounded at the top, square at the bottom, with a shadow that falls upwards.
class PanelFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const StudioPalette& pal = studioPalette();
        // The half-pixel inset puts the 1-pixel outline on pixel centres, which keeps it sharp.
        // The bottom is not inset, so the panel meets the lower edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
        QPainterPath path;
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.left(), box.top() + 16);
        path.quadTo(box.left(), box.top(), box.left() + 16, box.top());
        path.lineTo(box.right() - 16, box.top());
        path.quadTo(box.right(), box.top(), box.right(), box.top() + 16);
        path.lineTo(box.right(), box.bottom());
        // The path is left open at the bottom: filling closes it by itself, while the outline
        // below draws no line along the lower edge.
        p.fillPath(path, pal.panelFill);
        p.setPen(QPen(pal.divider, 1));
        p.drawPath(path);
    }
};

// Wraps a step's content with an even margin in a scroll frame. The background goes in as a
// function, so the colour is read from the palette at the time it is called.
QWidget* scrolling(QWidget* content)
{
    auto* inset = new QWidget;
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(M::kInset, M::kInset, M::kInset, M::kInset);
    column->addWidget(content);
    auto* frame = new ScrollFrame(inset);
    fillScrollFrameBackground(frame, [] { return studioPalette().panelFill; });
    return frame;
}

} // namespace

// m_fixed and m_state read m_inputs, so it has to be initialised before them; the order of the
// member declarations decides that, not this list. Fixed mode needs both the flag and a studio:
// the flag alone still gives the wizard with two pages.
TaskCreationView::TaskCreationView(TaskCreationInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_fixed(m_inputs.fixedStudioMode && m_inputs.studio.has_value()),
      m_state(initialState(m_inputs)), m_panel(new PanelFrame(this)), m_slide(new QVariantAnimation(this)),
      m_panelRise(new QVariantAnimation(this)), m_panelFade(new QVariantAnimation(this)),
      m_fade(new QGraphicsOpacityEffect(m_panel))
{
    line(QStringLiteral("Initial state created - title: ") + quoted(m_state.data.title) + QStringLiteral(", desc: ")
         + quoted(m_state.data.description));

    m_header = new CreationHeader({.fixedStudioMode = m_fixed,
                                   .onCancel = [this] {
                                       if (m_inputs.onCancel)
                                           m_inputs.onCancel();
                                   },
                                   .onPrevious = m_fixed ? std::function<void()> {} : [this] { previousStep(); },
                                   .onNext = m_fixed ? std::function<void()> {} :
                                                       [this] {
                                                           // A QCoro task starts at once and runs on after its
                                                           // handle is dropped, so the handler returns at the
                                                           // first suspension. The same holds for the other
                                                           // dropped tasks here.
                                                           QCoro::Task<> step = nextStep();
                                                           (void)step;
                                                       },
                                   .onCreate =
                                       [this] {
                                           QCoro::Task<> create = createTask();
                                           (void)create;
                                       }},
                                  m_panel);
    m_info = new TaskInfoStep({.type = [this](TaskType t) { applyState(updateForm({.type = t})); },
                               .priority = [this](TaskPriority v) { applyState(updateForm({.priority = v})); },
                               .complexity = [this](TaskComplexity v) { applyState(updateForm({.complexity = v})); },
                               .primaryModel = [this](bool on) { applyState(updateForm({.isPrimaryModel = on})); }});
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    m_viewport = new QWidget;
    // The pages are children of the viewport without a layout, so its size changes have to be
    // caught by the event filter.
    m_viewport->installEventFilter(this);
    column->addWidget(m_viewport, 1);
    m_pages[0] = scrolling(m_info);
    m_pages[0]->setParent(m_viewport);
    // In fixed mode the studio step and the second page are not made. Code that reaches for them
    // has to allow for null, as placePages and rebuild do.
    if (!m_fixed) {
        m_studios = new TaskStudioStep({.studioChosen =
                                            [this](const QString& id) {
                                                line(QStringLiteral("Studio selected: ") + id);
                                                applyState(updateForm({.selectedStudioId = id}));
                                            },
                                        .loadMore =
                                            [this] {
                                                QCoro::Task<> more = loadStudios(true);
                                                (void)more;
                                            }});
        m_pages[1] = scrolling(m_studios);
        m_pages[1]->setParent(m_viewport);
    }

    line(QStringLiteral("Initializing with initialTitle: ") + m_inputs.initialTitle.value_or(QString())
         + QStringLiteral(", initialDescription: ") + m_inputs.initialDescription.value_or(QString()));
    // The fields are filled while their change signals are still unconnected, so this is not taken
    // for typing; m_state already holds the same texts.
    m_info->titleEdit()->setText(m_inputs.initialTitle.value_or(QString()));
    m_info->descriptionEdit()->setPlainText(m_inputs.initialDescription.value_or(QString()));
    // A handed-over text is there to be judged like a typed one.
    if (!m_info->titleEdit()->text().isEmpty())
        m_info->touchTitle();
    if (!m_info->descriptionEdit()->toPlainText().isEmpty())
        m_info->touchDescription();
    m_page = m_state.currentStep;
    line(QStringLiteral("Controllers created - title: ") + quoted(m_info->titleEdit()->text())
         + QStringLiteral(", description: ") + quoted(m_info->descriptionEdit()->toPlainText()));
    syncControllers(m_state);
    line(QStringLiteral("After sync - title: ") + quoted(m_info->titleEdit()->text()) + QStringLiteral(", description: ")
         + quoted(m_info->descriptionEdit()->toPlainText()));
    connect(m_info->titleEdit(), &QLineEdit::textChanged, this, [this] { onTitleEdited(); });
    connect(m_info->descriptionEdit(), &QPlainTextEdit::textChanged, this, [this] { onDescriptionEdited(); });

    m_slide->setDuration(300);
    m_slide->setEasingCurve(bezierCurve(0.645, 0.045, 0.355, 1.0));
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { placePages(); });
    // Only a slide that reaches its end arrives here, since stop() emits no finished. One that is
    // turned back midway therefore never writes the step it was heading for.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        // Set before placePages, which reads m_page once the slide no longer runs.
        m_page = m_slide->endValue().toDouble() > 0.5 ? 1 : 0;
        placePages();
        onPageChanged(m_page);
    });

    m_panelRise->setDuration(400);
    m_panelRise->setEasingCurve(bezierCurve(0.215, 0.61, 0.355, 1.0));
    // The value is the share of the panel's height that is still below the lower edge: 1 hides it,
    // 0 is its place at rest.
    m_panelRise->setStartValue(1.0);
    m_panelRise->setEndValue(0.0);
    connect(m_panelRise, &QVariantAnimation::valueChanged, this, [this] { placePanel(); });
    m_panelFade->setDuration(300);
    m_panelFade->setStartValue(0.0);
    m_panelFade->setEndValue(1.0);
    m_panel->setGraphicsEffect(m_fade);
    m_fade->setOpacity(0.0);
    connect(m_panelFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { m_fade->setOpacity(v.toDouble()); });
    // The effect renders the whole panel off screen; at rest it is not needed.
    connect(m_panelFade, &QVariantAnimation::finished, this, [this] {
        // QWidget deletes the effect it gives up, so m_fade is cleared right after and must not be
        // used from then on.
        m_panel->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    });
    m_panelRise->start();
    m_panelFade->start();

    // A studio made meanwhile (the page's "创建工作室") reloads the shared holder: step 1 shows
    // it without waiting for the next "下一步".
    if (!m_fixed && m_inputs.studioCubit) {
        m_inputs.studioCubit->listCubit().subscribe(this, [this](const StudioListState& listed) { adoptStudios(listed); });
    }

    onStudioPaletteChanged(this, [this] { update(); });
    // Brings the header and the steps to the initial state, which did not come through applyState.
    rebuild();
}

TaskCreationView::~TaskCreationView() = default;

// Only builds the new state from the current one; nothing changes until the caller passes it to
// applyState. A copy built before an await would carry old fields back in, so build it right
// before it is applied.
TaskCreationState TaskCreationView::updateForm(TaskCreationForm::Changes changes) const
{
    return m_state.copyWith({.data = m_state.data.copyWith(std::move(changes))});
}

// Guards both the next button and the creation. Step 0 asks for two valid texts, step 1 only for a
// studio, since the texts were checked on the way there; any other step is refused.
bool TaskCreationView::canGoNext(const TaskCreationState& state) const
{
    if (state.currentStep == 0)
        return state.data.isValid();
    if (state.currentStep == 1)
        return state.data.selectedStudioId.has_value();
    return false;
}

// Fixed mode never leaves step 0, where canGoNext looks at the texts alone, so the studio is asked
// for here as well.
bool TaskCreationView::canSubmit() const
{
    if (m_fixed)
        return m_state.data.isValid() && m_state.data.selectedStudioId.has_value();
    return canGoNext(m_state);
}

// The one way to change the state after construction. Text listeners pass false for
// `withControllers` because the field is the source of the text; onPageChanged passes false for
// `withPage` because the page has already moved. A caller that passes true lets the state drive
// the fields and the page.
void TaskCreationView::applyState(TaskCreationState next, bool withControllers, bool withPage)
{
    // Kept because `next` is moved away below, while the two syncs have to know what changed.
    const TaskCreationState old = m_state;
    // Keeps the form when a blank one would replace a described task. A text listener's change
    // is what the field shows and always goes through: erasing both texts leaves them empty.
    if (!m_fromTextListener && next.data.isBlank() && (!old.data.title.isEmpty() || !old.data.description.isEmpty()))
        next.data = old.data;
    m_state = std::move(next);
    if (withControllers && (old.data.title != m_state.data.title || old.data.description != m_state.data.description))
        syncControllers(m_state);
    // The new state is stored by now, which matters: syncPage can start a studio load, and that
    // applies a further state built on m_state before it first suspends.
    if (withPage && old.currentStep != m_state.currentStep)
        syncPage(m_state);
    rebuild();
}

// Brings the two fields to the state's texts.
void TaskCreationView::syncControllers(const TaskCreationState& state)
{
    line(QStringLiteral("Syncing controllers - state title: ") + quoted(state.data.title) + QStringLiteral(", desc: ")
         + quoted(state.data.description));
    // setText and setPlainText emit textChanged at once, and the listeners return while this flag
    // is set. The former value is restored instead of false, so a call made under the flag does
    // not lift it early for its caller.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    QLineEdit* title = m_info->titleEdit();
    // An equal text is left alone, because setting it again would move the cursor and drop the
    // undo history.
    if (title->text() != state.data.title) {
        line(QStringLiteral("Updating title controller from ") + quoted(title->text()) + QStringLiteral(" to ")
             + quoted(state.data.title));
        title->setText(state.data.title);
        title->setCursorPosition(int(state.data.title.size()));
    }
    QPlainTextEdit* description = m_info->descriptionEdit();
    if (description->toPlainText() != state.data.description) {
        line(QStringLiteral("Updating desc controller from ") + quoted(description->toPlainText()) + QStringLiteral(" to ")
             + quoted(state.data.description));
        description->setPlainText(state.data.description);
        description->moveCursor(QTextCursor::End);
    }
    m_syncing = wasSyncing;
    line(QStringLiteral("After sync - title: ") + quoted(title->text()) + QStringLiteral(", desc: ")
         + quoted(description->toPlainText()));
}

// Follows a step that was set in the state: the page jumps there without a slide, and step 1
// fetches its studios if it has none and no load is under way.
void TaskCreationView::syncPage(const TaskCreationState& state)
{
    line(QStringLiteral("Syncing page to state - target step: %1, current step: %2").arg(state.currentStep).arg(m_page));
    if (!m_fixed && m_page != state.currentStep) {
        line(QStringLiteral("Jumping to page %1").arg(state.currentStep));
        slideTo(state.currentStep, false);
    }
    syncControllers(state);
    if (state.currentStep == 1 && state.studios.empty() && !state.isLoadingStudios && !m_studioLoadRunning) {
        line(QStringLiteral("Loading studios for step 1"));
        QCoro::Task<> load = loadStudios(false);
        (void)load;
    }
    rebuild();
}

// Takes a user's edit from the field into the state: cut to the limit, mark the field as touched,
// then apply.
void TaskCreationView::onTitleEdited()
{
    if (m_syncing)
        return;
    // Cutting changes the field and emits textChanged again; the flag keeps that from entering
    // this listener a second time.
    m_syncing = true;
    TaskInfoStep::cutToLimit(m_info->titleEdit(), M::kTitleLimit);
    m_syncing = false;
    m_info->touchTitle();
    TaskCreationState next = updateForm({.title = m_info->titleEdit()->text()});
    // Lets an erased text past the guard in applyState. Deleting the "a" of a form that holds
    // nothing else gives a blank form; without the flag the state would keep "a" while the field
    // is empty.
    m_fromTextListener = true;
    applyState(std::move(next), false, false);
    m_fromTextListener = false;
}

// The same path as for the title. The text is read back from the field after the cut, so the state
// gets what the field really shows.
void TaskCreationView::onDescriptionEdited()
{
    if (m_syncing)
        return;
    m_syncing = true;
    TaskInfoStep::cutToLimit(m_info->descriptionEdit(), M::kDescriptionLimit);
    m_syncing = false;
    m_info->touchDescription();
    TaskCreationState next = updateForm({.description = m_info->descriptionEdit()->toPlainText()});
    m_fromTextListener = true;
    applyState(std::move(next), false, false);
    m_fromTextListener = false;
}

// Moves from step 0 to step 1 once the texts are valid and a needed studio load has ended. The
// step itself changes only when the slide started here is over.
QCoro::Task<> TaskCreationView::nextStep()
{
    const bool can = canGoNext(m_state);
    line(QStringLiteral("_nextStep called - CanGoNext: %1, CurrentStep: %2").arg(boolText(can)).arg(m_state.currentStep));
    if (m_state.currentStep >= 1) {
        line(QStringLiteral("Already at last step"));
        co_return;
    }
    if (!can) {
        const TaskCreationForm& f = m_state.data;
        line(QStringLiteral("Cannot proceed - validation failed"));
        line(QStringLiteral("Title: ") + quoted(f.title) + QStringLiteral(", Description: ") + quoted(f.description));
        line(QStringLiteral("Title length: %1, Description length: %2").arg(f.title.size()).arg(f.description.size()));
        line(QStringLiteral("Is title valid: %1, Is description valid: %2")
                 .arg(boolText(!TaskCreationForm::titleError(f.title)), boolText(!TaskCreationForm::descriptionError(f.description))));
        co_return;
    }
    line(QStringLiteral("Proceeding to next step"));
    QPointer<TaskCreationView> self(this);
    QCoro::Task<> loaded = ensureStudiosLoaded();
    co_await std::move(loaded);
    // The fields stay editable during the load, so the texts and the step are checked again. A
    // failed load does not hold the user back: it has shown its toast, and step 1 opens with an
    // empty list.
    if (self && canGoNext(self->m_state) && self->m_state.currentStep == 0)
        self->animateToNextStep();
}

void TaskCreationView::animateToNextStep()
{
    line(QStringLiteral("Animating to next step"));
    // m_page stays 0 until the slide ends, so a second press on the way aims at page 1 again; the
    // cap keeps the target within the two pages.
    slideTo(std::min(1, m_page + 1), true);
}

// Goes by the state's step, which is still 0 while the first slide to page 1 runs; until that
// slide ends this does nothing.
void TaskCreationView::previousStep()
{
    if (m_state.currentStep > 0)
        slideTo(m_state.currentStep - 1, true);
}

// Writes the step after the page has arrived. With both syncs off, syncPage does not run here;
// nextStep has already seen to the studios before the slide.
void TaskCreationView::onPageChanged(int page)
{
    line(QStringLiteral("Page changed to %1, current state step: %2").arg(page).arg(m_state.currentStep));
    if (page != m_state.currentStep)
        applyState(m_state.copyWith({.currentStep = page}), false, false);
}

// Does not wait for a load that is already running: it returns at once and the step opens with the
// loading flags on.
QCoro::Task<> TaskCreationView::ensureStudiosLoaded()
{
    if (m_state.studios.empty() && !m_state.isLoadingStudios && !m_studioLoadRunning) {
        line(QStringLiteral("Loading studios..."));
        QCoro::Task<> load = loadStudios(false);
        co_await std::move(load);
    }
}

// Loads the first studios or the next page through the shared holder and copies the outcome into
// the state. Does nothing without a holder, during another load, or when a next page is asked for
// and none remains.
QCoro::Task<> TaskCreationView::loadStudios(bool loadMore)
{
    if (m_studioLoadRunning || (loadMore && !m_state.hasMoreStudios) || !m_inputs.studioCubit)
        co_return;
    // Set before the first state change and the await. It bars a second load, and makes
    // adoptStudios leave the holder's intermediate states alone.
    m_studioLoadRunning = true;
    line(QStringLiteral("Starting studio load (loadMore: %1) - Current state: Title=").arg(boolText(loadMore))
         + quoted(m_state.data.title) + QStringLiteral(", Step=%1").arg(m_state.currentStep));
    // Exactly one of the two flags goes on, so that a first load and a further page can be shown
    // differently.
    applyState(m_state.copyWith({.isLoadingStudios = !loadMore, .isLoadingMoreStudios = loadMore}), false, false);
    // The view, the holder and its list may each be gone when the load answers, so all three are
    // held through pointers that turn null.
    QPointer<TaskCreationView> self(this);
    QPointer<AIStudioCubit> cubit = m_inputs.studioCubit;
    QPointer<StudioListCubit> list(&cubit->listCubit());
    QCoro::Task<> load = loadMore ? list->loadMore() : list->refresh();
    co_await std::move(load);
    // With the view gone no member may be touched, not even the running flag.
    if (!self)
        co_return;
    m_studioLoadRunning = false;
    m_studiosLoadedOnce = true;
    // The holder records its failures instead of raising them; the one this load left is the
    // wizard's to report, so it is taken off the shared holder once shown.
    std::optional<QString> failure;
    if (!list || list->isClosed())
        failure = QStringLiteral("工作室列表已关闭");
    else if (list->state().errorMessage)
        failure = list->state().errorMessage;
    // `failure` is a copy of the text, so clearing the holder's error below does not lose it for
    // the toast.
    if (failure) {
        line(QStringLiteral("Failed to load studios: ") + *failure);
        if (list && !list->isClosed())
            list->clearError();
        applyState(m_state.copyWith({.isLoadingStudios = false, .isLoadingMoreStudios = false}), false, false);
        showErrorToast(this, QStringLiteral("加载工作室列表失败: ") + *failure);
        co_return;
    }
    const StudioListState& listed = list->state();
    line(QStringLiteral("Loaded %1 studios").arg(listed.items.size()));
    takeStudios(listed);
}

void TaskCreationView::takeStudios(const StudioListState& listed)
{
    std::optional<QString> choice = m_inputs.initialStudioId;
    if (!choice)
        choice = m_state.data.selectedStudioId;
    // With nothing chosen the first listed studio is taken. An empty list leaves the choice at
    // none, and copyWith then keeps the form's field as it is.
    if (!choice && !listed.items.empty())
        choice = listed.items.front().id;
    TaskCreationForm form = m_state.data.copyWith({.selectedStudioId = choice});
    // The choice, the list and the flags go in as one state, so a single rebuild shows them
    // together.
    applyState(m_state.copyWith({.data = std::move(form), .studios = listed.items, .isLoadingStudios = false,
                                 .hasMoreStudios = listed.hasMore, .isLoadingMoreStudios = false}),
               false, false);
}

// Takes over a list that somebody else reloaded in the shared holder.
void TaskCreationView::adoptStudios(const StudioListState& listed)
{
    // Before the wizard's own first load the holder's list is not yet asked for; during one,
    // that load takes the result itself.
    if (!m_studiosLoadedOnce || m_studioLoadRunning || listed.isLoading || listed.errorMessage)
        return;
    // The holder also reports changes that do not concern the wizard; an equal list would only
    // cost a rebuild.
    if (listed.items == m_state.studios && listed.hasMore == m_state.hasMoreStudios)
        return;
    line(QStringLiteral("Loaded %1 studios").arg(listed.items.size()));
    takeStudios(listed);
}

// Hands the request to the opener and keeps the loading state on until that task ends. Closing the
// wizard afterwards is the opener's business: on success nothing here does it.
QCoro::Task<> TaskCreationView::createTask()
{
    // Both flags are asked: isLoading is part of a state that a caller can replace,
    // m_createRunning changes only in this method.
    if (m_state.isLoading || m_createRunning)
        co_return;
    if (!canGoNext(m_state)) {
        explainRefusedCreate();
        co_return;
    }
    m_createRunning = true;
    applyState(m_state.copyWith({.isLoading = true}));
    QPointer<TaskCreationView> self(this);
    std::optional<QString> failure;
    try {
        const QDateTime now = m_inputs.clock ? m_inputs.clock() : QDateTime::currentDateTime();
        // The request is a copy made before the await, so edits during the creation do not reach
        // it.
        CreateGlobalTaskRequest request = taskRequestFromForm(m_state.data, now);
        if (m_inputs.onCreate) {
            QCoro::Task<> handed = m_inputs.onCreate(std::move(request));
            co_await std::move(handed);
        }
    } catch (const std::exception& error) {
        // Only the text is kept here; the toast needs the view, whose existence is checked after
        // the handler.
        failure = exceptionText(error);
    }
    // The opener may have deleted the wizard while it handled the request.
    if (!self)
        co_return;
    m_createRunning = false;
    if (failure)
        showErrorToast(this, QStringLiteral("创建任务失败: ") + *failure);
    applyState(m_state.copyWith({.isLoading = false}));
}

void TaskCreationView::explainRefusedCreate()
{
    // The step-0 fields tell what is missing once shown; a missing studio has no field of its own.
    if (m_state.currentStep == 0) {
        m_info->touchAll();
        return;
    }
    // Asked before the empty list, because during the first load the list is empty too and the
    // user would be told that there are no studios.
    if (m_state.isLoadingStudios)
        showWarningToast(this, QStringLiteral("正在加载工作室列表，请稍候"));
    else if (m_state.studios.empty())
        showWarningToast(this, QStringLiteral("暂无可用的工作室，请先创建一个工作室"));
    else
        showWarningToast(this, QStringLiteral("请先选择一个执行任务的工作室"));
}

bool TaskCreationView::isPageMoving() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

// Moves to a page with or without a slide. Fixed mode has a single page and ignores it.
void TaskCreationView::slideTo(int page, bool animated)
{
    if (m_fixed)
        return;
    // Read before stop(), after which the page would count as resting at m_page. A slide reversed
    // at 0.4 therefore starts from 0.4 and does not jump.
    const double from = isPageMoving() ? m_slide->currentValue().toDouble() : double(m_page);
    m_slide->stop();
    if (!animated) {
        // A jump emits no finished and so writes no step; the caller, syncPage, comes from a state
        // that already holds it.
        m_page = page;
        placePages();
        return;
    }
    m_slide->setStartValue(from);
    m_slide->setEndValue(double(page));
    m_slide->start();
}

// Lays the pages out side by side, shifted by the slide's position. At offset 0.25 and a width of
// 800, page 0 sits at -200 and page 1 at 600.
void TaskCreationView::placePages()
{
    const double offset = isPageMoving() ? m_slide->currentValue().toDouble() : double(m_page);
    const int w = m_viewport->width();
    for (int i = 0; i < 2; ++i) {
        if (!m_pages[i])
            continue;
        m_pages[i]->setGeometry(int(std::lround((i - offset) * w)), 0, w, m_viewport->height());
        // A page a full width away is hidden, which also takes it out of the tab order: at offset
        // 0 page 1 has distance 1 and is not shown.
        m_pages[i]->setVisible(std::abs(i - offset) < 1.0);
    }
}

void TaskCreationView::placePanel()
{
    const QWidget* top = window();
    // The wanted height is derived from the top-level window, not from this view; the view's own
    // height only limits it.
    const int wanted = taskCreationPanelHeight(top ? top->height() : height());
    // In an opener smaller than the window the panel keeps its header on screen.
    const int h = std::min(wanted, height());
    const double rise = m_panelRise->state() == QAbstractAnimation::Running ? m_panelRise->currentValue().toDouble() : 0.0;
    // The panel stands on the lower edge and is pushed down by its share still to rise. With a
    // view of 800, a panel of 600 and a rise of 0.25, its top is at 200 + 150 = 350.
    m_panel->setGeometry(0, height() - h + int(std::lround(rise * h)), width(), h);
}

void TaskCreationView::resizeEvent(QResizeEvent*)
{
    placePanel();
    placePages();
}

bool TaskCreationView::eventFilter(QObject* watched, QEvent* event)
{
    // The pages sit side by side in the viewport, placed by hand: they follow its size.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        placePages();
    // The resize is only observed, so it still goes on to the viewport itself.
    return QWidget::eventFilter(watched, event);
}

// Passes the current state to the header and the steps. It runs at the end of applyState, so a
// change made there needs no refresh of its own.
void TaskCreationView::rebuild()
{
    m_header->show(m_state.currentStep, m_state.isLoading, canSubmit());
    m_info->show(m_state.data);
    if (m_studios)
        m_studios->show(m_state);
}

// `index` has to be 0 or 1 and is not checked; in fixed mode no page is made for 1.
QWidget* TaskCreationView::pageOf(int index) const
{
    return m_pages[index];
}

} // namespace ltt::studio

#include "moc_task_creation_view.cpp"
