/*
 * Keeps an embedded browser loaded with the detection page and lays a view over the window that
 * reads a score out of it. prepare() creates, initialises and loads the browser ahead of time; a
 * view opened later borrows its widget, reloads the page and waits for the navigation to complete.
 * Then onDetectionPageLoaded() runs the given script and polls for a result, and
 * handleDetectionResult() shows, posts and hands on the score. The coroutines can outlast the
 * holder and the view, so they check for both after waiting on the browser.
 */
#include "creation/instant/ui/ai_detection_view.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "creation/instant/creation_actions.h"
#include "creation/instant/ui/media_links.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <qcorotimer.h>

#include <chrono>

namespace ltt::creation {

DetectionTimings& detectionTimings()
{
    static DetectionTimings timings;
    return timings;
}

// Empty both when the configuration is not loaded and when the key has no value; prepare() turns
// that into an error.
QString detectionPageUrl()
{
    return AppConfig::instance().isLoaded() ? AppConfig::instance().value(AppConfig::kDetectionPageUrl, QString()) : QString();
}

DetectionWebView::~DetectionWebView()
{
    // Only a browser whose initialisation finished is disposed. m_alive is destroyed after this
    // body, which tells a prepare() still waiting to stop.
    if (m_controller && m_initialized) {
        // Disposing answers at once; the controller goes when its own events are through.
        auto disposing = m_controller->dispose();
        Q_UNUSED(disposing);
    }
}

QCoro::Task<> DetectionWebView::prepare(std::function<void()> rebuild)
{
    try {
        if (!m_controller)
            m_controller = desktop::makeEmbeddedBrowser();
        if (!m_controller)
            throw std::runtime_error("no embedded browser can be made");
        QPointer<desktop::EmbeddedBrowserController> controller(m_controller.get());
        // The page and this holder may go while the blank page loads; the controller outlives
        // them until its deferred deletion, so it is no sign that they still stand.
        const std::weak_ptr<bool> alive = m_alive;
        // Reads only locals of the coroutine, never a member, so it can still be asked once the
        // holder is destroyed.
        const auto gone = [&] { return alive.expired() || !controller; };
        if (!m_initialized) {
            auto initializing = controller->initialize();
            co_await std::move(initializing);
            if (gone())
                co_return;
            m_initialized = true;
            // An outside page of its own choosing: a window it opens would be a browser with no
            // address bar, nothing the user can tell from the application, as in the login browser.
            auto refusingPopups = controller->setPopupWindowPolicy(int(desktop::PopupWindowPolicy::deny));
            // The policy has to stand before loadUrl() below, so that it already holds while the
            // page loads.
            co_await std::move(refusingPopups);
            if (gone())
                co_return;
        }
        const QString address = detectionPageUrl();
        if (address.isEmpty())
            throw std::runtime_error("DETECTION_PAGE_URL is not set");
        auto loading = controller->loadUrl(address);
        co_await std::move(loading);
        if (gone())
            co_return;
        if (rebuild)
            rebuild();
    } catch (const std::exception& error) {
        writeConsoleLine(QStringLiteral("Error initializing Windows WebView: ") + QString::fromUtf8(error.what()));
    }
}

namespace {

// The raised card with the score, on the surface colour.
class DetectionScoreCard : public QWidget {
public:
    explicit DetectionScoreCard(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        const int p = AIDetectionViewMetrics::kCardPadding;
        row->setContentsMargins(p, p, p, p);
        m_text = new AppText(QString(), AppTextOptions {TextOverflow::clip, double(AIDetectionViewMetrics::kScoreSize), 700}, this);
        row->addWidget(m_text);
    }
    // No layout holds the card, so it sizes itself to the new text; place() must follow, since a
    // wider card needs a smaller x to keep its right edge.
    void setText(const QString& text)
    {
        m_text->setText(text);
        adjustSize();
    }
    QString text() const { return m_text->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The uneven inset leaves room for the shadow drawn 2 lower: in a card 52 high the box
        // spans 1 to 49 and the shadow 3 to 51.
        const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawRoundedRect(box.translated(0, 2), 8, 8);
        painter.setBrush(applicationTheme().colorScheme.surface);
        painter.drawRoundedRect(box, 8, 8);
    }

private:
    AppText* m_text;
};

} // namespace

AIDetectionView::AIDetectionView(QString script, desktop::EmbeddedBrowserController* webView, QString creationId,
                                 std::function<void(qint64)> onScore, QWidget* parent)
    : QWidget(parent), m_script(std::move(script)), m_webView(webView), m_creationId(std::move(creationId)),
      m_onScore(std::move(onScore))
{
    setObjectName(QStringLiteral("AIDetectionView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setFixedHeight(AIDetectionViewMetrics::kBarHeight);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 0, 16, 0);
    bar->setSpacing(AIDetectionViewMetrics::kGap);
    auto* back = new AppIconButton(32, QStringLiteral("assets/icons/24x/arrow-left.svg"), [this] { closeView(); },
                                   AppIconButtonOptions {.iconSize = 20}, m_bar);
    back->setObjectName(QStringLiteral("detectionBack"));
    m_back = back;
    bar->addWidget(back);
    bar->addStretch(1);
    bar->addWidget(new AppText(kTitle, AppTextOptions {TextOverflow::clip, double(AIDetectionViewMetrics::kTitleSize), 500}, m_bar));
    auto* site = new AppButton(ButtonSize::small, ButtonType::outline, kSiteButton, [] {
        const Status opened = openLinkStrict(detectionPageUrl());
        if (!opened.ok())
            logError(opened.error().message);
    }, m_bar);
    site->setObjectName(QStringLiteral("detectionSite"));
    m_site = site;
    bar->addWidget(site);
    bar->addStretch(1);
    bar->addSpacing(32);
    column->addWidget(m_bar);

    m_body = new QWidget(this);
    m_body->installEventFilter(this);
    column->addWidget(m_body, 1);
    // The browser's widget is only borrowed: it is a child of m_body while the view is open and
    // has to be taken out again before m_body is deleted.
    if (m_webView) {
        if (QWidget* view = m_webView->view()) {
            m_browserView = view;
            view->setParent(m_body);
            view->show();
        }
    }
    m_spinner = new Spinner(AIDetectionViewMetrics::kSpinnerSize, 3, std::nullopt, m_body);
    m_card = new DetectionScoreCard(m_body);
    m_card->hide();
    place();
    watchDetectionPage();
}

// Runs before QWidget deletes its children, so the browser's widget leaves m_body in time. This
// covers a view destroyed with its window, without closeView().
AIDetectionView::~AIDetectionView()
{
    m_closed = true;
    QObject::disconnect(m_subscription);
    if (m_browserView) {
        m_browserView->hide();
        m_browserView->setParent(nullptr);
    }
}

QString AIDetectionView::scoreText() const
{
    return m_score ? kScorePrefix + QString::number(*m_score) + QLatin1Char('%') : QString();
}

void AIDetectionView::closeView()
{
    // Makes a second call do nothing and isOnScreen() false at once, though the object lives until
    // its deferred deletion; a coroutine waking in between then leaves the widgets alone.
    if (std::exchange(m_closed, true))
        return;
    QObject::disconnect(m_subscription);
    if (m_browserView) {
        m_browserView->hide();
        m_browserView->setParent(nullptr);
    }
    if (QWidget* window = parentWidget())
        window->removeEventFilter(this);
    hide();
    deleteLater();
}

// Connects before asking for the reload, so its completion cannot be missed. The page may have
// finished loading long before the view opened, and without the reload no navigationCompleted
// might come to start the script. Disconnecting first keeps a repeated call from leaving two
// subscriptions.
void AIDetectionView::watchDetectionPage()
{
    QObject::disconnect(m_subscription);
    if (!m_webView)
        return;
    m_subscription = connect(m_webView.data(), &desktop::EmbeddedBrowserController::loadingStateChanged, this,
                             [this](desktop::BrowserLoadingState state) { onDetectionPageLoaded(int(state)); });
    if (!m_webView->isDisposed()) {
        auto reloading = m_webView->reload();
        Q_UNUSED(reloading);
    }
}

QCoro::Task<> AIDetectionView::onDetectionPageLoaded(int state)
{
    if (!isOnScreen() || state != int(desktop::BrowserLoadingState::navigationCompleted) || m_started)
        co_return;
    // Set before the first co_await, so a further navigationCompleted cannot start a second
    // polling loop beside this one.
    m_started = true;
    QPointer<AIDetectionView> self(this);
    QPointer<desktop::EmbeddedBrowserController> webView = m_webView;
    try {
        if (!webView)
            throw std::runtime_error("the detection browser is gone");
        co_await webView->executeScript(m_script);
        // No pause follows the last attempt: the default 10 attempts have 9 pauses of 1000 ms, so
        // the loop gives up after about 9 s plus the time of the script calls.
        for (int attempt = 1; attempt <= detectionTimings().attempts; ++attempt) {
            if (!self || !self->isOnScreen() || !webView)
                break;
            logInfo(QStringLiteral("第 ") + QString::number(attempt) + QStringLiteral(" 次尝试获取结果"));
            auto running = webView->executeScript(QStringLiteral("JSON.stringify(window.gptZeroResult)"));
            const std::optional<Json> value = co_await std::move(running);
            if (!self || !self->isOnScreen())
                break;
            // A string already holds the JSON text and is taken as it is; another value is dumped
            // to text. An empty text and "null", which JSON.stringify makes of null, both mean no
            // result yet.
            const QString text = value && value->is_string() ? toQString(value->get<std::string>())
                                 : value && !value->is_null() ? toQString(value->dump())
                                                              : QString();
            if (!text.isEmpty() && text != QLatin1String("null")) {
                logInfo(QStringLiteral("获取到结果: ") + text);
                // The first result ends the polling, even one without success or unreadable.
                // Nothing of self is read after this wait, as the view may be gone.
                co_await self->handleDetectionResult(text);
                co_return;
            }
            if (attempt < detectionTimings().attempts)
                co_await QCoro::sleepFor(std::chrono::milliseconds(detectionTimings().attemptPauseMs));
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("AI 检测失败"), error);
    }
    // Reached when the attempts run out, the browser goes or a call throws: the spinner stops and
    // the card stays hidden.
    if (self && self->isOnScreen())
        self->setLoading(false);
}

QCoro::Task<> AIDetectionView::handleDetectionResult(QString value)
{
    if (!isOnScreen())
        co_return;
    std::optional<qint64> score;
    try {
        // Text that cannot be parsed becomes a discarded value, which is no object, so it takes
        // the same logged path as a result of the wrong shape.
        const Json result = parseJson(value).value_or(Json(Json::value_t::discarded));
        if (!result.is_object())
            throw std::runtime_error("the result is no object");
        if (result.contains("success") && result["success"].is_boolean() && result["success"].get<bool>()) {
            // A score of 87 is taken; 87.5 or the string "87" is refused with a log line. Without
            // a true "success" the score stays unset and no error is logged.
            if (!result.contains("score") || !result["score"].is_number_integer())
                throw std::runtime_error("the result has no whole score");
            score = result["score"].get<qint64>();
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("AI 检测结果无法读取"), error);
    }
    if (!score) {
        setLoading(false);
        co_return;
    }
    m_score = score;
    setLoading(false);
    // The cast relies on the constructor, which puts nothing but a DetectionScoreCard into m_card.
    static_cast<DetectionScoreCard*>(m_card)->setText(scoreText());
    m_card->show();
    place();
    // Copied before the wait, because the view may be deleted while the score is posted; the
    // callback can then still run without reading a member.
    std::function<void(qint64)> onScore = m_onScore;
    const qint64 measured = *score;
    co_await postAIScore(m_creationId, measured);
    if (onScore)
        onScore(measured);
}

void AIDetectionView::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
}

// Has to run after each change of the body's size or the card's text. In a body 1000 wide, a card
// 180 wide goes to x = 1000 - 32 - 180 = 788. The raises keep spinner and card above the browser's
// widget in the stacking order.
void AIDetectionView::place()
{
    const QRect area = m_body->rect();
    if (m_browserView)
        m_browserView->setGeometry(area);
    m_spinner->move(area.center() - QPoint(m_spinner->width() / 2, m_spinner->height() / 2));
    m_spinner->raise();
    m_card->adjustSize();
    m_card->move(area.width() - AIDetectionViewMetrics::kCardInset - m_card->width(), AIDetectionViewMetrics::kCardInset);
    m_card->raise();
}

void AIDetectionView::resizeEvent(QResizeEvent*)
{
    place();
}

void AIDetectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), applicationTheme().colorScheme.surface);
    painter.fillRect(QRect(0, AIDetectionViewMetrics::kBarHeight - 1, width(), 1), appColors().divider);
}

// The layout may resize m_body apart from the view itself, so the body is watched too. The window
// is followed because the view lies in none of its layouts. Events are observed, not consumed.
bool AIDetectionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        place();
    else if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// The view is a child of the window and deletes itself through closeView(), so the caller must not
// delete it or use the pointer after closing. Without a context it becomes a window of its own.
AIDetectionView* openDetectionView(const QWidget* context, QString script, desktop::EmbeddedBrowserController* webView,
                                   QString creationId, std::function<void(qint64)> onScore)
{
    QWidget* window = context ? context->window() : nullptr;
    auto* view = new AIDetectionView(std::move(script), webView, std::move(creationId), std::move(onScore), window);
    if (window) {
        window->installEventFilter(view);
        view->setGeometry(window->rect());
    }
    view->show();
    view->raise();
    return view;
}

} // namespace ltt::creation

#include "moc_ai_detection_view.cpp"
