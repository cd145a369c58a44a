#pragma once

// The vertical bar of a pane's line list. Its groove and arrows are painted by the style once per
// size, state and palette and then copied; only the handle is painted on each move. Where the
// handle touches the ends, and whenever the bar shows hover or press states, the style paints it
// all as usual.

#include <QImage>
#include <QScrollBar>
#include <QStyle>

class QStyleOptionSlider;

namespace ltt::diff {

class DiffScrollBar : public QScrollBar {
public:
    explicit DiffScrollBar(QWidget* parent = nullptr);

    // Whether the last paint copied the groove instead of asking the style for all of it.
    [[nodiscard]] bool paintedFromCache() const { return m_paintedFromCache; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct GrooveKey {
        QSize size;
        qreal ratio = 1;
        QStyle::State state;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool operator==(const GrooveKey&) const = default;
    };

    [[nodiscard]] QImage paintedBar(const QStyleOptionSlider& option) const;
    [[nodiscard]] bool composable(const QStyleOptionSlider& option);

    GrooveKey m_grooveKey;
    QImage m_groove;
    // Whether the copied groove and the handle painted over it give the style's own picture, found
    // out once for each groove.
    bool m_composes = false;
    bool m_paintedFromCache = false;
};

} // namespace ltt::diff
