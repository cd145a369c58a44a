/*
 * Runs the login browser's life as coroutines: starting it, collecting cookies as its pages
 * change, and passing them to the connector check. The constructor puts the request and address
 * into a shared Target, which collections hold in place of the session. initLoginWebView connects
 * the browser's signals before it loads the page, and from then on navigation starts the
 * collections. close moves the controller into closeBrowser, which takes a last snapshot and
 * starts a last check before it clears and disposes the browser.
 */
#include "platforms/login_browser.h"

#include "core/logging.h"
#include "models/errors.h"
#include "platforms/cookie_sync.h"
#include "platforms/site_client.h"

namespace ltt::platforms {

namespace {

// An AppException's message is used as it is; the text of any other exception passes through
// redactSecrets before it reaches the log.
QString exceptionText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->message();
    return redactSecrets(QString::fromUtf8(error.what()));
}

} // namespace

// What a collection needs of its session. Shared, so that the last collection, which ends after
// the page and its session are gone, holds no pointer to either.
struct LoginBrowserSession::Target {
    LoginPageRequest request;
    QString address;
    // Set once from the request. The QPointer alone cannot tell an owner that was never named from
    // one since destroyed, as it is null in both cases.
    bool guardedByOwner = false;

    void authorized() const
    {
        if (!request.onAuthorized || (guardedByOwner && !request.owner))
            return;
        request.onAuthorized(true);
    }
};

Json cookiesWithDomainsArgument(const CookiesByDomain& cookies)
{
    // Starts as an object, so an empty map is passed as {} and not as null.
    Json byDomain = Json::object();
    for (auto domain = cookies.cbegin(); domain != cookies.cend(); ++domain) {
        Json named = Json::object();
        for (auto cookie = domain->cbegin(); cookie != domain->cend(); ++cookie)
            named[toStd(cookie.key())] = toStd(cookie.value());
        byDomain[toStd(domain.key())] = std::move(named);
    }
    return Json {{"cookiesWithDomains", std::move(byDomain)}};
}

LoginBrowserSession::LoginBrowserSession(LoginPageRequest request, desktop::BrowserControllerPtr controller, QObject* parent)
    : QObject(parent), m_controller(std::move(controller))
{
    auto target = std::make_shared<Target>();
    // The flag and the address are read before the request is moved into the target.
    target->guardedByOwner = !request.owner.isNull();
    target->address = creatorSiteAddress(request.descriptor.loginUrl);
    target->request = std::move(request);
    // Const from here on, so coroutines still running can read it whatever the session does.
    m_target = std::move(target);
}

LoginBrowserSession::~LoginBrowserSession()
{
    close();
}

const QString& LoginBrowserSession::loginAddress() const
{
    return m_target->address;
}

const LoginPageRequest& LoginBrowserSession::request() const
{
    return m_target->request;
}

QCoro::Task<void> LoginBrowserSession::initLoginWebView()
{
    // Copies kept in the coroutine's frame. `this` may be destroyed during any wait, so gone() has
    // to be asked before a member is touched.
    QPointer<LoginBrowserSession> self(this);
    QPointer<desktop::EmbeddedBrowserController> browser = m_controller.get();
    const std::shared_ptr<const Target> target = m_target;
    // After every wait: a session closed meanwhile has handed its browser to the closing.
    const auto gone = [&] { return !self || self->m_closed || !browser; };
    try {
        if (!browser)
            throw AppException(QStringLiteral("the embedded browser could not be created"));
        co_await browser->initialize();
        if (gone())
            co_return;
        // A controller that cannot start (as root with the sandbox on) turns itself off.
        if (browser->isDisposed())
            throw AppException(QStringLiteral("the embedded browser cannot start here"));
        co_await browser->setBackgroundColor(Qt::white);
        if (gone())
            co_return;
        co_await browser->setPopupWindowPolicy(int(desktop::PopupWindowPolicy::deny));
        if (gone())
            co_return;
        // Connected before loadUrl, so the first navigation is seen, and with `this` as the
        // receiver, which lets close() drop all three connections at once.
        connect(browser.data(), &desktop::EmbeddedBrowserController::loadingStateChanged, this,
                [this](desktop::BrowserLoadingState state) {
                    if (state == desktop::BrowserLoadingState::navigationCompleted)
                        startCollection();
                });
        connect(browser.data(), &desktop::EmbeddedBrowserController::urlChanged, this, [this] { startCollection(); });
        connect(browser.data(), &desktop::EmbeddedBrowserController::loadFailed, this, [this] {
            if (!m_closed)
                Q_EMIT pageFailed();
        });
        // Seeded before the load, so that the first request can already carry the cookies.
        if (target->request.cookies) {
            co_await browser->setCookiesWithDomains(cookiesWithDomainsArgument(*target->request.cookies));
            if (gone())
                co_return;
        }
        co_await browser->loadUrl(target->address);
        if (gone())
            co_return;
        // Set only after the first load call has returned; until then retry() does nothing.
        m_ready = true;
        Q_EMIT browserReady();
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error initializing webview: ") + exceptionText(error));
        // A session closed or destroyed meanwhile gets the log line only, neither the flag nor the
        // signal.
        if (self && !self->m_closed) {
            self->m_failed = true;
            Q_EMIT self->browserFailed();
        }
    }
}

QCoro::Task<void> LoginBrowserSession::retry()
{
    QPointer<desktop::EmbeddedBrowserController> browser = m_controller.get();
    if (m_closed || !browser || !m_ready)
        co_return;
    co_await browser->loadUrl(m_target->address);
}

// The task starts running at the call, and dropping its handle does not cancel it.
void LoginBrowserSession::startCollection()
{
    QCoro::Task<void> collection = collectCookiesAndAuthorize();
    Q_UNUSED(collection) // runs on by itself; collections close together are independent
}

QCoro::Task<void> LoginBrowserSession::collectCookiesAndAuthorize()
{
    QPointer<desktop::EmbeddedBrowserController> browser = m_controller.get();
    if (m_closed || !browser)
        co_return;
    // Copied before the wait. Nothing after it uses `this`, so the session may end while the
    // cookies are being read.
    const std::shared_ptr<const Target> target = m_target;
    std::vector<Json> maps = co_await browser->getCookies(target->address);
    co_await authorizeCookies(target, std::move(maps));
}

// Static, with parameters taken by value: they live in the coroutine's frame, which a caller's
// locals would not outlast.
QCoro::Task<void> LoginBrowserSession::authorizeCookies(std::shared_ptr<const Target> target, std::vector<Json> maps)
{
    const QString platform = target->request.descriptor.key;
    bool authorized = false;
    // A failed check is logged and counts as no login. The callers that drop the task would have
    // nowhere to receive the exception.
    try {
        authorized = co_await authorizeConnector(platform, browserCookiesFromMaps(maps));
    } catch (const AppException& error) {
        logError(error.message());
    } catch (const std::exception& error) {
        logError(QStringLiteral("【") + platform + QStringLiteral(" Connector 登录检查中断】"), exceptionText(error));
    }
    if (authorized)
        target->authorized();
}

void LoginBrowserSession::close()
{
    // The exchange lets only the first call through, so the destructor may follow an explicit
    // close.
    if (std::exchange(m_closed, true))
        return;
    m_ready = false;
    if (!m_controller)
        return;
    // Disconnected before the closing begins, so that clearing the cookies or disposing the
    // browser cannot start another collection.
    m_controller->disconnect(this);
    QCoro::Task<void> closing = closeBrowser(m_target, std::move(m_controller));
    Q_UNUSED(closing) // ends on its own; it owns the browser until the browser is disposed
}

QCoro::Task<void> LoginBrowserSession::closeBrowser(std::shared_ptr<const Target> target, desktop::BrowserControllerPtr controller)
{
    logDebug(QStringLiteral("关闭Windows浏览器，执行一次cookie同步后清理cookie"));
    // The snapshot comes before the clearing, so the last check sees the login's cookies.
    std::vector<Json> maps = co_await controller->getCookies(target->address);
    // Started without waiting for it: it owns its copy of the cookies, so a slow site does not
    // hold up the clearing.
    QCoro::Task<void> lastCheck = authorizeCookies(target, std::move(maps));
    Q_UNUSED(lastCheck) // its save may outlast the browser
    co_await controller->clearCookies();
    co_await controller->dispose();
}

} // namespace ltt::platforms

#include "moc_login_browser.cpp"
