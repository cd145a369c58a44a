#pragma once

#include "desktop/browser_engine.h"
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

// The embedded browser on Qt WebEngine, inside the engine plug-in: one profile per controller,
// off the record unless a storage name is given. WebEngine reports cookies by signals only, so the
// controller keeps its own jar of them to answer getCookies.
class WebEngineBrowserController : public EmbeddedBrowserController {
    Q_OBJECT
public:
    explicit WebEngineBrowserController(BrowserOptions options, QObject* parent = nullptr);
    ~WebEngineBrowserController() override;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> setBackgroundColor(QColor color) override;
    QCoro::Task<void> setPopupWindowPolicy(int policy) override;
    QCoro::Task<void> loadUrl(QString address) override;
    QCoro::Task<void> reload() override;
    QCoro::Task<std::optional<Json>> executeScript(QString script) override;
    QCoro::Task<void> setCookiesWithDomains(Json argument) override;
    QCoro::Task<std::vector<Json>> getCookies(QString address) override;
    QCoro::Task<void> clearCookies() override;
    QCoro::Task<void> dispose() override;
    QWidget* view() override;

Q_SIGNALS:
    void cookieJarChanged();

private:
    void ensurePage();
    void rememberCookie(const QNetworkCookie& cookie);
    void forgetCookie(const QNetworkCookie& cookie);
    void tearDown(bool deferred);

    BrowserOptions m_options;
    QWebEngineProfile* m_profile = nullptr;
    PopupAwarePage* m_page = nullptr;
    QPointer<QWebEngineView> m_view;
    QList<QNetworkCookie> m_jar;
    // Script results still awaited; answered none when the page goes away first.
    struct PendingScript {
        std::shared_ptr<bool> answered;
        std::function<void()> answerNone;
    };
    std::vector<PendingScript> m_pendingScripts;
};

} // namespace ltt::desktop
