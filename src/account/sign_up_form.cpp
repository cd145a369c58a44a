/*
 * Registers an account in two steps. sendCode() checks the address and requestCode() has a code
 * sent, after which a one-second timer counts m_countdown down while the button stays disabled;
 * submit() checks the four fields and send() asks for the account, ending in signedUp or an error.
 * m_sending and m_submitting keep a second request of the same kind from starting. Both coroutines
 * may outlive the form, so after the wait each tests a guarded pointer before it touches a member.
 */
#include "account/sign_up_form.h"

#include "account/account_metrics.h"
#include "account/auth_header.h"
#include "account/auth_switch_link.h"
#include "account/credential_rules.h"
#include "account/sign_in_service.h"
#include "account/sign_in_text_field.h"
#include "core/logging.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/navigation_history.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::account {

namespace {

// The button keeps one width while it counts down, wide enough for the longest text it shows
// ("60秒后重新获取"), so neither text is cut and the field does not jump.
int sendCodeButtonWidth()
{
    // Takes the wider of the two texts, adds the padding on both sides and 8 pixels of slack, and
    // goes no lower than 116. With a text of 70 and a padding of 12 that gives 102, so 116 is
    // used; a text of 110 gives 142.
    const ButtonSizeMetrics metrics = buttonSizeMetrics(ButtonSize::medium);
    const QFontMetrics font(uiFont(metrics.fontSize, metrics.fontWeight));
    const int widest = std::max(font.horizontalAdvance(translate(QStringLiteral("signUp.sendCode"))),
                                font.horizontalAdvance(translate(QStringLiteral("signUp.resendIn"),
                                                                 {QString::number(AuthMetrics::kCodeCountdownSeconds)})));
    return std::max(116, widest + 2 * metrics.horizontalPadding + 8);
}

} // namespace

// A null service is replaced by a default one, so m_service needs no null check later.
SignUpForm::SignUpForm(std::shared_ptr<SignUpService> service, QWidget* parent)
    : QWidget(parent), m_service(service ? std::move(service) : std::make_shared<SignUpService>()),
      m_countdownTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SignUpForm"));
    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &QTimer::timeout, this, &SignUpForm::tick);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_header = new AuthHeader(translate(QStringLiteral("signUp.title")), AuthMetrics::kSignUpLogo, this);
    column->addWidget(m_header);
    column->addSpacing(20);

    const auto clearFormError = [this](const QString&) { setFormError(QString()); };
    // Enter moves from address to code, password and repeat, and there it submits. The handlers
    // look the next field up through `this` when they run, so it may be created further down.
    m_email = new SignInTextField({false, translate(QStringLiteral("signUp.emailHint")), QStringLiteral("assets/icons/16x/mail.svg"),
                                   clearFormError, [this] { m_code->lineEdit()->setFocus(); }},
                                  this);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_email->lineEdit()->setMaxLength(254);
    column->addWidget(m_email);

    AppButton::Options sendLook;
    sendLook.text = translate(QStringLiteral("signUp.sendCode"));
    sendLook.height = AuthMetrics::kFieldHeight;
    sendLook.width = sendCodeButtonWidth();
    sendLook.radius = AuthMetrics::kFieldRadius;
    // Created without a parent, since m_code takes it as its trailing widget and becomes its
    // parent.
    m_sendCode = new AppButton(ButtonSize::medium, ButtonType::outline, sendLook);
    m_sendCode->setObjectName(QStringLiteral("sendCode"));
    m_sendCode->setOnTap([this] { sendCode(); });
    m_code = new SignInTextField({false, translate(QStringLiteral("signUp.codeHint")), QStringLiteral("assets/icons/16x/shield_check.svg"),
                                  clearFormError, [this] { m_password->lineEdit()->setFocus(); }, m_sendCode},
                                 this);
    m_code->setObjectName(QStringLiteral("codeField"));
    m_code->lineEdit()->setMaxLength(12);
    column->addWidget(m_code);

    m_password = new SignInTextField({true, translate(QStringLiteral("signUp.passwordHint")), QStringLiteral("assets/icons/16x/lock.svg"),
                                      clearFormError, [this] { m_repeat->lineEdit()->setFocus(); }},
                                     this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->lineEdit()->setMaxLength(64);
    column->addWidget(m_password);

    m_repeat = new SignInTextField({true, translate(QStringLiteral("signUp.repeatHint")), QStringLiteral("assets/icons/16x/lock.svg"),
                                    clearFormError, [this] { submit(); }},
                                   this);
    m_repeat->setObjectName(QStringLiteral("repeatField"));
    m_repeat->lineEdit()->setMaxLength(64);
    column->addWidget(m_repeat);

    m_formError = new AppText(QString(), textLook(13, 400, Qt::AlignCenter, 1, errorTextColor()), this);
    m_formError->setObjectName(QStringLiteral("formError"));
    m_formError->setFixedHeight(AuthMetrics::kErrorLineHeight);
    column->addWidget(m_formError);
    column->addSpacing(4);

    AppButton::Options look;
    look.text = translate(QStringLiteral("signUp.submit"));
    look.height = AuthMetrics::kFieldHeight;
    look.mainAxisMin = false;
    m_submit = new AppButton(ButtonSize::large, ButtonType::primary, look, this);
    m_submit->setObjectName(QStringLiteral("signUpSubmit"));
    m_submit->setOnTap([this] { submit(); });
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_submit);
    column->addSpacing(12);

    auto* link = new AuthSwitchLink(translate(QStringLiteral("signUp.haveAccount")), translate(QStringLiteral("signUp.goSignIn")),
                                    QStringLiteral("/SignInScreen"), QStringLiteral("goSignIn"), this);
    m_signInLink = link->link();
    column->addWidget(link);
}

QString SignUpForm::formError() const
{
    return m_formError->text();
}

void SignUpForm::setFormError(const QString& message)
{
    m_formError->setText(message);
}

void SignUpForm::sendCode()
{
    // Two phases block the button: the request itself, then the countdown that follows a sent
    // code.
    if (m_sending || m_countdown > 0)
        return;
    if (const auto problem = CredentialRules::checkEmail(m_email->text())) {
        m_email->setError(problem->message);
        return;
    }
    requestCode(m_email->text());
}

// The address is a copy held in the coroutine's frame; a reference to the caller's temporary would
// dangle after the first wait.
QCoro::Task<void> SignUpForm::requestCode(QString email)
{
    m_sending = true;
    m_sendCode->setLoading(true);
    QPointer<SignUpForm> self(this);
    const Status sent = co_await m_service->sendCode(email);
    if (!self)
        co_return;
    m_sending = false;
    m_sendCode->setLoading(false);
    if (!sent.ok()) {
        logInfo(QStringLiteral("[SignUp] no code was sent: %1").arg(sent.error().message));
        const QString message = failureText(sent.error(), translate(QStringLiteral("signUp.sendCodeFailed")));
        // A refused address belongs under its field, and any other failure goes to the shared
        // line. The countdown has not begun, so the user can ask again at once.
        if (sent.error().code == ErrorCode::EmailFormatInvalid)
            m_email->setError(message);
        else
            setFormError(message);
        co_return;
    }
    showSuccessToast(this, translate(QStringLiteral("signUp.codeSent")));
    m_countdown = AuthMetrics::kCodeCountdownSeconds;
    m_countdownTimer->start();
    // Shows the full count right away; the first tick comes a second later.
    refreshSendButton();
    m_code->lineEdit()->setFocus();
}

void SignUpForm::tick()
{
    // The number falls by one a second: at 1 the tick makes it 0, stops the timer, and the refresh
    // restores the first text and enables the button. The test above zero keeps the count from
    // going negative.
    if (m_countdown > 0)
        --m_countdown;
    if (m_countdown == 0)
        m_countdownTimer->stop();
    refreshSendButton();
}

// Text and enabled state follow from m_countdown alone, so this must be called after every change
// to it.
void SignUpForm::refreshSendButton()
{
    m_sendCode->setText(m_countdown > 0 ? translate(QStringLiteral("signUp.resendIn"), {QString::number(m_countdown)})
                                        : translate(QStringLiteral("signUp.sendCode")));
    m_sendCode->setEnabled(m_countdown == 0);
}

void SignUpForm::submit()
{
    if (m_submitting)
        return;
    setFormError(QString());
    const auto emailProblem = CredentialRules::checkEmail(m_email->text());
    const auto passwordProblem = CredentialRules::checkPassword(m_password->text());
    // Blanks alone count as no code; the trimmed text serves this test, and send() receives what
    // was typed.
    const bool codeMissing = m_code->text().trimmed().isEmpty();
    // A refused password hides the mismatch, so the user corrects the password first and is not
    // shown two messages at once for it.
    const bool repeatDiffers = !passwordProblem && m_repeat->text() != m_password->text();
    // Every field is set, also to empty, so messages of an earlier attempt vanish from those that
    // pass now.
    m_email->setError(emailProblem ? emailProblem->message : QString());
    m_code->setError(codeMissing ? translate(QStringLiteral("signUp.codeEmpty")) : QString());
    m_password->setError(passwordProblem ? passwordProblem->message : QString());
    m_repeat->setError(repeatDiffers ? translate(QStringLiteral("signUp.passwordMismatch")) : QString());
    if (emailProblem || passwordProblem || codeMissing || repeatDiffers)
        return;
    send(m_email->text(), m_code->text(), m_password->text());
}

QCoro::Task<void> SignUpForm::send(QString email, QString code, QString password)
{
    // QCoro starts the task at once, so this flag is up before submit() returns and a quick second
    // tap is turned away.
    m_submitting = true;
    m_submit->setLoading(true);
    QPointer<SignUpForm> self(this);
    const Result<UserProfile> profile = co_await m_service->signUp(email, code, password);
    if (!self)
        co_return;
    m_submitting = false;
    m_submit->setLoading(false);
    if (!profile.ok()) {
        logInfo(QStringLiteral("[SignUp] sign-up refused: %1").arg(profile.error().message));
        // Unlike in requestCode(), a refusal is shown on the shared line whatever its code.
        setFormError(failureText(profile.error(), translate(QStringLiteral("signUp.failed"))));
        co_return;
    }
    Q_EMIT signedUp(profile.value());
}

} // namespace ltt::account

#include "moc_sign_up_form.cpp"
