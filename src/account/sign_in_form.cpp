/*
 * Lays out the address field, the password field, an error line and the button, and carries one
 * sign-in attempt from the tap to its answer. submit() checks both fields and hands their texts to
 * send(), a coroutine that awaits the service and either emits signedIn or puts the failure under
 * a field or on the shared line. m_submitting spans the request, and submit() turns away taps and
 * Enter while it is set.
 */
#include "account/sign_in_form.h"

#include "account/account_metrics.h"
#include "account/credential_rules.h"
#include "account/sign_in_text_field.h"
#include "core/logging.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ltt::account {

SignInForm::SignInForm(SignInService service, QWidget* parent) : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("SignInForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Each field clears its own message when edited; this also removes the shared one, since a
    // refusal no longer fits changed input. Enter in the address field looks m_password up when it
    // is pressed, so that field may be created further down.
    const auto clearFormError = [this](const QString&) { setFormError(QString()); };
    m_email = new SignInTextField({false, translate(QStringLiteral("signIn.emailHint")), QStringLiteral("assets/icons/16x/mail.svg"),
                                   clearFormError, [this] { m_password->lineEdit()->setFocus(); }},
                                  this);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_email->lineEdit()->setMaxLength(254);
    column->addWidget(m_email);

    m_password = new SignInTextField({true, translate(QStringLiteral("signIn.passwordHint")), QStringLiteral("assets/icons/16x/lock.svg"),
                                      clearFormError, [this] { submit(); }},
                                     this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->lineEdit()->setMaxLength(64);
    column->addWidget(m_password);

    m_formError = new AppText(QString(), textLook(13, 400, Qt::AlignCenter, 2, errorTextColor()), this);
    m_formError->setObjectName(QStringLiteral("formError"));
    m_formError->setFixedHeight(AuthMetrics::kErrorLineHeight);
    column->addWidget(m_formError);
    column->addSpacing(4);

    AppButton::Options look;
    look.text = translate(QStringLiteral("signIn.submit"));
    look.height = AuthMetrics::kFieldHeight;
    look.mainAxisMin = false;
    m_submit = new AppButton(ButtonSize::large, ButtonType::primary, look, this);
    m_submit->setObjectName(QStringLiteral("signInSubmit"));
    m_submit->setOnTap([this] { submit(); });
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_submit);
}

QString SignInForm::formError() const
{
    return m_formError->text();
}

void SignInForm::setFormError(const QString& message)
{
    m_formError->setText(message);
}

void SignInForm::submit()
{
    if (m_submitting)
        return;
    setFormError(QString());
    // Both fields say what is wrong with them at once, and nothing is sent.
    const auto emailProblem = CredentialRules::checkEmail(m_email->text());
    const auto passwordProblem = CredentialRules::checkPassword(m_password->text());
    // An empty message clears the field, so an error from an earlier attempt disappears once its
    // input passes.
    m_email->setError(emailProblem ? emailProblem->message : QString());
    m_password->setError(passwordProblem ? passwordProblem->message : QString());
    if (emailProblem || passwordProblem)
        return;
    send(m_email->text(), m_password->text());
}

// The texts come by value because the coroutine outlives submit(), whose temporaries would dangle
// behind references. QCoro runs a task at once up to its first suspension, so m_submitting is set
// before submit() returns and a second tap finds it.
QCoro::Task<void> SignInForm::send(QString email, QString password)
{
    m_submitting = true;
    m_submit->setLoading(true);
    // The form may be deleted during the wait; the guarded pointer then reads null and no member
    // is touched.
    QPointer<SignInForm> self(this);
    const Result<UserProfile> profile = co_await m_service.signInWithEmail(email, password);
    if (!self)
        co_return;
    m_submitting = false;
    m_submit->setLoading(false);
    if (!profile.ok()) {
        logInfo(QStringLiteral("[SignIn] e-mail sign-in refused: %1").arg(profile.error().message));
        const QString message = failureText(profile.error(), translate(QStringLiteral("signIn.failed")));
        if (profile.error().code == ErrorCode::EmailFormatInvalid)
            m_email->setError(message);
        else if (profile.error().code == ErrorCode::PasswordFormatInvalid)
            m_password->setError(message);
        else
            setFormError(message);
        co_return;
    }
    Q_EMIT signedIn(profile.value());
}

} // namespace ltt::account

#include "moc_sign_in_form.cpp"
