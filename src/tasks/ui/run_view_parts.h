#pragma once

// The pieces the run views share: their metrics and colours, a rounded tinted box, the painting of
// a progress bar and the centred column they stand in.

#include "kit/app_text.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ltt::tasks {

struct RunViewMetrics {
    static constexpr int kPadding = 24;
    static constexpr int kGap = 12;
    static constexpr int kRadius = 8;
    static constexpr int kBoxPadding = 12;
    static constexpr int kLargeIcon = 64;
    static constexpr int kBarHeight = 8;
    static constexpr int kBarAnimationMs = 300;
    static constexpr double kBarWindowShare = 0.6;
    static constexpr int kStatusToHeader = 24;
    static constexpr int kHeaderToStop = 32;
    static constexpr int kHeaderToPage = 16;
    static constexpr int kTitleSize = 18;
    static constexpr int kBodySize = 14;
    static constexpr int kCaptionSize = 12;
};

// The fixed colours of a run's outcome; the rest comes from the theme's roles.
struct RunColors {
    static QColor success() { return QColor(0x4C, 0xAF, 0x50); }
    static QColor failure() { return QColor(0xF4, 0x43, 0x36); }
};

// A box with curved corners filled with a colour (a tint of a role when none is fixed).
class TintedBox : public QWidget {
    Q_OBJECT
public:
    // Without a fill the box takes the theme's hover colour; `outline` draws a border instead.
    explicit TintedBox(std::optional<QColor> fill = std::nullopt, bool outline = false, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> m_fill;
    bool m_outline;
    QVBoxLayout* m_column;
};

// Paints `bar` as a pill: the hint-tinted track across its width and, when `filledWidth` is above
// zero, that many pixels of it from the left in `fill`.
void paintRunBar(QWidget* bar, double filledWidth, const QColor& fill);

// The text options of the run views, with the colour left to the theme unless given.
inline AppTextOptions textStyle(TextOverflow overflow, double size, int weight, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                                int lines = 1, std::optional<QColor> color = std::nullopt)
{
    return AppTextOptions {overflow, size, weight, align, lines, std::move(color)};
}

// A column centred in `parent` with the views' padding and gap; `parent` takes it as its layout.
QVBoxLayout* centredColumn(QWidget* parent);

} // namespace ltt::tasks
