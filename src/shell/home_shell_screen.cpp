/*
 * Takes the main window from a waiting screen to an error with a retry, a no-workspace note or the
 * full shell. The constructor starts the version check and the user request as two coroutines that
 * do not wait for each other. Each outcome of the user request swaps the single content widget
 * through setContent() and then announces itself through setPhase(). Once the shell stands, the
 * sidebar follows the width of the top-level window, which is watched with an event filter. The
 * remaining classes give a frameless window its caption buttons, dragging and edge resizing,
 * leaving the actual move or resize to the window system.
 */
#include "shell/home_shell_screen.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/translator.h"
#include "core/user_session.h"
#include "core/version_check.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/expired_login_reaction.h"
#include "shell/theme_toggle_hot_key.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace ltt {

namespace {

// A plain area filled with one colour role.
class RoleFill : public QWidget {
public:
    // The colour is a function called at each paint, so after a theme change a repaint is enough.
    RoleFill(std::function<QColor()> color, QWidget* parent = nullptr) : QWidget(parent), m_color(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color()); }

private:
    std::function<QColor()> m_color;
};

class WaitingScreen : public RoleFill {
public:
    WaitingScreen() : RoleFill([] { return appColors().windowBackground; })
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new Spinner(32, 2.5), 0, Qt::AlignCenter);
    }
};

// The user could not be read: what went wrong and a way to ask again.
class UserFailureScreen : public RoleFill {
public:
    UserFailureScreen(const QString& message, std::function<void()> retry)
        : RoleFill([] { return appColors().windowBackground; })
    {
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        AppText::Options look;
        look.fontSize = 14;
        look.textAlign = Qt::AlignCenter;
        look.maxLines = 3;
        auto* text = new AppText(translate(QStringLiteral("shell.userLoadFailed"), {message}), look, this);
        text->setObjectName(QStringLiteral("shellUserFailure"));
        // The label is given a plain colour value, unlike the background, so it is set once now
        // and again at each theme change.
        const auto restyle = [text] { text->setColor(appColors().secondaryText); };
        onThemeChanged(this, restyle);
        restyle();
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addSpacing(16);
        auto* button = new AppButton(ButtonSize::medium, ButtonType::primary, translate(QStringLiteral("shell.retry")), std::move(retry));
        button->setObjectName(QStringLiteral("shellUserRetry"));
        layout->addWidget(button, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
};

} // namespace

HomeShellScreen::HomeShellScreen(HomeShellSlots slots, QWidget* parent) : QWidget(parent), m_slots(std::move(slots))
{
    setObjectName(QStringLiteral("homeShell"));
    // These three slots are called without a check later on, so they need a default here. The
    // other slots may stay empty and are tested where they are used, or passed on as they are.
    if (!m_slots.fetchUser)
        m_slots.fetchUser = [] { return AuthService().fetchCurrentUser(); };
    if (!m_slots.checkAppVersion)
        m_slots.checkAppVersion = [] { return checkAppVersion(); };
    if (!m_slots.applicationVersion)
        m_slots.applicationVersion = [] { return ltt::applicationVersion(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Before the first request: a 401 while asking for the user is an expired login too.
    m_expiredLogin = new ExpiredLoginReaction(this, m_slots.relaunch);
    // Must come before loadUser(): a QCoro task runs at once up to its first real wait, so an
    // answer that is already there would show its screen inside that call, and a waiting screen
    // set afterwards would replace it.
    setContent(new WaitingScreen());
    runVersionCheck();
    // The task is not kept; the coroutine carries on by itself. Since it may finish before the
    // constructor returns, code that connects to phaseChanged afterwards should also read phase().
    loadUser();
}

HomeShellScreen::~HomeShellScreen() = default;

void HomeShellScreen::setContent(QWidget* content)
{
    // The old content is deleted later, not at once, because the retry button calls this from its
    // own click and is part of that content. Hiding it keeps it off the screen until the event
    // loop deletes it.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    layout()->addWidget(content);
}

void HomeShellScreen::setPhase(Phase phase)
{
    // Stored before the signal, so a listener that asks phase() gets the new value.
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

QCoro::Task<void> HomeShellScreen::loadUser()
{
    // The shell can be destroyed while the request is running. The guard lives in the coroutine,
    // not in the widget, and has to be tested after the wait before any member is touched.
    QPointer<HomeShellScreen> self(this);
    const Result<UserProfile> user = co_await m_slots.fetchUser();
    if (!self)
        co_return;
    if (user.ok())
        showUser(user.value());
    else
        showUserFailure(user.error());
}

QCoro::Task<void> HomeShellScreen::runVersionCheck()
{
    QPointer<HomeShellScreen> self(this);
    const VersionCheckResult result = co_await m_slots.checkAppVersion();
    // Only a forced update is acted on; a newer version that is merely available ends here without
    // a message.
    if (!self || !result.forceUpdate)
        co_return;
    UpgradeDialogRequest request;
    request.version = result.latestVersion;
    request.forced = true;
    request.message = translate(QStringLiteral("settings.upgrades.hintContentForceUpdate")) + QStringLiteral(":")
                      + result.latestVersion;
    request.title = translate(QStringLiteral("settings.upgrades.hintTitleForceUpdate"));
    if (m_slots.openUpgradeDialog)
        m_slots.openUpgradeDialog(request);
    else
        logWarn(QStringLiteral("[Shell] a forced update to %1 is due, but no upgrade dialog is installed").arg(request.version));
}

void HomeShellScreen::showUser(const UserProfile& user)
{
    // Set before the shell is built, so the slots called from buildShell() can already read
    // user().
    m_user = user;
    // This tests whether there is a list at all. A list that is present but empty goes on to the
    // full shell.
    if (!user.userWorkspaces) {
        setContent(new NoWorkspaceScreen(m_slots.applicationVersion()));
        setPhase(Phase::noWorkspace);
        return;
    }
    buildShell(user);
}

void HomeShellScreen::showUserFailure(const ApiError& error)
{
    // An expired login has already been answered by the reaction (toast, then relaunch); the
    // screen still says why nothing is shown until then.
    logWarn(QStringLiteral("[Shell] the signed-in user could not be read: ") + error.message);
    QPointer<HomeShellScreen> self(this);
    setContent(new UserFailureScreen(error.message, [self] {
        if (!self)
            return;
        // Same order as in the constructor, waiting screen first and request second. The swap also
        // takes the button away, so one failure screen starts one retry.
        self->setContent(new WaitingScreen());
        self->setPhase(Phase::waitingForUser);
        self->loadUser();
    }));
    setPhase(Phase::userLoadFailed);
}

void HomeShellScreen::buildShell(const UserProfile& user)
{
    // The holders come first so that the factories below can find them. The sidebar does not exist
    // yet: an offset set from here is only stored, and takes effect at the width update near the
    // end.
    if (m_slots.createHolders)
        m_slots.createHolders(*this, user);

    auto* body = new RoleFill([] { return appColors().windowBackground; });
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new RoleFill([] { return appColors().sidebarBackground; }, body);
    m_sidebar->setObjectName(QStringLiteral("shellSidebar"));
    auto* sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    // The sidebar's top strip belongs to the title bar: dragging it moves the window.
    auto* sidebarDrag = new WindowDragArea(m_sidebar);
    sidebarDrag->setFixedHeight(ShellMetrics::kTitleBarHeight);
    sidebarLayout->addWidget(sidebarDrag);
    if (m_slots.sidebar) {
        // A factory may also return null, which is treated like an empty slot: the stretch keeps
        // the drag strip at the top.
        if (QWidget* content = m_slots.sidebar(*this, user))
            sidebarLayout->addWidget(content, 1);
        else
            sidebarLayout->addStretch(1);
    } else {
        sidebarLayout->addStretch(1);
    }
    row->addWidget(m_sidebar);

    auto* main = new QWidget(body);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new RoleFill([] { return appColors().sidebarBackground; }, main);
    m_titleBar->setObjectName(QStringLiteral("shellTitleBar"));
    m_titleBar->setFixedHeight(ShellMetrics::kTitleBarHeight);
    auto* titleRow = new QHBoxLayout(m_titleBar);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    // The slot's content sits inside the drag area, so a press that its widgets do not accept
    // travels up to the area and moves the window. The caption buttons are placed beside it and
    // stay out of this.
    auto* drag = new WindowDragArea(m_titleBar);
    auto* dragLayout = new QHBoxLayout(drag);
    dragLayout->setContentsMargins(0, 0, 0, 0);
    if (m_slots.titleBar) {
        if (QWidget* content = m_slots.titleBar(*this, user))
            dragLayout->addWidget(content, 1);
    }
    titleRow->addWidget(drag, 1);
    titleRow->addWidget(new CaptionButtons(m_titleBar));
    column->addWidget(m_titleBar);

    m_pageArea = new QStackedWidget(main);
    m_pageArea->setObjectName(QStringLiteral("shellPageArea"));
    column->addWidget(m_pageArea, 1);
    row->addWidget(main, 1);

    if (m_slots.taskRunnerRoot) {
        if (QWidget* runner = m_slots.taskRunnerRoot(*this, user)) {
            // The runner is in no layout and stays hidden here; being a child of the body, it is
            // deleted along with it.
            runner->setParent(body);
            runner->hide();
        }
    }
    setContent(body);
    if (m_slots.toggleTheme && window())
        m_hotKey = new ThemeToggleHotKey(this, m_slots.toggleTheme);
    // Adding the body need not resize this widget, so no resize event can be relied on for the
    // first layout. The call emits bodyLaidOut while phase() still has its earlier value;
    // phaseChanged and then pageAreaReady follow.
    updateForWindowWidth(window()->width());
    setPhase(Phase::shell);
    Q_EMIT pageAreaReady(m_pageArea);
}

bool HomeShellScreen::sidebarShown() const
{
    // Reads the sidebar's own hidden flag, because isVisible() would also be false while the
    // window around it is not shown. Before the shell is built the answer is false.
    return m_sidebar && !m_sidebar->isHidden();
}

int HomeShellScreen::sidebarWidth() const
{
    // An offset of -70 gives 140. The cast cuts the fraction, so -70.5 gives 139.
    return int(ShellMetrics::kSidebarWidth + m_resizeOffset);
}

void HomeShellScreen::setResizeOffset(double offset)
{
    // Kept even when there is no sidebar yet; buildShell() applies it later.
    m_resizeOffset = offset;
    if (m_sidebar)
        m_sidebar->setFixedWidth(sidebarWidth());
}

void HomeShellScreen::updateForWindowWidth(int width)
{
    if (!m_sidebar)
        return;
    // The width is set for a hidden sidebar too, so it is right when the window grows again. At a
    // window width of 768 the sidebar is hidden, at 769 it shows.
    m_sidebar->setFixedWidth(sidebarWidth());
    m_sidebar->setHidden(width <= ShellMetrics::kHideSidebarAtOrBelow);
    Q_EMIT bodyLaidOut(width);
}

void HomeShellScreen::resizeEvent(QResizeEvent*)
{
    // The screen can be moved into another window, so the filter moves with it. The pointer is
    // guarded and reads as null once the old window is gone.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        // When the screen is itself the top-level window, this handler already sees each of its
        // resizes and no filter is needed.
        if (m_watchedWindow != this)
            m_watchedWindow->installEventFilter(this);
    }
    // One window resize can arrive both here and through the filter, so listeners to bodyLaidOut
    // must cope with the same width twice.
    updateForWindowWidth(window()->width());
}

bool HomeShellScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateForWindowWidth(m_watchedWindow->width());
    // The window's event is only observed; passing it to the base class lets it reach the window
    // as usual.
    return QWidget::eventFilter(watched, event);
}

NoWorkspaceScreen::NoWorkspaceScreen(QString version, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noWorkspaceScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    // The free space is split 2 to 3 between here and the stretch above the version line, which
    // puts the logo and texts a little above the middle.
    column->addStretch(2);
    column->addWidget(new SvgIcon(QStringLiteral("assets/images/logo/app_logo.svg"), 64), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    AppText::Options title;
    title.fontSize = 18;
    title.fontWeight = 600;
    title.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(translate(QStringLiteral("workspace.noWorkspace")), title), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    AppText::Options hint;
    hint.color = applicationTheme().hintColor;
    hint.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(translate(QStringLiteral("workspace.noWorkspaceHint")), hint), 0, Qt::AlignHCenter);
    column->addStretch(3);
    hint.fontSize = 12;
    column->addWidget(new AppText(QStringLiteral("v") + version, hint), 0, Qt::AlignHCenter);
    column->addSpacing(16);
}

CaptionButtons::CaptionButtons(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(2);
    AppIconButton::Options options;
    options.iconSize = 16;
    options.height = 32;
    // The buttons look up window() at the click, so they act on the window that holds them at that
    // moment.
    auto* minimize = new AppIconButton(40, QStringLiteral("assets/icons/kit/window_minimize.svg"),
                                       [this] { window()->showMinimized(); }, options, this);
    options.iconSize = 14;
    auto* maximize = new AppIconButton(40, QStringLiteral("assets/icons/kit/window_maximize.svg"),
                                       [this] { toggleMaximized(window()); }, options, this);
    options.iconSize = 16;
    // Set after the other two buttons are made, so only the close button turns red with a white
    // icon under the pointer.
    options.hoverColor = QColor(0xE8, 0x11, 0x23);
    options.hoverIconColor = QColor(Qt::white);
    auto* close = new AppIconButton(40, QStringLiteral("assets/icons/kit/window_close.svg"), [this] { window()->close(); },
                                    options, this);
    for (auto* b : {minimize, maximize, close}) {
        // A click on a caption button must not take the keyboard focus from the page.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    minimize->setObjectName(QStringLiteral("captionMinimize"));
    maximize->setObjectName(QStringLiteral("captionMaximize"));
    close->setObjectName(QStringLiteral("captionClose"));
}

void toggleMaximized(QWidget* window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

WindowDragArea::WindowDragArea(QWidget* parent) : QWidget(parent) {}

void WindowDragArea::mousePressEvent(QMouseEvent* e)
{
    // windowHandle() is null until the native window exists. After the call the window system
    // follows the pointer, which is why there is no move handler here.
    if (e->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    // Accepted for each button, so the press does not travel on to the parent widget.
    e->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        toggleMaximized(window());
    e->accept();
}

namespace {

// Resize edges for a frameless window: near its border the pointer shows the resize shape and
// a press hands the drag to the window system.
class FramelessResizer : public QObject {
public:
    static constexpr int kEdge = 6;
    static inline const QString kName = QStringLiteral("framelessResizer");

    explicit FramelessResizer(QWidget* window) : QObject(window), m_window(window)
    {
        // enableFramelessWindow() looks for this name to avoid adding a second resizer.
        setObjectName(kName);
        // Mouse events go to the child widget under the pointer, not to the window, so the filter
        // has to sit on the application. The window owns this object, and Qt drops the filter when
        // it is destroyed.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the events of the whole application, so the cheap test on the type comes
        // first.
        if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Dialogs and other top-level windows are left alone, and a maximised window has no edges
        // to drag.
        if (!widget || widget->window() != m_window || m_window->isMaximized())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's own position is relative to the widget that receives it, so the global
        // position is mapped into the window.
        const QPoint at = m_window->mapFromGlobal(mouse->globalPosition().toPoint());
        Qt::Edges edges;
        if (at.x() < kEdge)
            edges |= Qt::LeftEdge;
        // In a window 1000 px wide, x from 0 to 5 is the left edge and from 994 to 999 the right
        // one. Near a corner two edges are set together.
        if (at.x() >= m_window->width() - kEdge)
            edges |= Qt::RightEdge;
        if (at.y() < kEdge)
            edges |= Qt::TopEdge;
        if (at.y() >= m_window->height() - kEdge)
            edges |= Qt::BottomEdge;
        // The pointer shape changes only while no button is held, so dragging inside the page does
        // not alter it.
        if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            // Comparing with the last edges avoids setting the cursor again at each move along the
            // same border.
            if (edges != m_shown) {
                m_shown = edges;
                if (!edges)
                    m_window->unsetCursor();
                else if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                    m_window->setCursor(Qt::SizeFDiagCursor);
                else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
                    m_window->setCursor(Qt::SizeBDiagCursor);
                else if (edges & (Qt::LeftEdge | Qt::RightEdge))
                    m_window->setCursor(Qt::SizeHorCursor);
                else
                    m_window->setCursor(Qt::SizeVerCursor);
            }
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress && edges && mouse->button() == Qt::LeftButton
            && m_window->windowHandle()) {
            m_window->windowHandle()->startSystemResize(edges);
            // The press is swallowed, so a control lying under the border is not clicked as well.
            return true;
        }
        return false;
    }

private:
    QWidget* m_window;
    Qt::Edges m_shown;
};

} // namespace

void enableFramelessWindow(QWidget* window)
{
    // Qt hides a window that is already visible when its flags change, so call this before show(),
    // or call show() again after it.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    // Found by name: without a meta-object of its own, a search by type takes any child object (a
    // main window's layout) for the resizer, and the window never gets one.
    if (!window->findChild<QObject*>(FramelessResizer::kName, Qt::FindDirectChildrenOnly))
        new FramelessResizer(window);
}

} // namespace ltt

#include "moc_home_shell_screen.cpp"
