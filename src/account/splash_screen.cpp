/*
 * Shows the logo, the app name and a spinner while the next page is chosen. The constructor queues
 * decide(), which fetches the user only if a stored login loads, then records the target, emits it
 * and passes it to the router.
 */
#include "account/splash_screen.h"

#include "account/account_metrics.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "core/user_session.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/navigation_history.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::account {

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashScreen"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new SvgIcon(QStringLiteral("assets/images/logo/app_logo.svg"), 88, std::nullopt, IconBlendMode::none, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new AppText(translate(QStringLiteral("appName")), textLook(20, 700, Qt::AlignCenter, 1, std::nullopt, TextOverflow::clip), this));
    column->addSpacing(20);
    column->addWidget(new Spinner(22, 2, std::nullopt, this), 0, Qt::AlignHCenter);
    column->addStretch(1);
    // After the first frame: the router shows the page before it may replace it.
    QTimer::singleShot(0, this, [this] { decide(); });
}

QCoro::Task<void> SplashScreen::decide()
{
    QPointer<SplashScreen> self(this);
    // The default also covers a failed lookup, whatever its error; only a successful answer
    // changes it.
    QString target = QStringLiteral("/SignInScreen");
    // Without a stored login there is nobody to ask about.
    if (loadStoredUser()) {
        auto& registry = ServiceRegistry::instance();
        // The shared pointer lives in the coroutine, so the service lasts through the await even
        // if the registry drops it.
        const auto auth = registry.isRegistered<AuthService>() ? registry.get<AuthService>() : std::make_shared<AuthService>();
        const Result<UserProfile> user = co_await auth->fetchCurrentUser();
        if (user.ok())
            target = QStringLiteral("/my");
    }
    // The page may have been destroyed during the await, so no member is touched before this
    // check.
    if (!self)
        co_return;
    // Stored before the signal, so a slot that reads target() gets the new value.
    m_target = target;
    Q_EMIT decided(target);
    routerGo(this, target);
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().windowBackground);
}

} // namespace ltt::account

#include "moc_splash_screen.cpp"
