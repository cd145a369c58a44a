#pragma once

// The login browser page: the platform's own login page in an embedded browser, filling the
// login dialog. Its session (platforms/login_browser.h) watches the browser and saves the
// account; the page only shows the browser, or a line while it starts or when it cannot.

#include "platforms/login_browser.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace ltt {
class AppText;
}

namespace ltt::platforms {

class BrowserLoginPage : public QWidget {
    Q_OBJECT
public:
    explicit BrowserLoginPage(LoginPageRequest request, QWidget* parent = nullptr);
    // The page's end is the session's: the last check, then the browser cleared and disposed.
    ~BrowserLoginPage() override;

    LoginBrowserSession& session() const { return *m_session; }
    // The line shown in place of the browser; empty while the browser is shown.
    QString statusText() const;
    // Shown with the line when the login page failed to load; hidden otherwise.
    QWidget* retryButton() const { return m_retry; }
    QWidget* closeButton() const { return m_close; }
    // The page fills the dialog; its wrapped line must not shrink the dialog to the line.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showBrowser();
    void showFailure();
    void showLoadFailure();
    void retry();

    LoginBrowserSession* m_session;
    QVBoxLayout* m_layout;
    QWidget* m_statusPane;
    AppText* m_status;
    QWidget* m_retry;
    QWidget* m_close;
    QPointer<QWidget> m_browserView;
};

// Makes the login dialog of the platform tiles show this page.
void installBrowserLoginPage();

} // namespace ltt::platforms
