#pragma once

// A rounded box in the theme's surface colour around live text, with a thin gradient outline
// that turns once every 3 seconds, without pause, from the frame's start to its release. It ticks
// only while shown: the outline's turn is read from the clock, so a frame shown again goes on
// where the time says.

#include "core/stream.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace ltt::studio {

class StreamingTimerSource;

// Also the GeneratingFrame of the instant-creation page.
class StreamingTextFrame : public QWidget {
    Q_OBJECT
public:
    // `dark` picks the outline's colours; the theme's brightness now when not given. `padding`
    // lies between the outline's box and the child.
    explicit StreamingTextFrame(QWidget* child, std::optional<bool> dark = std::nullopt, int padding = 0,
                                std::shared_ptr<StreamingTimerSource> timers = nullptr, QWidget* parent = nullptr);
    ~StreamingTextFrame() override;

    QWidget* child() const { return m_child; }
    bool isDark() const { return m_dark; }
    int padding() const { return m_padding; }
    // The turn of the outline, 0 to 1: it runs up to 1 in 3 s and starts again from 0.
    double value() const;

Q_SIGNALS:
    void ticked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    void scheduleTick();
    [[nodiscard]] QRegion outlineRegion() const;

    QWidget* m_child;
    bool m_dark;
    int m_padding;
    std::shared_ptr<StreamingTimerSource> m_timers;
    qint64 m_startedAt;
    Subscription m_nextTick;
};

} // namespace ltt::studio
