/*
 * Shows a platform's login page in an embedded browser, swapping one layout between a status pane
 * and the browser's view. The constructor builds the pane, connects the session's signals and only
 * then starts the session; browserReady brings the view in, while browserFailed and pageFailed put
 * a line in its place. A failed load also offers retry and close. The view is borrowed from the
 * browser, so the destructor takes it out of the widget tree before it closes the session.
 */
#include "platforms/ui/browser_login_page.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "platforms/ui/platform_tile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::platforms {

// The session is a child of the page, and QObject deletes children only after the destructor's
// body, so close() there still finds it alive.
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
    m_statusPane = new QWidget(this);
    auto* pane = new QVBoxLayout(m_statusPane);
    pane->setContentsMargins(24, 24, 24, 24);
    pane->setSpacing(16);
    pane->addStretch(1);
    m_status = new AppText(translate(QStringLiteral("platform.loginBrowser.loading")), centred, m_statusPane);
    m_status->setObjectName(QStringLiteral("loginBrowserStatus"));
    pane->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_close = new AppButton(ButtonSize::medium, ButtonType::outline, translate(QStringLiteral("platform.loginBrowser.close")),
                            [this] { closeModalPanel(this); }, m_statusPane);
    m_close->setObjectName(QStringLiteral("loginBrowserDismiss"));
    m_retry = new AppButton(ButtonSize::medium, ButtonType::primary, translate(QStringLiteral("platform.loginBrowser.retry")),
                            [this] { retry(); }, m_statusPane);
    m_retry->setObjectName(QStringLiteral("loginBrowserRetry"));
    buttons->addWidget(m_close);
    buttons->addWidget(m_retry);
    buttons->addStretch(1);
    pane->addLayout(buttons);
    pane->addStretch(1);
    // While the browser starts there is nothing to try again; only showLoadFailure() brings the
    // two buttons out.
    m_retry->hide();
    m_close->hide();
    m_layout->addWidget(m_statusPane);

    // Connected before the start: a QCoro task runs at once up to its first suspension, and a
    // signal sent in that stretch would otherwise be missed.
    connect(m_session, &LoginBrowserSession::browserReady, this, &BrowserLoginPage::showBrowser);
    connect(m_session, &LoginBrowserSession::browserFailed, this, &BrowserLoginPage::showFailure);
    connect(m_session, &LoginBrowserSession::pageFailed, this, &BrowserLoginPage::showLoadFailure);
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
    // isHidden() asks about the pane's own hide(), so the line is reported even before the page
    // itself is on screen.
    return m_statusPane->isHidden() ? QString() : m_status->text();
}

void BrowserLoginPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

void BrowserLoginPage::showBrowser()
{
    desktop::EmbeddedBrowserController* browser = m_session->controller();
    QWidget* view = browser ? browser->view() : nullptr;
    // A missing controller and a controller without a view end alike, in the line that the browser
    // is unavailable.
    if (!view) {
        showFailure();
        return;
    }
    m_browserView = view;
    m_statusPane->hide();
    // addWidget() makes the view a child of the page, which is why the destructor has to detach
    // it.
    m_layout->addWidget(view);
    view->show();
}

void BrowserLoginPage::showFailure()
{
    m_status->setText(translate(QStringLiteral("platform.loginBrowser.unavailable")));
    m_statusPane->show();
}

void BrowserLoginPage::showLoadFailure()
{
    // The engine's own error page is in English and names no way out: the page's line replaces it.
    if (m_browserView)
        m_browserView->hide();
    m_status->setText(translate(QStringLiteral("platform.loginBrowser.loadFailed")));
    m_retry->show();
    m_close->show();
    m_statusPane->show();
}

void BrowserLoginPage::retry()
{
    // The screen is reset before the session tries again, so a failure reported straight away is
    // not overwritten by the loading state.
    m_retry->hide();
    m_close->hide();
    if (m_browserView) {
        m_statusPane->hide();
        m_browserView->show();
    } else {
        m_status->setText(translate(QStringLiteral("platform.loginBrowser.loading")));
    }
    QCoro::Task<void> again = m_session->retry();
    Q_UNUSED(again) // a second failure shows the line again
}

void installBrowserLoginPage()
{
    // The page is made without a parent, so the factory's caller has to place it.
    setLoginPageFactory([](const LoginPageRequest& request) { return new BrowserLoginPage(request); });
}

} // namespace ltt::platforms

#include "moc_browser_login_page.cpp"
