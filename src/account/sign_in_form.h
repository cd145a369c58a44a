#pragma once

// The e-mail and password form of the sign-in page. The address and the password are checked
// before anything is sent; a refusal of the back end shows its message above the button.

#include "account/sign_in_service.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::account {

class SignInTextField;

class SignInForm : public QWidget {
    Q_OBJECT
public:
    explicit SignInForm(SignInService service = {}, QWidget* parent = nullptr);

    SignInTextField* emailField() const { return m_email; }
    SignInTextField* passwordField() const { return m_password; }
    AppButton* submitButton() const { return m_submit; }
    QString formError() const;
    bool isSubmitting() const { return m_submitting; }

    // What the button does; runs at most once at a time.
    void submit();

Q_SIGNALS:
    // The back end accepted the address and the password.
    void signedIn(const UserProfile& profile);

private:
    QCoro::Task<void> send(QString email, QString password);
    void setFormError(const QString& message);

    SignInService m_service;
    SignInTextField* m_email;
    SignInTextField* m_password;
    AppText* m_formError;
    AppButton* m_submit;
    bool m_submitting = false;
};

} // namespace ltt::account
