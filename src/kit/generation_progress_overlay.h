#pragma once

// The full-window countdown shown while a long AI job runs: a dimmed layer that takes every
// click, and a blurred card with a spinner, the title, the subtitle and "预计还需要 mm:ss".
// When the countdown has run out the next tick calls onTimeout (121 s after creation for 120);
// the overlay never removes itself.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace ltt {

class AppText;
class SvgIcon;

// What moves the countdown on: a one-second timer in the application, driven by hand in tests.
class CountdownTicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void ticked();
};

class SecondTicker : public CountdownTicker {
    Q_OBJECT
public:
    explicit SecondTicker(QObject* parent = nullptr);
    void start() override;
    void stop() override;

private:
    QTimer* m_timer;
};

struct GenerationProgressSettings {
    QString title;
    QString subtitle = QStringLiteral("请不要关闭当前页面");
    int expectedSeconds = 120;
    std::function<void()> onTimeout;
};

// "02:00" for 120, "01:05" for 65.
[[nodiscard]] QString formatCountdown(int seconds);
// Orange while 30 s or more remain, red below.
[[nodiscard]] QColor countdownColor(int remainingSeconds, bool dark);

class GenerationProgressOverlay : public QWidget {
    Q_OBJECT
public:
    // The ticker is taken over; a SecondTicker when none is given.
    explicit GenerationProgressOverlay(GenerationProgressSettings settings, CountdownTicker* ticker = nullptr,
                                       QWidget* parent = nullptr);
    ~GenerationProgressOverlay() override;

    int remainingSeconds() const { return m_remaining; }
    QString countdownText() const;
    QColor currentCountdownColor() const;
    QRect cardRect() const;
    // Grabs the window behind (for the blurred card) and inserts the overlay over all of it.
    void showOver(QWidget* window);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void tick();
    void placeCard();

    GenerationProgressSettings m_settings;
    CountdownTicker* m_ticker;
    int m_remaining;
    QPixmap m_backdrop;
    QWidget* m_blur;
    QWidget* m_card;
    AppText* m_countdown;
    SvgIcon* m_clock;
};

// What an owner holds of the overlay it shows: the entry, or none. An owner holds at most one.
using GenerationOverlayEntry = QPointer<GenerationProgressOverlay>;

// Shows the overlay with `title`, "请不要关闭当前页面" and 120 s over the whole window of
// `context` (a full-window entry of its overlay layer) and answers the entry for the owner to keep.
// The ticker is for tests; a SecondTicker when none is given.
[[nodiscard]] GenerationOverlayEntry showGenerationOverlay(QWidget* context, const QString& title,
                                                           std::function<void()> onTimeout,
                                                           CountdownTicker* ticker = nullptr);
// Removes the owner's entry and forgets it; with no entry it does nothing.
void hideGenerationOverlay(GenerationOverlayEntry& owner);

} // namespace ltt
