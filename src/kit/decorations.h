#pragma once

// Gaps, padding and the small decorative pieces of the kit.

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace ltt {

// Empty boxes of a fixed size; an HSpace of width w is a Space w x 0, a VSpace of height h 0 x h.
QWidget* Space(double width, double height, QWidget* parent = nullptr);
QWidget* HSpace(double width, QWidget* parent = nullptr);
QWidget* VSpace(double height, QWidget* parent = nullptr);
// An empty box of a fixed height (the accounts table uses 14).
QWidget* RowGap(double height = 14, QWidget* parent = nullptr);

// Wraps `child` in padding: left/right the horizontal value, else the all value, else 0; top/bottom
// the vertical value, else the all value, else 0.
QWidget* padded(QWidget* child, std::optional<double> horizontal = std::nullopt,
                std::optional<double> vertical = std::nullopt, std::optional<double> all = std::nullopt);
QMargins paddingOf(std::optional<double> horizontal, std::optional<double> vertical, std::optional<double> all);

// floor(width / 8) dashes of 5 x 1 in the divider colour (or `color`), spread evenly over the width.
class DashedLine : public QWidget {
    Q_OBJECT
public:
    explicit DashedLine(std::optional<QColor> color = std::nullopt, double thickness = 1, double dashWidth = 5,
                        double gap = 3, QWidget* parent = nullptr);
    static int dashCount(double width) { return width < 8 ? 0 : int(width / 8); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> m_color;
    double m_thickness;
    double m_dashWidth;
};

// A 360-wide transparent rule: takes room, shows nothing.
class InvisibleRule : public QWidget {
    Q_OBJECT
public:
    explicit InvisibleRule(QWidget* parent = nullptr);
};

// A child on a background colour; a new colour fades in over 350 ms.
class AnimatedBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 350;
    explicit AnimatedBackground(QColor color, QWidget* child = nullptr, QWidget* parent = nullptr);
    void setColor(QColor color);
    QColor currentColor() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_current;
    QColor m_from;
    QColor m_target;
    QVariantAnimation* m_animation;
};

} // namespace ltt
