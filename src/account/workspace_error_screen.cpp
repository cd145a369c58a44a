/*
 * Builds the page for a workspace that could not be opened and carries out its three ways on:
 * reload, reset and sign-out. What a reset does is a process-wide action in resetSlot(), which the
 * constructor, the prompt and reset() each read at their own moment, so it has to be installed
 * before the page is built for the texts to agree. A reset passes from askToReset() through the
 * confirmation into the reset() coroutine.
 */
#include "account/workspace_error_screen.h"

#include "account/account_metrics.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "core/translator.h"
#include "core/user_session.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ltt::account {

namespace {

// Message and hint are fixed to this width, and their heights are computed for it.
constexpr int kTextWidth = 520;

WorkspaceErrorScreen::ResetAction& resetSlot()
{
    // Created on first use and shared by every page; empty until setResetAction() fills it.
    static WorkspaceErrorScreen::ResetAction action;
    return action;
}

QString shownMessage(const ApiError& error)
{
    // An error without a message gets a translated sentence built from its code instead of a blank
    // text.
    if (!error.message.isEmpty())
        return error.message;
    return translate(QStringLiteral("workspace.loadFailedDetail"), {enumName(error.code)});
}

} // namespace

void WorkspaceErrorScreen::setResetAction(ResetAction action)
{
    // Replaces the earlier action, and an empty function removes it. A reset already under way
    // keeps its own copy.
    resetSlot() = std::move(action);
}

WorkspaceErrorScreen::WorkspaceErrorScreen(ApiError error, UserFolder userFolder, QWidget* parent)
    : QWidget(parent), m_error(std::move(error)), m_userFolder(std::move(userFolder))
{
    setObjectName(QStringLiteral("WorkspaceErrorScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/danger-circle.svg"), 56, std::nullopt, IconBlendMode::none, this),
                      0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto* title = new AppText(translate(QStringLiteral("workspace.loadFailed")), textLook(20, 600, Qt::AlignCenter), this);
    column->addWidget(title);
    column->addSpacing(10);
    // Uses the member because the constructor's parameter has already been moved from.
    m_message = new AppText(shownMessage(m_error), textLook(14, 400, Qt::AlignCenter, 3), this);
    m_message->setObjectName(QStringLiteral("workspaceErrorMessage"));
    m_message->setFixedWidth(kTextWidth);
    m_message->setMinimumHeight(m_message->heightForWidth(kTextWidth));
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // Without an installed reset the reset only relaunches, and the texts say no more than that.
    const bool resetClears = bool(resetSlot());
    // Chosen once, at construction: an action installed later does not change this hint, while
    // askToReset() looks again on each call.
    auto* hint = new AppText(translate(resetClears ? QStringLiteral("workspace.resetHint") : QStringLiteral("workspace.resetHintReloadOnly")),
                             textLook(13, 400, Qt::AlignCenter, 2), this);
    hint->setFixedWidth(kTextWidth);
    hint->setFixedHeight(hint->heightForWidth(kTextWidth));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addSpacing(28);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    m_reload = new AppButton(ButtonSize::medium, ButtonType::outline, translate(QStringLiteral("workspace.reload")), [] {
        requestRelaunch();
    });
    m_reload->setObjectName(QStringLiteral("workspaceReload"));
    actions->addWidget(m_reload);
    m_reset = new AppButton(ButtonSize::medium, ButtonType::primary, translate(QStringLiteral("workspace.resetWorkspace")),
                            [this] { askToReset(); });
    m_reset->setObjectName(QStringLiteral("workspaceReset"));
    actions->addWidget(m_reset);
    actions->addStretch(1);
    // Adding the row to the page's layout also makes the page the parent of both buttons, which
    // were created without one.
    column->addLayout(actions);
    column->addSpacing(14);
    FlatTextButton::Options linkLook;
    linkLook.minimumSize = QSize(0, 0);
    linkLook.fontSize = 13;
    auto* signOut = new FlatTextButton(translate(QStringLiteral("workspace.signOut")), [this] {
        if (const Status signedOut = relaunchAfterSignOut(); !signedOut.ok())
            showErrorToast(this, translate(QStringLiteral("settings.menu.logoutFailed"), {signedOut.error().message}));
    }, linkLook, this);
    signOut->setObjectName(QStringLiteral("workspaceSignOut"));
    m_signOut = signOut;
    column->addWidget(signOut, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Holds the theme-dependent colours in one place, for the first look and for later theme
    // changes. The update() is needed because paintEvent() fills the background from the theme.
    // The captured pointers are valid only as long as the page lives.
    const auto restyle = [title, hint, signOut, this] {
        title->setColor(appColors().text);
        m_message->setColor(appColors().secondaryText);
        hint->setColor(appColors().hint);
        signOut->label()->setColor(appColors().secondaryText);
        update();
    };
    onThemeChanged(this, restyle);
    restyle();
    logError(QStringLiteral("[Workspace] the workspace could not be opened:"), m_error.message);
}

QString WorkspaceErrorScreen::messageText() const
{
    return m_message->text();
}

void WorkspaceErrorScreen::askToReset()
{
    // The flag is set in reset(), not here, so a cancelled prompt leaves nothing to undo.
    if (m_resetting)
        return;
    // If the page is gone when the prompt is confirmed, the pointer is null and nothing happens.
    QPointer<WorkspaceErrorScreen> self(this);
    const QString prompt = resetSlot() ? QStringLiteral("workspace.resetWorkspacePrompt")
                                       : QStringLiteral("workspace.resetWorkspacePromptReloadOnly");
    showConfirmPrompt(this, translate(prompt), [self] {
        if (self)
            self->reset();
    });
}

QCoro::Task<void> WorkspaceErrorScreen::reset()
{
    // Set before the await, so no further prompt opens while the action runs.
    m_resetting = true;
    m_reset->setLoading(true);
    QPointer<WorkspaceErrorScreen> self(this);
    // A copy, because the callable and its captures must outlive the await even if
    // setResetAction() replaces the slot meanwhile.
    const ResetAction action = resetSlot();
    if (!action) {
        logWarn(QStringLiteral("[Workspace] no workspace reset is installed; relaunching only"));
    } else {
        const Status done = co_await action(m_userFolder);
        if (!self)
            co_return;
        if (!done.ok()) {
            // A failure makes the page usable again for another try and skips the relaunch. On
            // success the flag and the loading state stay, since the relaunch comes next.
            m_resetting = false;
            m_reset->setLoading(false);
            logError(QStringLiteral("[Workspace] the workspace reset failed:"), done.error().message);
            showErrorToast(this, translate(QStringLiteral("workspace.resetFailed")));
            co_return;
        }
    }
    requestRelaunch();
}

void WorkspaceErrorScreen::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().windowBackground);
}

} // namespace ltt::account

#include "moc_workspace_error_screen.cpp"
