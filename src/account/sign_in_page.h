#pragma once

// The sign-in page: the header, a switch between the QR view and the e-mail form, and the way
// to the sign-up page. While the QR view is shown the page polls the scene's status every 2 s;
// leaving the view (the other tab, another page, the window closing) stops the poll, and each
// new showing starts again with a new scene.

#include "account/qr_login_bloc.h"

#include <QWidget>

#include <memory>

class QStackedWidget;
class QTimer;

namespace ltt::account {

class AuthHeader;
class QrLoginView;
class SignInForm;

class SignInPage : public QWidget {
    Q_OBJECT
public:
    explicit SignInPage(SignInService service = {}, QWidget* parent = nullptr);
    ~SignInPage() override;

    // Cancels the poll timer, makes a new scene id, asks the holder for its code and starts
    // polling the scene's status.
    void startQrLogin();
    void cancelQrPolling();

    // The page's flag: the QR view (true, the start) or the e-mail form.
    bool isQrViewShown() const { return m_qrViewShown; }
    void showQrView(bool shown);

    QrLoginBloc* qrBloc() const { return m_bloc.get(); }
    QTimer* pollTimer() const { return m_pollTimer; }
    QrLoginView* qrView() const { return m_qrView; }
    SignInForm* form() const { return m_form; }
    AuthHeader* header() const { return m_header; }
    QWidget* tabButton(bool qr) const;
    QWidget* signUpLink() const { return m_signUpLink; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow(const QrLoginState& state);
    void signedIn(const UserProfile& profile);

    std::shared_ptr<QrLoginBloc> m_bloc;
    QTimer* m_pollTimer;
    AuthHeader* m_header;
    QWidget* m_qrTab;
    QWidget* m_emailTab;
    QStackedWidget* m_views;
    QrLoginView* m_qrView;
    SignInForm* m_form;
    QWidget* m_signUpLink;
    bool m_qrViewShown = true;
    bool m_signedIn = false;
};

} // namespace ltt::account
