#include "platforms/ui/browser_login_page.h"

#include "core/translator.h"
#include "platforms/ui/platform_tile.h"
#include "shell/kit/app_text.h"
#include "shell/kit/theme.h"

#include <QPainter>

#include <QVBoxLayout>

namespace ltt::platforms {

BrowserLoginPage::BrowserLoginPage(LoginPageRequest request, QWidget* parent)
    : QWidget(parent),
      m_session(new LoginBrowserSession(std::move(request), desktop::makeEmbeddedBrowser(), this)),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("browserLoginPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    AppTextOptions centred;
    centred.textAlign = Qt::AlignCenter;
    centred.maxLines = 3;
    centred.color = appColors().hint;
    m_status = new AppText(translate(QStringLiteral("platform.loginBrowser.loading")), centred, this);
    m_layout->addWidget(m_status);

    connect(m_session, &LoginBrowserSession::browserReady, this, &BrowserLoginPage::showBrowser);
    connect(m_session, &LoginBrowserSession::browserFailed, this, &BrowserLoginPage::showFailure);
    QCoro::Task<void> start = m_session->initLoginWebView();
    Q_UNUSED(start) // the page shows at once; the browser replaces the line when it is ready
}

BrowserLoginPage::~BrowserLoginPage()
{
    // The view belongs to the browser, which outlives the page until its last check is started
    // and it is disposed; the page's own end must not delete it under the browser.
    if (m_browserView) {
        m_layout->removeWidget(m_browserView);
        m_browserView->setParent(nullptr);
    }
    m_session->close();
}

QString BrowserLoginPage::statusText() const
{
    return m_browserView ? QString() : m_status->text();
}

void BrowserLoginPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

void BrowserLoginPage::showBrowser()
{
    desktop::EmbeddedBrowserController* browser = m_session->controller();
    QWidget* view = browser ? browser->view() : nullptr;
    if (!view) {
        showFailure();
        return;
    }
    m_browserView = view;
    m_status->hide();
    m_layout->addWidget(view);
    view->show();
}

void BrowserLoginPage::showFailure()
{
    m_status->setText(translate(QStringLiteral("platform.loginBrowser.unavailable")));
    m_status->show();
}

void installBrowserLoginPage()
{
    setLoginPageFactory([](const LoginPageRequest& request) { return new BrowserLoginPage(request); });
}

} // namespace ltt::platforms

#include "moc_browser_login_page.cpp"
