/*
 * Runs one web page on Qt WebEngine behind coroutine calls. The profile and page are made on first
 * need by ensurePage, and the view only when asked for. The profile's cookie signals keep m_jar up
 * to date; getCookies answers from it, and setCookiesWithDomains waits on it. Scripts still
 * running are listed in m_pendingScripts, so that tearDown can answer them before it removes view,
 * page and profile. Once m_disposed is set, no call makes a page again.
 */
#include "desktop/web_engine/web_engine_browser_controller.h"

#include "core/logging.h"
#include "desktop/browser_cookies.h"

#include <QFuture>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <qcoro/qcorofuture.h>
#include "desktop/signal_waiter.h"

#include <chrono>
#include <cmath>

namespace ltt::desktop {

using namespace std::chrono_literals;

// The page's requests for a new window follow the controller's pop-up policy.
class PopupAwarePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    // Read at each request for a window, so a change counts from the next one on.
    PopupWindowPolicy policy = PopupWindowPolicy::allow;

protected:
    QWebEnginePage* createWindow(WebWindowType type) override
    {
        switch (policy) {
        case PopupWindowPolicy::deny:
            // A null page refuses the window.
            return nullptr;
        case PopupWindowPolicy::sameWindow: {
            // A throw-away page catches the address, which this page then loads itself.
            auto* catcher = new QWebEnginePage(profile(), this);
            QObject::connect(catcher, &QWebEnginePage::urlChanged, this, [this, catcher](const QUrl& url) {
                // An empty address is not the target yet; the catcher stays until a real one
                // comes.
                if (url.isEmpty())
                    return;
                load(url);
                // The catcher is still emitting this signal, so it can't be deleted on the spot.
                catcher->deleteLater();
            });
            return catcher;
        }
        case PopupWindowPolicy::allow:
            break;
        }
        auto* view = new QWebEngineView;
        // Nothing here keeps the view: closing the window deletes it, and its page goes with it as
        // a child.
        view->setAttribute(Qt::WA_DeleteOnClose);
        // The same profile gives the new window the cookies of the page that opened it.
        auto* page = new QWebEnginePage(profile(), view);
        view->setPage(page);
        view->resize(1024, 768);
        view->show();
        return page;
    }
};

namespace {

// Converts a script's result, calling itself for the items of lists and maps.
Json variantToJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        // JavaScript has only doubles; whole numbers read as integers, as JSON text would.
        const double d = value.toDouble();
        // 3.0 becomes 3, while 2.5 stays a double. The bound lies just below 2^53 (about
        // 9.007e15), up to which a double holds every whole number exactly, and it keeps the cast
        // within qint64.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
            return qint64(d);
        return d;
    }
    case QMetaType::QVariantList: {
        Json list = Json::array();
        for (const QVariant& item : value.toList())
            list.push_back(variantToJson(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[toStd(it.key())] = variantToJson(it.value());
        return object;
    }
    // Other types go by their string form, which is empty where Qt has no conversion.
    default:
        return toStd(value.toString());
    }
}

// Name, domain and path identify a cookie. The value is left out, so a cookie set anew replaces
// its old entry in the jar.
bool sameCookie(const QNetworkCookie& a, const QNetworkCookie& b)
{
    return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

} // namespace

WebEngineBrowserController::WebEngineBrowserController(BrowserOptions options, QObject* parent)
    : EmbeddedBrowserController(parent), m_options(std::move(options))
{
}

WebEngineBrowserController::~WebEngineBrowserController()
{
    // Immediate deletion removes the page while the profile still lives; otherwise QObject's
    // destructor would delete the profile, a child of this object, first.
    tearDown(/*deferred=*/false);
}

void WebEngineBrowserController::ensurePage()
{
    if (m_page || m_disposed)
        return;
    if (!embeddedBrowserCanRun()) {
        // Static, so the error is logged once per process, however many controllers are made.
        static bool told = false;
        if (!std::exchange(told, true))
            logError(QStringLiteral("[Browser] the embedded browser cannot run as root with its sandbox on; it stays off"));
        // Marking the controller disposed turns later calls into no-ops instead of new attempts.
        m_disposed = true;
        return;
    }
    m_profile = m_options.persistentStorageName.isEmpty() ? new QWebEngineProfile(this)
                                                          : new QWebEngineProfile(m_options.persistentStorageName, this);
    QWebEngineCookieStore* store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &WebEngineBrowserController::rememberCookie);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &WebEngineBrowserController::forgetCookie);
    // Must follow the connections above: stored cookies are reported through cookieAdded, and that
    // is how they reach m_jar.
    store->loadAllCookies();

    // Not parented to the profile: the page must go before it.
    m_page = new PopupAwarePage(m_profile, nullptr);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { Q_EMIT urlChanged(url.toString()); });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { setLoadingState(BrowserLoadingState::loading); });
    // A failed load also ends as navigationCompleted; the failure itself is told separately by
    // loadFailed below.
    connect(m_page, &QWebEnginePage::loadFinished, this,
            [this](bool) { setLoadingState(BrowserLoadingState::navigationCompleted); });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            Q_EMIT loadFailed(info.url().toString());
    });
}

// Ends when the blank page has loaded, after 30 seconds, or when the page is destroyed, without
// telling the caller which. Nothing of the controller is used after the wait, so it may be deleted
// meanwhile. With a page already made it returns at once.
QCoro::Task<void> WebEngineBrowserController::initialize()
{
    if (m_disposed || m_page)
        co_return;
    ensurePage();
    if (!m_page)
        co_return;
    // Scripts need a document and a render process; a blank one is ready in a few milliseconds.
    QPointer<QWebEnginePage> page = m_page;
    m_page->load(QUrl(QStringLiteral("about:blank")));
    (void)co_await waitForSignal(page.data(), &QWebEnginePage::loadFinished, 30s);
}

QCoro::Task<void> WebEngineBrowserController::setBackgroundColor(QColor color)
{
    // Without a page the colour is dropped, not kept for later, so initialize or another call that
    // makes the page has to come first.
    if (!m_disposed && m_page)
        m_page->setBackgroundColor(color);
    co_return;
}

QCoro::Task<void> WebEngineBrowserController::setPopupWindowPolicy(int policy)
{
    // 1 denies, 2 loads in the same window, and any other number allows. Like the colour, it needs
    // an existing page.
    if (!m_disposed && m_page)
        m_page->policy = policy == 1 ? PopupWindowPolicy::deny
            : policy == 2            ? PopupWindowPolicy::sameWindow
                                     : PopupWindowPolicy::allow;
    co_return;
}

QCoro::Task<void> WebEngineBrowserController::loadUrl(QString address)
{
    if (m_disposed)
        co_return;
    ensurePage();
    if (!m_page)
        co_return;
    // The state turns at once, so a caller never reads the completion of the previous page.
    setLoadingState(BrowserLoadingState::loading);
    // Only starts the load; its end shows in the loading state, not in this task.
    m_page->load(QUrl(address));
    co_return;
}

QCoro::Task<void> WebEngineBrowserController::reload()
{
    // An empty address means that nothing has been loaded that could be loaded again.
    if (m_disposed || !m_page || m_page->url().isEmpty())
        co_return;
    setLoadingState(BrowserLoadingState::loading);
    m_page->triggerAction(QWebEnginePage::Reload);
    co_return;
}

// The script's callback and tearDown can both answer the wait through one shared promise, and the
// first of them wins. The code after the wait uses no members, so the controller may be gone by
// then.
QCoro::Task<std::optional<Json>> WebEngineBrowserController::executeScript(QString script)
{
    if (m_disposed || !m_page)
        co_return std::nullopt;
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    auto answered = std::make_shared<bool>(false);
    const auto answer = [promise, answered](const QVariant& value) {
        // The flag is shared by all copies of this lambda; it keeps a late second answer away from
        // a promise that is already finished.
        if (std::exchange(*answered, true))
            return;
        promise->addResult(value);
        promise->finish();
    };
    // Answered entries are swept here, at the next script, so the list doesn't grow with each
    // call.
    std::erase_if(m_pendingScripts, [](const PendingScript& p) { return *p.answered; });
    m_pendingScripts.push_back(PendingScript {answered, [answer] { answer(QVariant()); }});
    m_page->runJavaScript(script, answer);
    const QVariant result = co_await future;
    // An invalid value, such as the one tearDown answers with, gives no result rather than a JSON
    // null.
    if (!result.isValid())
        co_return std::nullopt;
    co_return variantToJson(result);
}

// Takes an object of domains, each holding an object of cookie names and values. It returns when
// the jar shows all of them, or after three seconds at the latest, without telling which.
QCoro::Task<void> WebEngineBrowserController::setCookiesWithDomains(Json argument)
{
    if (m_disposed)
        co_return;
    ensurePage();
    if (!m_profile)
        co_return;
    const Json& byDomain = jsonMember(argument, "cookiesWithDomains");
    if (!byDomain.is_object())
        co_return;

    std::vector<QNetworkCookie> expected;
    for (auto domainIt = byDomain.begin(); domainIt != byDomain.end(); ++domainIt) {
        const QString domain = toQString(domainIt.key());
        // The origin address needs a plain host: ".site.test" gives "site.test".
        const QString host = domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
        if (host.isEmpty() || !domainIt->is_object())
            continue;
        QUrl origin;
        origin.setScheme(isIpOrLocalHost(host) ? QStringLiteral("http") : QStringLiteral("https"));
        origin.setHost(host);
        for (auto it = domainIt->begin(); it != domainIt->end(); ++it) {
            // Values that aren't strings are written as JSON text: the number 1 becomes "1", true
            // becomes "true".
            QNetworkCookie cookie(QByteArray::fromStdString(it.key()),
                                  it->is_string() ? QByteArray::fromStdString(it->get<std::string>())
                                                  : QByteArray::fromStdString(it->dump()));
            cookie.setPath(QStringLiteral("/"));
            // A leading dot covers the subdomains; without it the cookie belongs to the host alone.
            if (domain.startsWith(QLatin1Char('.')))
                cookie.setDomain(domain);
            m_profile->cookieStore()->setCookie(cookie, origin);
            // Set after the cookie was handed over, for the comparison below only: a cookie for
            // the host alone is sent without a domain but still has to be found in the jar by one.
            cookie.setDomain(domain.startsWith(QLatin1Char('.')) ? domain : host);
            expected.push_back(cookie);
        }
    }

    // The store applies cookies asynchronously; wait until it reports them so that a page
    // loaded next sees them.
    QPointer<WebEngineBrowserController> self(this);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // The controller may be deleted during a wait, so self is tested before any member is touched.
    while (self && !m_disposed) {
        // The jar may report a domain with a dot in front, so "site.test" also matches
        // ".site.test". With no cookies expected this is true at once and nothing is waited for.
        const bool allThere = std::all_of(expected.begin(), expected.end(), [this](const QNetworkCookie& c) {
            return std::any_of(m_jar.begin(), m_jar.end(), [&](const QNetworkCookie& j) {
                return j.name() == c.name() && j.value() == c.value()
                    && (j.domain() == c.domain() || j.domain() == QLatin1Char('.') + c.domain());
            });
        });
        // Each wake-up gets only the rest of the three seconds: after 1.2 s, 1800 ms are left. The
        // loop must end at zero, because waitForSignal takes a negative time as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (allThere || left.count() <= 0)
            break;
        (void)co_await waitForSignal(this, &WebEngineBrowserController::cookieJarChanged, left);
    }
}

QCoro::Task<std::vector<Json>> WebEngineBrowserController::getCookies(QString address)
{
    std::vector<Json> cookies;
    if (m_disposed)
        co_return cookies;
    const QUrl url(address);
    // Only cookies that the store has reported so far are in the jar.
    for (const QNetworkCookie& cookie : std::as_const(m_jar)) {
        if (browserSendsCookie(cookie, url))
            cookies.push_back(browserCookieToJson(cookie));
    }
    co_return cookies;
}

QCoro::Task<void> WebEngineBrowserController::clearCookies()
{
    if (m_disposed || !m_profile)
        co_return;
    m_profile->cookieStore()->deleteAllCookies();
    // Emptied at once, so getCookies doesn't answer with old cookies until the removals are
    // reported; forgetCookie copes with entries that are already gone.
    m_jar.clear();
    co_return;
}

QCoro::Task<void> WebEngineBrowserController::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the teardown, so that a call arriving during it can't make a new page.
    m_disposed = true;
    tearDown(/*deferred=*/true);
    co_return;
}

QWidget* WebEngineBrowserController::view()
{
    if (m_disposed)
        return nullptr;
    ensurePage();
    if (!m_page)
        return nullptr;
    // m_view turns null if the widget's owner deletes it; the next call then puts a new view on
    // the same page.
    if (!m_view) {
        m_view = new QWebEngineView;
        m_view->setPage(m_page);
    }
    return m_view;
}

void WebEngineBrowserController::tearDown(bool deferred)
{
    // The list is emptied before the answers run, so each waiting script is answered from here
    // once.
    for (auto& pending : std::exchange(m_pendingScripts, {}))
        pending.answerNone();
    m_jar.clear();
    QWebEngineView* view = m_view.data();
    QWebEnginePage* page = std::exchange(m_page, nullptr);
    QWebEngineProfile* profile = std::exchange(m_profile, nullptr);
    // Late signals from objects awaiting deletion must not refill the jar or change the loading
    // state.
    if (profile)
        profile->cookieStore()->disconnect(this);
    if (page)
        page->disconnect(this);
    // View, page, profile: WebEngine needs a profile to outlive its pages. dispose may be called
    // from one of the page's own signals, so it only schedules the deletions.
    if (!deferred) {
        delete view;
        delete page;
        delete profile;
        return;
    }
    if (view)
        view->deleteLater();
    if (profile) {
        // Without this, deleting the controller before the event loop runs would take the profile
        // along while its page is alive. The profile now waits for the page's destroyed signal
        // instead.
        profile->setParent(nullptr);
        if (page)
            connect(page, &QObject::destroyed, profile, &QObject::deleteLater);
        else
            profile->deleteLater();
    }
    if (page)
        page->deleteLater();
}

// Keeps one entry for each name, domain and path. The signal follows the change, so a woken
// setCookiesWithDomains finds the new value.
void WebEngineBrowserController::rememberCookie(const QNetworkCookie& cookie)
{
    for (QNetworkCookie& known : m_jar) {
        if (sameCookie(known, cookie)) {
            known = cookie;
            Q_EMIT cookieJarChanged();
            return;
        }
    }
    m_jar.append(cookie);
    Q_EMIT cookieJarChanged();
}

void WebEngineBrowserController::forgetCookie(const QNetworkCookie& cookie)
{
    m_jar.removeIf([&](const QNetworkCookie& known) { return sameCookie(known, cookie); });
    // Sent even if nothing was removed; waiters check the jar again anyway.
    Q_EMIT cookieJarChanged();
}

} // namespace ltt::desktop

#include "moc_web_engine_browser_controller.cpp"
