#pragma once

// One embedded browser: the login browser of the platform accounts, the hidden pages that run a
// platform's signing script, the AI-detection and hot-topic pages. Every operation does nothing
// once the controller is disposed (a script then answers none, cookies an empty list).
//
// The engine behind it lives in a plug-in that is loaded when the first controller is made
// (desktop/browser_engine.h); code outside the plug-in knows only this interface.

#include "models/enum_codec.h"
#include "models/json.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

namespace ltt::desktop {

LTT_ENUM(BrowserLoadingState, none, loading, navigationCompleted)

// What a page's request for a new window does: open it as a window of its own, refuse it, or
// load its address in this page.
LTT_ENUM(PopupWindowPolicy, allow = 0, deny = 1, sameWindow = 2)

class EmbeddedBrowserController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~EmbeddedBrowserController() override;

    [[nodiscard]] virtual QCoro::Task<void> initialize() = 0;
    [[nodiscard]] virtual QCoro::Task<void> setBackgroundColor(QColor color) = 0;
    [[nodiscard]] virtual QCoro::Task<void> setPopupWindowPolicy(int policy) = 0;
    [[nodiscard]] virtual QCoro::Task<void> loadUrl(QString address) = 0;
    // Loads the page's current address again; does nothing before the first load.
    [[nodiscard]] virtual QCoro::Task<void> reload() = 0;
    // The script's result as JSON, or none when the page gives no result.
    [[nodiscard]] virtual QCoro::Task<std::optional<Json>> executeScript(QString script) = 0;
    // {"cookiesWithDomains": {domain: {name: value}}}
    [[nodiscard]] virtual QCoro::Task<void> setCookiesWithDomains(Json argument) = 0;
    // The cookies the page would send to `address`, each {"name", "value", "domain", "expires",
    // "is_http_only", "is_secure", "is_session_only", "path", "same_site"}.
    [[nodiscard]] virtual QCoro::Task<std::vector<Json>> getCookies(QString address) = 0;
    [[nodiscard]] virtual QCoro::Task<void> clearCookies() = 0;
    [[nodiscard]] virtual QCoro::Task<void> dispose() = 0;

    // The widget that shows the page (made on first call); null for a hidden-only controller or
    // after dispose.
    virtual QWidget* view() { return nullptr; }
    bool isDisposed() const { return m_disposed; }
    // Where the page's last navigation is; none before the first.
    BrowserLoadingState loadingState() const { return m_loadingState; }

Q_SIGNALS:
    void urlChanged(const QString& address);
    void loadingStateChanged(ltt::desktop::BrowserLoadingState state);
    // The page's own document could not be loaded (no network, a host that is not found): the
    // engine then shows its own error page in its own language. Not sent for a load that a newer
    // one replaced.
    void loadFailed(const QString& address);

protected:
    // Stores the state and announces it.
    void setLoadingState(BrowserLoadingState state);

    bool m_disposed = false;

private:
    BrowserLoadingState m_loadingState = BrowserLoadingState::none;
};

} // namespace ltt::desktop
