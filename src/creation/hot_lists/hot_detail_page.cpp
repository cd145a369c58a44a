/*
 * Shows one topic's web page under a title bar and looks after the life of the embedded browser
 * behind it. The constructor resolves the topic, checks its address once into m_loadable, builds
 * the bar and a stack of panes, and starts setUpBrowser() last. That coroutine creates the
 * browser, initializes it, loads the address and only then brings the browser's view to the front.
 * The page can be destroyed while the coroutine waits, so the coroutine checks a QPointer after
 * each wait, and the destructor picks its clean-up by how far the set-up came.
 */
#include "creation/hot_lists/hot_detail_page.h"

#include "core/logging.h"
#include "creation/hot_lists/hot_page_parts.h"
#include "creation/hot_lists/topic_menu.h"
#include "desktop/browser_info.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "models/errors.h"
#include "shell/navigation_history.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ltt::hotlists {

namespace {

// The title bar: white and black in the light theme, the palette's surface and text in the dark.
QColor barColor()
{
    return isDarkTheme() ? appColors().surface : QColor(Qt::white);
}
QColor barText()
{
    return isDarkTheme() ? appColors().text : QColor(Qt::black);
}

} // namespace

bool isLoadableTopicUrl(const QString& url)
{
    // Strict parsing rejects malformed addresses instead of repairing them. The host is checked
    // separately because an address can be valid with a scheme and no host.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !address.host().isEmpty();
}

HotDetailPage::HotDetailPage(const QVariant& item, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HotDetailPage"));
    // A variant holding neither kind of item falls back to a default topic, which then goes
    // through the same address check.
    m_topic = hotTopicFrom(item).value_or(HotTopic {});
    m_loadable = isLoadableTopicUrl(m_topic.url);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("hotDetailBar"));
    // Makes the bar paint the Window colour of its palette, which applyTheme() sets.
    m_bar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 8, 16, 8);
    bar->setSpacing(8);
    auto* back = new AppIconButton(32, QStringLiteral("assets/icons/24x/arrow-left.svg"), [this] { navigateBack(this); },
                                   backButtonOptions(), m_bar);
    back->setObjectName(QStringLiteral("hotDetailBack"));
    bar->addWidget(back);
    auto* title = new QLabel(m_topic.title, m_bar);
    title->setObjectName(QStringLiteral("hotDetailTitle"));
    title->setFont(uiFont(16));
    title->setTextInteractionFlags(m_loadable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // An explicit minimum replaces the label's own, which follows its text, so a long title cannot
    // force the page to grow wider.
    title->setMinimumWidth(40);
    m_titleLabel = title;
    bar->addWidget(title, 1);
    if (m_loadable) {
        // A favourite has no source and no cover of its own: it is offered no second "收藏".
        if (const HotItemPtr hotItem = m_topic.item) {
            // A source outside the known order is filed under kUnknownSource rather than under its
            // own name.
            const QString source = hotSourceOrder().contains(hotItem->source) ? hotItem->source : kUnknownSource;
            m_favouriteButton = makeFavouriteButton([this, hotItem, source] { favouriteHotItem(this, *hotItem, source); },
                                                    std::nullopt, m_bar);
            bar->addWidget(m_favouriteButton);
        }
        // The colour is passed as a function, not a value, so it can be asked for again after a
        // theme change.
        m_handOff = new AICreationButton([title = m_topic.title] { return title; }, &barText, m_bar);
        bar->addWidget(m_handOff);
    }
    column->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    m_progress = makeCenteredProgress(m_body);
    m_body->addWidget(m_progress);
    if (!m_loadable) {
        m_invalid = makeCenteredMessage(QStringLiteral("无效的链接"), m_body);
        m_body->addWidget(m_invalid);
        m_body->setCurrentWidget(m_invalid);
    }
    column->addWidget(m_body, 1);
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
    // Comes last because a QCoro task starts running at once: everything up to its first wait
    // happens inside this call and needs the topic and the stack in place.
    setUpBrowser();
}

HotDetailPage::~HotDetailPage()
{
    if (!m_browser)
        return;
    // The controller outlives the page just long enough to close its engine side.
    desktop::EmbeddedBrowserController* browser = m_browser;
    // Taken out of the stack so that Qt does not delete the view along with the page's children
    // while the controller still has to close.
    if (m_view) {
        m_view->hide();
        m_view->setParent(nullptr);
    }
    // Only an initialized browser is disposed of, and its controller is deleted after that has
    // finished. The controller is passed as a parameter so that the coroutine does not depend on
    // the page that is going away.
    if (m_ready) {
        const auto dispose = [](desktop::EmbeddedBrowserController* controller) -> QCoro::Task<> {
            co_await controller->dispose();
            controller->deleteLater();
        };
        (void)dispose(browser);
    } else {
        browser->deleteLater();
    }
}

void HotDetailPage::applyTheme()
{
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, barColor());
    palette.setColor(QPalette::WindowText, barText());
    m_bar->setPalette(palette);
    if (auto* label = qobject_cast<QLabel*>(m_titleLabel))
        label->setPalette(palette);
}

// Read from the stack's current pane, so there is no separate state to keep in step. A pane that
// is neither the message nor the progress is the browser's view.
QString HotDetailPage::shownState() const
{
    if (m_invalid && m_body->currentWidget() == m_invalid)
        return QStringLiteral("invalid");
    if (m_body->currentWidget() == m_progress)
        return QStringLiteral("progress");
    return QStringLiteral("browser");
}

void HotDetailPage::setUpBrowser()
{
    const auto setUp = [](QPointer<HotDetailPage> self, QString url, bool loadable) -> QCoro::Task<> {
        // A failed check is thrown like an error from the browser calls, so they all end in the
        // one handler that logs and reports failure.
        try {
            // Anything but an http or https address is never handed to the browser.
            if (!loadable)
                throw AppException(QStringLiteral("无效的链接: ") + url);
            if (!desktop::embeddedBrowserCanRun())
                throw AppException(QStringLiteral("the embedded browser cannot run as root with its sandbox on"));
            desktop::BrowserControllerPtr made = desktop::makeEmbeddedBrowser();
            if (!made)
                throw AppException(QStringLiteral("the embedded browser could not be created"));
            // Ownership leaves the smart pointer here, and from now on the page's destructor
            // disposes of the controller. It is stored before the first wait so that a page closed
            // during initialization can still find it.
            desktop::EmbeddedBrowserController* browser = made.release();
            self->m_browser = browser;
            co_await browser->initialize();
            if (!self)
                co_return;
            // Set between initializing and loading: the destructor reads it to decide whether
            // dispose() is needed, even if the address is still loading.
            self->m_ready = true;
            co_await browser->loadUrl(url);
            if (!self)
                co_return;
            if (QWidget* view = browser->view()) {
                self->m_view = view;
                self->m_body->addWidget(view);
                self->m_body->setCurrentWidget(view);
            }
            Q_EMIT self->browserSetUpEnded(true);
        } catch (const std::exception& error) {
            logError(QStringLiteral("Error initializing Windows WebView: ") + QString::fromUtf8(error.what()));
            // The failure may come after the page is gone, in which case it is only logged.
            if (self)
                Q_EMIT self->browserSetUpEnded(false);
        }
    };
    (void)setUp(QPointer<HotDetailPage>(this), m_topic.url, m_loadable);
}

} // namespace ltt::hotlists

#include "moc_hot_detail_page.cpp"
