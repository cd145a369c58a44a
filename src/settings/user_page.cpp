/*
 * Lets the user change name and icon and sign out, with profile changes going through a bloc that
 * running requests share with the page. The name field commits when it loses the focus, and the
 * icon dialog calls back with a name; rename and changeIcon then wait for the back end's answer,
 * show it as a toast and, on success, start the relaunch timer. The page may be destroyed while an
 * answer or a prompt is pending, so code that runs later holds a QPointer to it and checks that
 * before touching members.
 */
#include "settings/user_page.h"

#include "core/logging.h"
#include "core/relaunch.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "core/user_session.h"
#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/hover_tooltip.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "settings/settings_metrics.h"
#include "settings/settings_page_scroll.h"
#include "settings/settings_user_bloc.h"
#include "settings/user_icon_dialog.h"
#include "shell/navigation_history.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

void relaunchSoon(int delayMs)
{
    // The timer hangs on the application object and not on a widget, so closing the page does not
    // cancel it.
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [] {
        // Read when the timer fires, and before the relaunch is requested, because the new window
        // opens on this route.
        keepRouteAcrossRelaunch(currentRoutePath());
        requestRelaunch();
    });
}

namespace {

// The back end's own message wins; the general text only fills in for an empty one.
QString refusalText(const ApiError& error)
{
    return error.message.isEmpty() ? translate(QStringLiteral("settings.user.updateFailed")) : error.message;
}

// A new name or icon shows from the next launch on: success relaunches soon, a refusal says why.
void showChangeAnswer(const QWidget* context, const Status& answer)
{
    if (answer.ok()) {
        showSuccessToast(context, translate(QStringLiteral("settings.user.updateSuccess")));
        relaunchSoon(M::kRelaunchDelayMs);
    } else {
        showErrorToast(context, refusalText(answer.error()));
    }
}

} // namespace

UserAvatarControl::UserAvatarControl(const UserProfile& profile, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_hasIcon(!profile.iconUrl.isEmpty()), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("UserAvatarControl"));
    setFixedSize(M::kHoverAvatar, M::kHoverAvatar);
    setClickCursor(this);
    m_avatar = new UserAvatar(profile.iconUrl, profile.username, true, this);
    m_avatar->move((M::kHoverAvatar - m_avatar->width()) / 2, (M::kHoverAvatar - m_avatar->height()) / 2);
    // Without this the avatar could take the presses that belong to this control.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    HoverTooltip::attach(this, translate(QStringLiteral("settings.user.tooltipSelectIcon")));
    onThemeChanged(this, [this] { update(); });
}

void UserAvatarControl::paintEvent(QPaintEvent*)
{
    // Drawn by the parent, so the circle lies under the avatar child; without hovering the avatar
    // is all there is to see.
    if (!m_hovered)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(applicationTheme().primaryColor, m_hasIcon ? 0.8 : 0.5));
    p.drawEllipse(QRectF(rect()));
}

void UserAvatarControl::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
    // The sign lies over the avatar, so it is painted by a child above it.
    auto* sign = findChild<SvgIcon*>(QStringLiteral("avatarPickSign"));
    // The sign is made on the first hover and found by its object name afterwards, so repeated
    // hovering adds no more children.
    if (!sign) {
        sign = new SvgIcon(QStringLiteral("assets/icons/16x/emoji.svg"), M::kHoverIcon, QColor(Qt::white),
                           IconBlendMode::srcIn, this);
        sign->setObjectName(QStringLiteral("avatarPickSign"));
        sign->setFixedSize(M::kHoverIcon, M::kHoverIcon);
        sign->move((width() - M::kHoverIcon) / 2, (height() - M::kHoverIcon) / 2);
        sign->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    sign->show();
    sign->raise();
}

void UserAvatarControl::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_pressed = false;
    if (auto* sign = findChild<SvgIcon*>(QStringLiteral("avatarPickSign")))
        sign->hide();
    update();
}

void UserAvatarControl::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void UserAvatarControl::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (std::exchange(m_pressed, false) && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

// The initial name counts as already sent, so leaving the field untouched sends nothing. Enter
// only clears the focus; commit then runs from focusChanged, which gives both ways out one path
// and one request.
UserNameField::UserNameField(QString initialName, std::function<void(const QString&, const QString&)> onCommit,
                             QWidget* parent)
    : QWidget(parent), m_lastSent(initialName), m_onCommit(std::move(onCommit))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    AppText::Options labelLook;
    labelLook.fontSize = 12;
    labelLook.fontWeight = 500;
    auto* label = new AppText(translate(QStringLiteral("settings.user.name")), labelLook, this);
    const auto paint = [label] { label->setColor(appColors().secondaryText); };
    paint();
    onThemeChanged(label, paint);
    column->addWidget(label);
    KitTextField::Options options;
    options.initialText = initialName;
    options.decoration.border = InputBorder::outline;
    options.decoration.borderRadius = 6;
    options.decoration.minimumHeight = 36;
    // Enter ends the edit the way leaving the field does.
    options.onSubmit = [this] { m_field->lineEdit()->clearFocus(); };
    m_field = new KitTextField(options, this);
    column->addWidget(m_field);
    connect(m_field, &KitTextField::focusChanged, this, [this](bool focused) {
        if (!focused)
            commit();
    });
}

void UserNameField::commit()
{
    const QString name = m_field->text();
    if (name == m_lastSent)
        return;
    // On the wire an empty name together with the empty icon is the removal of the icon, so
    // an emptied field goes back to the name instead of being sent.
    if (name.isEmpty()) {
        m_field->setText(m_lastSent);
        return;
    }
    // The new name is recorded before the answer arrives, so losing the focus again meanwhile does
    // not send it twice. The old one goes along for rename to restore on a refusal.
    const QString previous = std::exchange(m_lastSent, name);
    if (m_onCommit)
        m_onCommit(name, previous);
}

// m_profile must stay declared before m_bloc: members are built in that order, and the bloc is
// created from m_profile, as userProfile has been moved from by then.
UserPage::UserPage(UserProfile userProfile, std::function<void()> onLogout, QWidget* parent)
    : QWidget(parent), m_profile(std::move(userProfile)), m_onLogout(std::move(onLogout)),
      m_bloc(SettingsUserBloc::create(m_profile))
{
    m_bloc->add(SettingsUserInitial {});

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    auto* profileRow = new QHBoxLayout();
    profileRow->setSpacing(12);
    m_avatar = new UserAvatarControl(m_profile, [this] { openIconDialog(); }, content);
    profileRow->addWidget(m_avatar, 0, Qt::AlignVCenter);
    m_name = new UserNameField(m_bloc->state().userProfile.username, [this](const QString& name, const QString& previous) {
        (void)rename(name, previous);
    }, content);
    profileRow->addWidget(m_name, 1, Qt::AlignVCenter);
    column->addLayout(profileRow);
    column->addSpacing(12);

    AppButton::Options look;
    look.text = translate(QStringLiteral("settings.menu.logout"));
    look.width = M::kSignOutWidth;
    look.mainAxisMin = false;
    m_signOut = new AppButton(ButtonSize::medium, ButtonType::outline, look, content);
    if (AppText* text = m_signOut->textLabel()) {
        text->setFontSize(13);
        text->setFontWeight(500);
    }
    m_signOut->setOnTap([this] { confirmSignOut(); });
    column->addWidget(m_signOut, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SettingsPageScroll(content, this));
}

UserPage::~UserPage()
{
    m_bloc->close();
}

void UserPage::openIconDialog()
{
    UserIconChoice choice;
    choice.currentIcon = m_profile.iconUrl;
    choice.userName = m_profile.username;
    QPointer<UserPage> self = this;
    choice.onChoose = [self](const QString& icon) {
        if (!self)
            return;
        if (icon.isEmpty())
            (void)self->m_bloc->removeUserIcon();
        else
            (void)self->changeIcon(icon);
    };
    openUserIconDialog(this, std::move(choice));
}

// Parameters come by value and the page and bloc are held in locals, because the coroutine frame
// can outlive the page. After co_await nothing may go through this directly, only through self
// once it has been checked.
QCoro::Task<void> UserPage::rename(QString name, QString previous)
{
    QPointer<UserPage> self = this;
    const std::shared_ptr<SettingsUserBloc> bloc = m_bloc;
    const Status answer = co_await bloc->updateUserName(name);
    // The answer counts even when the dialog has closed meanwhile; the toast then goes to the window.
    showChangeAnswer(self ? self.data() : nullptr, answer);
    // Restores the earlier name after a refusal, so that leaving the field with the same text
    // sends it again. The comparison guards a later edit: if B is refused after C has been sent,
    // lastSentName is C and must stay, or C would count as unsent.
    if (!answer.ok() && self && self->m_name->lastSentName() == name)
        self->m_name->forgetSent(previous);
    if (self)
        Q_EMIT self->changeAnswered(answer.ok());
}

// Works as rename does, but has no record to undo: m_profile is left as it was, so the picker
// opened again still marks the old icon.
QCoro::Task<void> UserPage::changeIcon(QString icon)
{
    QPointer<UserPage> self = this;
    const std::shared_ptr<SettingsUserBloc> bloc = m_bloc;
    const Status answer = co_await bloc->updateUserIcon(icon);
    showChangeAnswer(self ? self.data() : nullptr, answer);
    if (self)
        Q_EMIT self->changeAnswered(answer.ok());
}

void UserPage::confirmSignOut()
{
    // The prompt's callback can run after the page is gone, so it gets its own copy of the handler
    // and a guarded pointer instead of this.
    const auto onLogout = m_onLogout;
    QPointer<UserPage> self(this);
    (void)showConfirmPrompt(this, translate(QStringLiteral("settings.menu.logoutPrompt")), [onLogout, self] {
        auto& registry = ServiceRegistry::instance();
        // Without a registered service a fresh AuthService does the sign-out, so the step is not
        // skipped.
        const auto auth = registry.isRegistered<AuthService>() ? registry.get<AuthService>() : std::make_shared<AuthService>();
        const Status signedOut = auth->signOut();
        if (!signedOut.ok()) {
            // Handing over now would relaunch straight back into the signed-in window.
            logError(QStringLiteral("[Settings] the stored user could not be cleared:"), signedOut.error().message);
            showErrorToast(self.data(), translate(QStringLiteral("settings.menu.logoutFailed"), {signedOut.error().message}));
            return;
        }
        if (onLogout)
            onLogout();
    });
}

} // namespace ltt::settings

#include "moc_user_page.cpp"
