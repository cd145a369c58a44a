/*
 * Wires the planned-creation page together in a loop. States from the task store, the
 * virtual-human holder and the account holder reach rebuild() and rebuildCard(), which turn them
 * into inputs for the list panel and the calendar area. Callbacks from those two come back through
 * the request methods and become store events, and a later state carries their effect. An error
 * state swaps views on two levels, the whole page and the card, and the calendar area is destroyed
 * while a loading or error view replaces it. Teardown has a fixed order, because the area and the
 * panel use holders the page owns.
 */
#include "tasks/planned/planned_creation_page.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "platforms/platform_bloc.h"
#include "shell/route_table.h"
#include "tasks/planned/planned_calendar_area.h"
#include "tasks/planned/planned_creation_guide.h"
#include "tasks/planned/planned_task_list_panel.h"
#include "tasks/planned_creation_bloc.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace ltt::tasks::planned {

namespace {

// Answers null instead of failing when the service is not registered, so callers test the pointer
// and the page still builds without a store or settings.
template <typename T>
std::shared_ptr<T> registered()
{
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<T>() ? registry.get<T>() : nullptr;
}

const QString kGuideKey = QStringLiteral("has_shown_planned_creation_tutorial");

// The painted rectangle is inset by half a pixel because a pen is centred on its path. In a widget
// 100 wide the outline runs from 0.5 to 99.5, so its 1-pixel stroke fills exactly the first and
// last pixel columns instead of being cut off at the edge.
class CardFrame : public QWidget {
public:
    explicit CardFrame(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("calendarCard")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

QWidget* makeLoadingView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("plannedLoadingView"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* spinner = new Spinner(28, 2.5, std::nullopt, view);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(new AppText(QStringLiteral("加载中..."), view), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// A free coroutine holding the page by QPointer, since the user may keep the guide open longer
// than the page lives. The page is tested again after the wait.
QCoro::Task<> runGuideOnce(QPointer<PlannedCreationPage> page)
{
    // A failed read counts as a guide not shown yet.
    const auto store = registered<KeyValueStorage>();
    const bool shown = store && store->get(kGuideKey).ok() && *store->get(kGuideKey) == QLatin1String("true");
    if (shown || !page)
        co_return;
    auto* guide = new PlannedCreationGuide;
    ModalPanelSettings settings;
    // Neither a click outside nor Escape ends the guide, so it closes through its own buttons.
    settings.barrierDismissible = false;
    settings.escapeDismissible = false;
    // The position callback doubles as the resize hook: it is handed the window's size, fits the
    // guide to it and then places it at the origin. The QPointer covers a call that comes after
    // the guide has been deleted.
    settings.transitionMs = 200;
    // The guide fills the window, whatever its size.
    settings.position = [guide = QPointer<QWidget>(guide)](QSize window, QSize) {
        if (guide && guide->size() != window)
            guide->setFixedSize(window);
        return QPoint(0, 0);
    };
    // Gives the guide its full size before the panel is first shown, without waiting for the
    // position callback.
    if (const QWidget* host = page->window())
        guide->setFixedSize(host->size());
    // Execution resumes here once the panel has closed. The flag is written after that, so a
    // program that ends while the guide is open shows it again next time. It is written even if
    // the page has gone meanwhile; just the signal needs the page.
    co_await showModalPanel(guide, page, settings);
    if (const auto kv = registered<KeyValueStorage>())
        (void)kv->set(kGuideKey, QStringLiteral("true"));
    if (page)
        Q_EMIT page->guideClosed();
}

} // namespace

PlannedCreationPage::PlannedCreationPage(std::optional<QVariantMap> extra, PlannedCreationPageDeps deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_extra(std::move(extra))
{
    setObjectName(QStringLiteral("plannedCreationPage"));
    m_store = registered<PlannedCreationBloc>();
    m_virtualHumans = virtual_humans::AIVirtualHumanBloc::create();
    m_accounts = std::make_unique<platforms::PlatformBloc>();
    // Must come before the first rebuildCard() below, which hands m_route to the new calendar
    // area.
    readPlannedCreationRouteExtra(m_extra, m_route);

    m_pageStack = new QStackedLayout(this);
    m_normal = new QWidget(this);
    auto* row = new QHBoxLayout(m_normal);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The list and the calendar area get the same handlers, so a deletion asked for in either one
    // passes the same running-task check.
    TaskActionCallbacks actions;
    actions.onSelect = [this](const PlannedTask& t) { requestTaskSelection(t); };
    actions.onUpdate = [this](PlannedTask t) { return requestTaskUpdate(std::move(t)); };
    actions.onRemove = [this](const PlannedTask& t) { requestTaskRemoval(t); };
    actions.mayDelete = [this](const PlannedTask& t) { return mayDeleteTask(t); };
    actions.onShowExecutionPanel = [this] {
        if (m_deps.expandRunnerPanel)
            m_deps.expandRunnerPanel();
    };
    m_list = new PlannedTaskListPanel(actions, m_normal);
    row->addWidget(m_list);
    m_card = new CardFrame(m_normal);
    auto* cardColumn = new QVBoxLayout(m_card);
    // Keeps the card's content one pixel inside, clear of the border CardFrame paints.
    cardColumn->setContentsMargins(1, 1, 1, 1);
    row->addWidget(m_card, 1);
    m_pageStack->addWidget(m_normal);

    if (m_store)
        m_store->subscribe(this, [this](const PlannedCreationState&) { rebuild(); });
    // Needs rebuildCard() as well: while the loading view stands, rebuild() on its own leaves the
    // card alone, so the end of loading would never bring the calendar in.
    m_virtualHumans->subscribe(this, [this](const virtual_humans::AIVirtualHumanState&) { rebuildCard(); rebuild(); });
    m_accounts->subscribe(this, [this](const platforms::PlatformState&) { rebuild(); });
    rebuildCard();
    rebuild();
    // Waits for the event loop, so the constructor has returned and the caller can have put the
    // page into its window, whose size the guide takes. With the page as context, the call is
    // dropped if the page is deleted first.
    QTimer::singleShot(0, this, [this] { showPlannedCreationGuideOnce(); });
}

PlannedCreationPage::~PlannedCreationPage()
{
    // The calendar area ends first (it clears the store's month cache and lets go of the account
    // holder), then the holders of this visit close, newest first. The store outlives the page:
    // its answers to the area's last words must not rebuild a page that is going.
    if (m_store)
        QObject::disconnect(m_store.get(), nullptr, this, nullptr);
    endCalendarArea();
    // Deleted by hand because members are destroyed before QWidget's destructor deletes the
    // children: left to that, the panel would outlive the holders and the members its callbacks
    // use.
    delete m_list;
    m_list = nullptr;
    if (m_accounts)
        m_accounts->close();
    if (m_virtualHumans)
        m_virtualHumans->close();
}

void PlannedCreationPage::receiveRouteExtra(const QVariant& extra)
{
    takeRouteExtra(plannedCreationExtras(extra));
}

// An absent extra leaves the current request as it is. Otherwise the extra is stored even when it
// asks for nothing new, so the next comparison is made with the latest one. The answer of
// readPlannedCreationRouteExtra() is not used: its key leaves out the timestamp, and a repeated
// request with a new timestamp must still open the editor.
void PlannedCreationPage::takeRouteExtra(const std::optional<QVariantMap>& extra)
{
    if (!extra)
        return;
    const std::optional<QVariantMap> old = m_extra;
    m_extra = extra;
    if (routeExtraEquals(old, extra))
        return;
    readPlannedCreationRouteExtra(extra, m_route);
    if (m_route.autoOpenTaskEditor && m_route.date && m_area) {
        QPointer<PlannedCreationPage> self = this;
        const QDateTime date = *m_route.date;
        const auto title = m_route.initTitle;
        // Opening is put off until rebuildCard() below has passed the new inputs on. That call may
        // also replace the area with the loading or error view, hence the second test of m_area.
        // Without an area now, the request reaches the next one through its inputs.
        QTimer::singleShot(0, this, [self, date, title] {
            if (self && self->m_area)
                self->m_area->openEditorForRouteDate(date, title);
        });
    }
    rebuildCard();
}

// Not a plain query: a refusal also shows the toast. A probe that is unset or returns none means
// no task is running, and deletion is allowed.
bool PlannedCreationPage::mayDeleteTask(const PlannedTask& task)
{
    const auto running = m_deps.runningTask ? m_deps.runningTask() : std::nullopt;
    if (running && *running == task.id) {
        showWarningToast(this, kRunningTaskNotDeletable);
        return false;
    }
    return true;
}

namespace {

// The store outlives the page: the answer may come after the page has gone.
QCoro::Task<Status> askPlannedStore(std::shared_ptr<PlannedCreationBloc> store, PlannedCreationEvent event)
{
    // The missing store is reported as a failed Status, so whoever awaits the request gets an
    // answer like any other refusal.
    if (!store)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("任务存储不可用"));
    QCoro::Task<Status> asked = store->request(std::move(event));
    auto status = co_await std::move(asked);
    co_return status;
}

} // namespace

// Deliberately no coroutine itself: it hands on the task of askPlannedStore(), whose frame owns
// the store and not `this`. As a member coroutine it would resume with a page pointer that may be
// dangling.
QCoro::Task<Status> PlannedCreationPage::requestTaskCreation(PlannedTask task)
{
    return askPlannedStore(m_store, planned_creation_event::CreateTask {std::move(task)});
}

QCoro::Task<Status> PlannedCreationPage::requestTaskUpdate(PlannedTask task)
{
    return askPlannedStore(m_store, planned_creation_event::UpdateTask {std::move(task)});
}

void PlannedCreationPage::requestTaskRemoval(const PlannedTask& task)
{
    // The runner may have started the task since the question was asked.
    if (!mayDeleteTask(task))
        return;
    if (m_store)
        m_store->add(planned_creation_event::RemoveTask {task.id});
}

void PlannedCreationPage::requestTaskSelection(const PlannedTask& task)
{
    if (m_store)
        m_store->add(planned_creation_event::SelectTask {task.id});
}

// isVisibleTo() asks whether the view would show if the page did, so the answer is right even
// before the page itself is on screen. The card's error view does not count while the stack shows
// another page over it.
bool PlannedCreationPage::showsErrorView() const
{
    return (m_pageError && m_pageStack->currentWidget() == m_pageError) || (m_cardError && m_cardError->isVisibleTo(this));
}

bool PlannedCreationPage::showsLoadingView() const
{
    return m_loading != nullptr;
}

QString PlannedCreationPage::errorViewMessage() const
{
    QWidget* view = m_pageStack->currentWidget() == m_pageError ? m_pageError : m_cardError;
    if (!view)
        return {};
    auto* message = view->findChild<AppText*>(QStringLiteral("errorViewMessage"));
    return message ? message->text() : QString();
}

// Changes no view itself. The error views go when a state without hasError reaches rebuild().
void PlannedCreationPage::pressErrorBack()
{
    if (m_store)
        m_store->add(planned_creation_event::ClearError {});
}

// Builds the view for both the whole page and the card. An absent message gets the general text,
// while a message that is present but empty is shown as it is.
QWidget* PlannedCreationPage::makeErrorView(const std::optional<QString>& message, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("plannedErrorView"));
    auto* outer = new QVBoxLayout(view);
    outer->addStretch(1);
    auto* card = new QWidget(view);
    card->setObjectName(QStringLiteral("plannedErrorCard"));
    // The selector by object name limits the border and background to the card; a bare rule would
    // also apply to the labels and the button inside it.
    card->setStyleSheet(QStringLiteral("#plannedErrorCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(appColors().card.name(QColor::HexArgb), appColors().border.name(QColor::HexArgb)));
    card->setFixedWidth(360);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    const QColor error(0xF4, 0x43, 0x36);
    auto* head = new QHBoxLayout;
    head->addStretch(1);
    head->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/error.svg"), 22, error, IconBlendMode::srcIn, card));
    AppTextOptions titleOptions;
    titleOptions.fontSize = 16;
    titleOptions.fontWeight = 600;
    titleOptions.color = error;
    head->addWidget(new AppText(QStringLiteral("出现错误"), titleOptions, card));
    head->addStretch(1);
    column->addLayout(head);
    AppTextOptions messageOptions;
    messageOptions.textAlign = Qt::AlignCenter;
    messageOptions.maxLines = 6;
    messageOptions.overflow = TextOverflow::ellipsis;
    auto* text = new AppText(message.value_or(QStringLiteral("加载失败，请稍后重试")), messageOptions, card);
    // errorViewMessage() finds the label by this name, so the two must change together.
    text->setObjectName(QStringLiteral("errorViewMessage"));
    column->addWidget(text);
    AppButtonOptions back;
    back.text = QStringLiteral("返回");
    auto* button = new AppButton(ButtonSize::small, ButtonType::primary, back, card);
    button->setObjectName(QStringLiteral("errorViewBack"));
    button->setOnTap([this] { pressErrorBack(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return view;
}

void PlannedCreationPage::endCalendarArea()
{
    if (!m_area)
        return;
    // The area's end clears the store's cache, whose state comes straight back here: the pointer
    // is let go of first, and nothing is rebuilt until the area has gone.
    PlannedCalendarArea* area = m_area;
    m_area = nullptr;
    m_endingArea = true;
    // A direct delete, not deleteLater(): the destructor has to run while m_endingArea is set, or
    // the state it causes would rebuild the card around a half-gone area.
    delete area;
    m_endingArea = false;
}

// Puts one of three things into the card: the loading view first, then the error view, then the
// calendar. With humans loading and a store error at once, the loading view wins and a standing
// error view is removed.
void PlannedCreationPage::rebuildCard()
{
    if (m_endingArea)
        return;
    const bool loadingHumans = m_virtualHumans->state().isLoading;
    const bool storeError = m_store && m_store->state().hasError;
    auto* column = static_cast<QVBoxLayout*>(m_card->layout());
    if (loadingHumans || storeError) {
        // While the loading or error view stands in its place, the calendar area is not part of the page.
        endCalendarArea();
    }
    // deleteLater() keeps an outgoing view alive until control is back in the event loop, which
    // matters when the error view's own button led here.
    if (m_loading && !loadingHumans) {
        m_loading->deleteLater();
        m_loading = nullptr;
    }
    if (m_cardError && (loadingHumans || !storeError)) {
        m_cardError->deleteLater();
        m_cardError = nullptr;
    }
    if (loadingHumans) {
        if (!m_loading) {
            m_loading = makeLoadingView(m_card);
            column->addWidget(m_loading);
        }
        return;
    }
    if (storeError) {
        if (!m_cardError) {
            m_cardError = makeErrorView(m_store->state().errorMessage, m_card);
            column->addWidget(m_cardError);
        }
        return;
    }
    CalendarAreaInputs inputs;
    inputs.tasks = m_store ? m_store->state().tasks : std::vector<PlannedTask> {};
    inputs.virtualHumans = m_virtualHumans->state().virtualHumans;
    inputs.autoOpenTaskEditor = m_route.autoOpenTaskEditor;
    inputs.date = m_route.date;
    inputs.initTitle = m_route.initTitle;
    // A living area is fed rather than replaced, so a new state does not throw away what the
    // widget holds.
    if (m_area) {
        m_area->setInputs(std::move(inputs));
        return;
    }
    CalendarAreaDeps deps;
    deps.store = m_store;
    // A borrowed pointer: the area must be gone before m_accounts is, which the destructor sees to
    // by ending the area first.
    deps.accounts = m_accounts.get();
    deps.actions.onSelect = [this](const PlannedTask& t) { requestTaskSelection(t); };
    deps.actions.onUpdate = [this](PlannedTask t) { return requestTaskUpdate(std::move(t)); };
    deps.actions.onRemove = [this](const PlannedTask& t) { requestTaskRemoval(t); };
    deps.actions.mayDelete = [this](const PlannedTask& t) { return mayDeleteTask(t); };
    deps.actions.onShowExecutionPanel = [this] {
        if (m_deps.expandRunnerPanel)
            m_deps.expandRunnerPanel();
    };
    deps.onCreate = [this](PlannedTask t) { return requestTaskCreation(std::move(t)); };
    // The calendar knows which month is in focus, the list needs to know whether it is the current
    // one; rebuild() carries the flag across.
    deps.onFocusedMonthIsCurrentChanged = [this](bool current) {
        m_focusedMonthIsCurrent = current;
        rebuild();
    };
    m_area = new PlannedCalendarArea(std::move(deps), std::move(inputs), m_card);
    column->addWidget(m_area);
}

void PlannedCreationPage::rebuild()
{
    if (m_endingArea)
        return;
    const PlannedCreationState state = m_store ? m_store->state() : PlannedCreationState {};
    if (state.hasError) {
        if (!m_pageError) {
            m_pageError = makeErrorView(state.errorMessage, this);
            m_pageStack->addWidget(m_pageError);
        }
        m_pageStack->setCurrentWidget(m_pageError);
    } else {
        if (m_pageError) {
            m_pageStack->removeWidget(m_pageError);
            m_pageError->deleteLater();
            m_pageError = nullptr;
        }
        m_pageStack->setCurrentWidget(m_normal);
    }
    // Rebuilds the card when its error view disagrees with the state, or when nothing stands in
    // it. For example, hasError true with no error view gives true != false, and the calendar
    // makes way. While humans load there is no area either, and neither branch runs.
    if (state.hasError != (m_cardError != nullptr) || (!state.hasError && !m_area && !m_loading)) {
        rebuildCard();
    } else if (m_area) {
        CalendarAreaInputs inputs;
        inputs.tasks = state.tasks;
        inputs.virtualHumans = m_virtualHumans->state().virtualHumans;
        inputs.autoOpenTaskEditor = m_route.autoOpenTaskEditor;
        inputs.date = m_route.date;
        inputs.initTitle = m_route.initTitle;
        m_area->setInputs(std::move(inputs));
    }
    TaskListPanelInputs list;
    list.tasks = state.tasks;
    list.focusedMonthIsCurrent = m_focusedMonthIsCurrent;
    list.virtualHumans = m_virtualHumans->state().virtualHumans;
    // Until a page of accounts has arrived, the panel's account list keeps its default.
    if (const auto& page = m_accounts->state().paginationResult)
        list.publishAccounts = plannedPublishAccounts(page->items, true);
    if (m_list)
        m_list->setInputs(std::move(list));
}

void PlannedCreationPage::showPlannedCreationGuideOnce()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    runGuideOnce(this);
}

} // namespace ltt::tasks::planned

#include "moc_planned_creation_page.cpp"
