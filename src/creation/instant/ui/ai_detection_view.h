#pragma once

// The AI-content detection: the page keeps one embedded browser with the detection page for
// its whole life, loaded as soon as the page starts. "GPTZero 检测" opens AIDetectionView over
// the window; once the page has loaded there it runs the page's script, reads
// window.gptZeroResult up to ten times a second apart, shows the score, stores it with the
// creation and hands it to the page.

#include "desktop/browser_info.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt {
class Spinner;
}

namespace ltt::creation {

struct DetectionTimings {
    int attempts = 10;
    int attemptPauseMs = 1000;
};
// Tests shorten the pause.
DetectionTimings& detectionTimings();

// The detection page's address (DETECTION_PAGE_URL).
[[nodiscard]] QString detectionPageUrl();

// The page's detection browser, kept and disposed by the page.
class DetectionWebView {
public:
    DetectionWebView() = default;
    ~DetectionWebView();
    DetectionWebView(const DetectionWebView&) = delete;
    DetectionWebView& operator=(const DetectionWebView&) = delete;

    desktop::EmbeddedBrowserController* controller() const { return m_controller.get(); }
    bool isInitialized() const { return m_initialized; }

    // Makes the browser when there is none and initialises it, then loads the detection page;
    // `rebuild` runs afterwards. A failure prints "Error initializing Windows WebView: " and the
    // error to the console; the page goes on without the page loaded.
    QCoro::Task<> prepare(std::function<void()> rebuild = {});

private:
    desktop::BrowserControllerPtr m_controller;
    bool m_initialized = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

struct AIDetectionViewMetrics {
    static constexpr int kBarHeight = 56;
    static constexpr int kCardInset = 32;
    static constexpr int kCardPadding = 16;
    static constexpr int kScoreSize = 16;
    static constexpr int kTitleSize = 16;
    static constexpr int kSpinnerSize = 40;
    static constexpr int kGap = 8;
};

class AIDetectionView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("GPTZero 检测");
    static inline const QString kSiteButton = QStringLiteral("访问官网");
    static inline const QString kScorePrefix = QStringLiteral("AI 生成概率: ");

    AIDetectionView(QString script, desktop::EmbeddedBrowserController* webView, QString creationId,
                    std::function<void(qint64)> onScore, QWidget* parent = nullptr);
    ~AIDetectionView() override;

    bool isLoading() const { return m_loading; }
    std::optional<qint64> score() const { return m_score; }
    bool hasStarted() const { return m_started; }
    // The card's text, "" without a score.
    QString scoreText() const;
    QWidget* scoreCard() const { return m_card; }
    QWidget* backButton() const { return m_back; }
    QWidget* siteButton() const { return m_site; }
    // Closes the view; the browser stays with its page for the next time.
    void closeView();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchDetectionPage();
    QCoro::Task<> onDetectionPageLoaded(int state);
    QCoro::Task<> handleDetectionResult(QString value);
    bool isOnScreen() const { return !m_closed; }
    void setLoading(bool loading);
    void place();

    QString m_script;
    QPointer<desktop::EmbeddedBrowserController> m_webView;
    QString m_creationId;
    std::function<void(qint64)> m_onScore;
    bool m_loading = true;
    std::optional<qint64> m_score;
    bool m_started = false;
    bool m_closed = false;
    QMetaObject::Connection m_subscription;

    QWidget* m_bar;
    QWidget* m_body;
    QWidget* m_back;
    QWidget* m_site;
    QPointer<QWidget> m_browserView;
    Spinner* m_spinner;
    QWidget* m_card;
};

// Opens the view over the whole window of `context`.
AIDetectionView* openDetectionView(const QWidget* context, QString script, desktop::EmbeddedBrowserController* webView,
                                   QString creationId, std::function<void(qint64)> onScore);

} // namespace ltt::creation
