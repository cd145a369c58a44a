#pragma once

// A platform's tile: its name, its logo and the tap that opens the platform's login page in a
// modal dialog of 80 % of the window's width and height.

#include "kit/pressable_widget.h"
#include "platforms/login_browser.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ltt::platforms {

// Makes the page the login dialog shows. The login browser installs its page here
// (installBrowserLoginPage); until it does, a page that names the platform and its login address
// stands in.
using LoginPageFactory = std::function<QWidget*(const LoginPageRequest&)>;
// An empty factory brings the stand-in back.
void setLoginPageFactory(LoginPageFactory factory);

struct TileTapOptions {
    std::optional<CookiesByDomain> cookies;
    std::function<void(bool)> onAuthorized;
    // Whose callback onAuthorized is (LoginPageRequest::owner); none: the tile's context.
    QPointer<const QObject> owner;
};

struct PlatformTile {
    QString name; // platformDisplayName of the key
    QString logo; // platformLogoPath of the key
    // Opens the login dialog over the window of the tile's context and returns at once.
    std::function<void(const TileTapOptions&)> onTap;
};

// The key is not checked until the tile is tapped; a tap on a key the registry does not know is
// logged and opens nothing.
PlatformTile platformTile(const QWidget* context, const QString& key);

// The tile on screen: the logo above the name; a tap calls the tile's onTap without options.
class PlatformTileView : public PressableWidget {
    Q_OBJECT
public:
    PlatformTileView(const QString& key, QWidget* parent = nullptr);

    const PlatformTile& tile() const { return m_tile; }
    QString key() const { return m_key; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void onTap() override;

private:
    QString m_key;
    PlatformTile m_tile;
};

} // namespace ltt::platforms
