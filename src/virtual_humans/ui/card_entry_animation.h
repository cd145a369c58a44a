#pragma once

// The entrance of a card when it is first shown: it rises 30 px into place, grows from 95 % to
// full size and fades in, within 250 ms. Each value moves in its own part of the run and eases
// out within it. The wrapper draws nothing itself: it hands the values to the card, which paints
// with them. It starts after the first frame that showed the card, so that frame draws the card
// at its start values, and plays once.

#include <QEasingCurve>
#include <QObject>

#include <functional>

class QTimer;
class QWidget;

namespace ltt::virtual_humans {

struct CardEntryValues {
    double slide = 0.0;   // downward offset in logical pixels
    double scale = 1.0;   // about the card's centre
    double opacity = 1.0;

    static CardEntryValues atRest() { return {}; }
    friend bool operator==(const CardEntryValues&, const CardEntryValues&) = default;
};

struct CardEntryAnimationSettings {
    int durationMs = 250;
    // Ease-out cubic: the cubic Bézier through (0.33, 1.0) and (0.68, 1.0).
    QEasingCurve curve = defaultCurve();
    // Set, the entrance plays by itself after the first frame; unset, the card stands at rest.
    bool autoPlay = true;

    static QEasingCurve defaultCurve();
};

// The three values at controller value t (0 to 1): the slide moves in [0, 0.6], the scale in
// [0.2, 0.8], the opacity in [0.1, 0.7].
CardEntryValues cardEntryValuesAt(double t, const QEasingCurve& curve = CardEntryAnimationSettings::defaultCurve());

class CardEntryAnimation : public QObject {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock; a test drives its own.
    using Clock = std::function<qint64()>;
    using Apply = std::function<void(const CardEntryValues&)>;

    // A child of `card`: it goes with the card, and a card removed before its first frame plays
    // nothing.
    CardEntryAnimation(QWidget* card, Apply apply, CardEntryAnimationSettings settings = {}, Clock clock = {});

    double controllerValue() const { return m_value; }
    CardEntryValues values() const { return cardEntryValuesAt(m_value, m_settings.curve); }
    bool hasStarted() const { return m_startedAt >= 0; }
    bool isPlaying() const { return hasStarted() && m_value < 1.0; }
    // Reads the clock and moves the controller on; the frame ticker calls it.
    void tick();

Q_SIGNALS:
    void started();
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void play();

    QWidget* m_card;
    Apply m_apply;
    CardEntryAnimationSettings m_settings;
    Clock m_clock;
    QTimer* m_ticker;
    double m_value = 0.0;
    qint64 m_startedAt = -1;
    bool m_waitingForFrame = false;
};

} // namespace ltt::virtual_humans
