#include "shell/start_redirect_page.h"

#include "kit/theme.h"
#include "shell/navigation_history.h"
#include "shell/route_table.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt {

StartRedirectPage::StartRedirectPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartRedirectPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    redirect();
}

QCoro::Task<void> StartRedirectPage::redirect()
{
    QPointer<StartRedirectPage> self(this);
    const std::optional<QString> target = co_await startPathRedirect();
    if (!self)
        co_return;
    m_done = true;
    if (target) {
        Q_EMIT redirectFinished(true);
        routerGo(this, *target);
        co_return;
    }
    showSplash();
    Q_EMIT redirectFinished(false);
}

void StartRedirectPage::showSplash()
{
    if (const auto& splash = routePages().splash) {
        m_splash = splash();
        layout()->addWidget(m_splash);
        return;
    }
    // Without a splash screen of its own the start page does what the splash screen would: the
    // redirect has just found nobody signed in.
    routerGo(this, QStringLiteral("/SignInScreen"));
}

void StartRedirectPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().windowBackground);
}

} // namespace ltt

#include "moc_start_redirect_page.cpp"
