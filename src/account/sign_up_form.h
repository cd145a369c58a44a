#pragma once

// The sign-up form: e-mail, the mailed code with its send button (60 s before it can be asked
// again), the password and its repetition. Every field is checked before anything is sent.

#include "account/sign_up_service.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QTimer;

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::account {

class AuthHeader;
class SignInTextField;

class SignUpForm : public QWidget {
    Q_OBJECT
public:
    explicit SignUpForm(std::shared_ptr<SignUpService> service, QWidget* parent = nullptr);

    SignInTextField* emailField() const { return m_email; }
    SignInTextField* codeField() const { return m_code; }
    SignInTextField* passwordField() const { return m_password; }
    SignInTextField* repeatField() const { return m_repeat; }
    AppButton* sendCodeButton() const { return m_sendCode; }
    AppButton* submitButton() const { return m_submit; }
    AuthHeader* header() const { return m_header; }
    QWidget* signInLink() const { return m_signInLink; }
    QString formError() const;
    // Seconds before another code may be asked for; 0 when it may.
    int countdown() const { return m_countdown; }
    QTimer* countdownTimer() const { return m_countdownTimer; }

    void sendCode();
    void submit();

Q_SIGNALS:
    void signedUp(const UserProfile& profile);

private:
    QCoro::Task<void> requestCode(QString email);
    QCoro::Task<void> send(QString email, QString code, QString password);
    void tick();
    void refreshSendButton();
    void setFormError(const QString& message);

    std::shared_ptr<SignUpService> m_service;
    AuthHeader* m_header;
    SignInTextField* m_email;
    SignInTextField* m_code;
    SignInTextField* m_password;
    SignInTextField* m_repeat;
    AppButton* m_sendCode;
    AppText* m_formError;
    AppButton* m_submit;
    QWidget* m_signInLink;
    QTimer* m_countdownTimer;
    int m_countdown = 0;
    bool m_sending = false;
    bool m_submitting = false;
};

} // namespace ltt::account
