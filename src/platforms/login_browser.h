#pragma once

// The logic behind the login browser page: the embedded browser in which the user logs in on a
// platform's own page. Every change of address, every completed navigation and the closing read
// the browser's cookies and let the platform's connector decide whether they hold a login; each
// one that does saves the account (platforms/cookie_sync.h).
//
// The session is free of widgets: the page shows the controller's view and forwards its own end
// to close().

#include "desktop/browser_info.h"
#include "platforms/cookie_cipher.h"
#include "platforms/platform_registry.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ltt::platforms {

// What a login page is made with: the platform, who to tell about the login, and the cookies to
// seed the browser with when an existing account's login is renewed.
struct LoginPageRequest {
    PlatformDescriptor descriptor;
    std::function<void(bool)> onAuthorized; // may be empty
    std::optional<CookiesByDomain> cookies; // none: an unseeded browser
    // Whose callback onAuthorized is: it is called only while this object lives. The last save
    // of a login finishes after the page has closed, when its opener may be gone. Null: the
    // callback guards itself.
    QPointer<const QObject> owner;
};

// The seed in the form setCookiesWithDomains takes: {"cookiesWithDomains": {domain: {name: value}}}.
Json cookiesWithDomainsArgument(const CookiesByDomain& cookies);

class LoginBrowserSession : public QObject {
    Q_OBJECT
public:
    // Takes the controller (null when none could be made: the start then fails as an
    // initialisation does).
    LoginBrowserSession(LoginPageRequest request, desktop::BrowserControllerPtr controller, QObject* parent = nullptr);
    // Closes when it was not closed yet.
    ~LoginBrowserSession() override;

    // The address the browser opens and whose cookies it reads: the descriptor's login page, or
    // its place under CREATOR_SITES_URL.
    const QString& loginAddress() const;
    const LoginPageRequest& request() const;
    // Null once closed.
    desktop::EmbeddedBrowserController* controller() const { return m_controller.get(); }
    bool isReady() const { return m_ready; }
    bool hasFailed() const { return m_failed; }

    // Initialises the browser (white, pop-ups denied), listens to its address and loading
    // state, seeds the cookies and loads the login page. A failure is logged as
    // "Error initializing webview: " + its text and leaves the session without a browser.
    [[nodiscard]] QCoro::Task<void> initLoginWebView();
    // One collection: the cookies of the login address, the connector's verdict, the save, and
    // onAuthorized(true) once the save succeeded.
    [[nodiscard]] QCoro::Task<void> collectCookiesAndAuthorize();
    // Loads the login address again after the page failed to load.
    [[nodiscard]] QCoro::Task<void> retry();
    // Stops listening, runs the last collection on the cookies present now, then clears the
    // browser's cookies and disposes it. That collection finishes on its own, after the session
    // may be gone. Later calls do nothing.
    void close();

Q_SIGNALS:
    // The login page is loading in the browser: the page shows it now.
    void browserReady();
    void browserFailed();
    // The login page could not be loaded (no network): the browser shows the engine's error page.
    void pageFailed();

private:
    struct Target;
    static QCoro::Task<void> authorizeCookies(std::shared_ptr<const Target> target, std::vector<Json> maps);
    static QCoro::Task<void> closeBrowser(std::shared_ptr<const Target> target, desktop::BrowserControllerPtr controller);
    void startCollection();

    std::shared_ptr<const Target> m_target;
    desktop::BrowserControllerPtr m_controller;
    bool m_ready = false;
    bool m_failed = false;
    bool m_closed = false;
};

} // namespace ltt::platforms
