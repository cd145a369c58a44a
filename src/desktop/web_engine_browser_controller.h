#pragma once

#include "desktop/embedded_browser_controller.h"

#include <QList>
#include <QUrl>
#include <QNetworkCookie>
#include <QPointer>

#include <memory>

class QWebEngineProfile;
class QWebEngineView;

namespace ltt::desktop {

class PopupAwarePage;

// The embedded browser on Qt WebEngine: one profile per controller, off the record unless a
// storage name is given. WebEngine reports cookies by signals only, so the controller keeps its
// own jar of them to answer getCookies.
class WebEngineBrowserController : public EmbeddedBrowserController {
    Q_OBJECT
public:
    struct Options {
        // Non-empty: a persistent profile of that name (cookies survive the run).
        QString persistentStorageName;
    };

    explicit WebEngineBrowserController(Options options, QObject* parent = nullptr);
    explicit WebEngineBrowserController(QObject* parent = nullptr) : WebEngineBrowserController(Options {}, parent) {}
    ~WebEngineBrowserController() override;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> setBackgroundColor(QColor color) override;
    QCoro::Task<void> setPopupWindowPolicy(int policy) override;
    QCoro::Task<void> loadUrl(QString address) override;
    QCoro::Task<std::optional<Json>> executeScript(QString script) override;
    QCoro::Task<void> setCookiesWithDomains(Json argument) override;
    QCoro::Task<std::vector<Json>> getCookies(QString address) override;
    QCoro::Task<void> clearCookies() override;
    QCoro::Task<void> dispose() override;
    QWidget* view() override;

    BrowserLoadingState loadingState() const { return m_loadingState; }

    // False when Chromium would end the whole process on its first page: as root with its
    // sandbox on. The sandbox is never switched off here; such a run has no embedded browser.
    static bool isAvailable();

    // A cookie as getCookies answers it.
    static Json cookieToJson(const QNetworkCookie& cookie);
    // Whether the browser sends `cookie` to `url`.
    static bool cookieMatches(const QNetworkCookie& cookie, const QUrl& url);

Q_SIGNALS:
    void cookieJarChanged();

private:
    void ensurePage();
    void setLoadingState(BrowserLoadingState state);
    void rememberCookie(const QNetworkCookie& cookie);
    void forgetCookie(const QNetworkCookie& cookie);
    void tearDown(bool deferred);

    Options m_options;
    QWebEngineProfile* m_profile = nullptr;
    PopupAwarePage* m_page = nullptr;
    QPointer<QWebEngineView> m_view;
    QList<QNetworkCookie> m_jar;
    BrowserLoadingState m_loadingState = BrowserLoadingState::none;
    // Script results still awaited; answered none when the page goes away first.
    struct PendingScript {
        std::shared_ptr<bool> answered;
        std::function<void()> answerNone;
    };
    std::vector<PendingScript> m_pendingScripts;
};

} // namespace ltt::desktop
