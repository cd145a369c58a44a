/*
 * Runs sign-in by QR code and by e-mail on one page. startQrLogin() gives the bloc a new scene and
 * starts the timer, whose ticks ask the bloc for the scene's status; the states it publishes come
 * back to follow(), which updates the view and stops the timer on a final phase. A confirmed scene
 * and the form's signal both end in signedIn(), where m_signedIn lets one of them through to
 * finishSignIn(). Showing, hiding and tab changes start and stop the polling according to
 * m_qrViewShown.
 */
#include "account/sign_in_page.h"

#include "account/account_endpoints.h"
#include "account/account_metrics.h"
#include "account/auth_header.h"
#include "account/auth_switch_link.h"
#include "account/qr_login_view.h"
#include "account/sign_in_form.h"
#include "account/sign_in_text_field.h"
#include "core/logging.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/navigation_history.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace ltt::account {

namespace {

// One tab of the switch: its label, and a bar under it while chosen.
class ModeTab : public KitButtonBase {
public:
    ModeTab(const QString& label, std::function<void()> onTap, QWidget* parent) : KitButtonBase(parent), m_label(label)
    {
        setOnTap(std::move(onTap));
        setFixedHeight(36);
        setMinimumWidth(96);
        setClickCursor(this);
        onThemeChanged(this, [this] { update(); });
    }

    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        p.setFont(uiFont(15, m_chosen ? 600 : 400));
        p.setPen(m_chosen ? c.text : (isHovered() ? c.text : c.secondaryText));
        // The height is fixed at 36, so the label is centred in the upper 30 pixels and the bar
        // takes 32 to 35 below it.
        p.drawText(QRectF(0, 0, width(), height() - 6), Qt::AlignCenter, m_label);
        if (m_chosen) {
            const double barWidth = 24;
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            p.drawRoundedRect(QRectF((width() - barWidth) / 2, height() - 4, barWidth, 3), 1.5, 1.5);
        }
        if (hasKeyboardFocus())
            paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6);
    }

private:
    QString m_label;
    bool m_chosen = false;
};

} // namespace

SignInPage::SignInPage(SignInService service, QWidget* parent)
    : QWidget(parent), m_bloc(std::make_shared<QrLoginBloc>(service)), m_pollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SignInPage"));
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { m_bloc->add(QrLoginEvent::checkStatus()); });
    m_bloc->subscribe(this, [this](const QrLoginState& state) { follow(state); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new AuthHeader(translate(QStringLiteral("welcomeText")), AuthMetrics::kSignInLogo, this);
    column->addWidget(m_header);
    column->addSpacing(18);

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(24);
    tabs->addStretch(1);
    m_qrTab = new ModeTab(translate(QStringLiteral("signIn.qrTab")), [this] { showQrView(true); }, this);
    m_qrTab->setObjectName(QStringLiteral("qrTab"));
    m_emailTab = new ModeTab(translate(QStringLiteral("signIn.emailTab")), [this] { showQrView(false); }, this);
    m_emailTab->setObjectName(QStringLiteral("emailTab"));
    tabs->addWidget(m_qrTab);
    tabs->addWidget(m_emailTab);
    tabs->addStretch(1);
    column->addLayout(tabs);
    column->addSpacing(20);

    m_views = new QStackedWidget(this);
    m_qrView = new QrLoginView(m_views);
    connect(m_qrView, &QrLoginView::refreshRequested, this, &SignInPage::startQrLogin);
    m_form = new SignInForm(service, m_views);
    connect(m_form, &SignInForm::signedIn, this, &SignInPage::signedIn);
    // The holder lets the code keep its own width at the top centre instead of being stretched by
    // the stack. It must be added before the form: showQrView() selects index 0 for the QR view
    // and 1 for the form.
    auto* qrHolder = new QWidget(m_views);
    auto* qrColumn = new QVBoxLayout(qrHolder);
    qrColumn->setContentsMargins(0, 0, 0, 0);
    qrColumn->addWidget(m_qrView, 0, Qt::AlignHCenter | Qt::AlignTop);
    qrColumn->addStretch(1);
    m_views->addWidget(qrHolder);
    m_views->addWidget(m_form);
    m_views->setFixedHeight(AuthMetrics::kQrBox + 40);
    column->addWidget(m_views);
    column->addSpacing(12);

    auto* link = new AuthSwitchLink(translate(QStringLiteral("signIn.noAccount")), translate(QStringLiteral("signIn.goSignUp")),
                                    QStringLiteral("/SignUpScreen"), QStringLiteral("goSignUp"), this);
    m_signUpLink = link->link();
    column->addWidget(link);

    // Just the look is set here. m_qrViewShown already starts true and showEvent() requests the
    // first scene, so building the page starts no polling.
    static_cast<ModeTab*>(m_qrTab)->setChosen(true);
    m_qrView->showState(m_bloc->state());
}

SignInPage::~SignInPage()
{
    cancelQrPolling();
    m_bloc->close();
}

QWidget* SignInPage::tabButton(bool qr) const
{
    return qr ? m_qrTab : m_emailTab;
}

void SignInPage::startQrLogin()
{
    cancelQrPolling();
    // A fresh id per call separates this code from the previous one. The timer's first tick, and
    // with it the first status check, comes one full interval after the start.
    const QString sceneId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_bloc->add(QrLoginEvent::fetchQRCode(sceneId));
    m_pollTimer->start();
}

void SignInPage::cancelQrPolling()
{
    m_pollTimer->stop();
}

void SignInPage::showQrView(bool shown)
{
    static_cast<ModeTab*>(m_qrTab)->setChosen(shown);
    static_cast<ModeTab*>(m_emailTab)->setChosen(!shown);
    // Tapping the chosen tab again stops here, so the running scene keeps its code.
    if (shown == m_qrViewShown)
        return;
    // The flag is changed before the visibility test: on a hidden page no scene starts now, and
    // showEvent() later reads the flag and starts one.
    m_qrViewShown = shown;
    m_views->setCurrentIndex(shown ? 0 : 1);
    if (!shown) {
        cancelQrPolling();
        m_form->emailField()->lineEdit()->setFocus();
    } else if (isVisible()) {
        startQrLogin();
    }
}

void SignInPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is no new showing of the page.
    if (event->spontaneous())
        return;
    if (m_qrViewShown)
        startQrLogin();
}

void SignInPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window arrives as a spontaneous event and leaves the poll running, which
    // matches showEvent() starting no new scene on return.
    if (!event->spontaneous())
        cancelQrPolling();
}

void SignInPage::follow(const QrLoginState& state)
{
    m_qrView->showState(state);
    switch (state.phase) {
    case QrLoginPhase::confirmed:
        cancelQrPolling();
        if (state.user)
            signedIn(*state.user);
        break;
    case QrLoginPhase::expired:
    case QrLoginPhase::failed:
        cancelQrPolling();
        break;
    default:
        break;
    }
}

void SignInPage::signedIn(const UserProfile& profile)
{
    // Both ways in can succeed close together, for example a scene confirmed while the form awaits
    // its answer. The first call sets the flag and goes on; the second sees true and returns.
    if (std::exchange(m_signedIn, true))
        return;
    cancelQrPolling();
    const Status finished = finishSignIn(profile);
    if (!finished.ok()) {
        // The profile was not stored, so the flag is released for another try, and the QR view
        // gets a new scene because polling has stopped.
        m_signedIn = false;
        showErrorToast(this, failureText(finished.error(), translate(QStringLiteral("signIn.failed"))));
        if (m_qrViewShown)
            startQrLogin();
    }
}

} // namespace ltt::account

#include "moc_sign_in_page.cpp"
