#pragma once

// Hover feedback: a region that follows the pointer and draws its hovered look behind what it
// holds.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace ltt {

struct HoverStyle {
    QColor borderColor = Qt::transparent;
    double borderWidth = 0;
    std::optional<QColor> hoverColor;      // the scheme's secondary colour when absent
    std::optional<QColor> foregroundHoverColor; // the scheme's on-surface colour when absent
    double borderRadius = 6;
    QMargins contentMargin;
    QColor backgroundColor = Qt::transparent; // the resting background

    QColor effectiveHoverColor() const;
    QColor effectiveForeground() const;
};

// The hovered look: the style's hover fill with its corner radius.
void paintHoveredSurface(QPainter& painter, const QRectF& rect, const HoverStyle& style);

class HoverBox : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(bool hovered)>;

    HoverBox(QWidget* child, HoverStyle style = {}, QWidget* parent = nullptr);
    HoverBox(Builder builder, HoverStyle style = {}, QWidget* parent = nullptr);

    void setStyle(const HoverStyle& style);
    const HoverStyle& style() const { return m_style; }
    void setIsSelected(std::function<bool()> isSelected);
    // Whether the pointer is over the region.
    bool isHovered() const { return m_hovered; }
    // Whether the hovered look shows: hovered, or not hovered while isSelected answers true.
    bool showsHoveredLook() const;
    QWidget* child() const { return m_child; }
    // Asks isSelected again.
    void refresh();

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setHovered(bool hovered);
    void rebuild();
    void applyLook();

    HoverStyle m_style;
    Builder m_builder;
    QWidget* m_child = nullptr;
    std::function<bool()> m_isSelected;
    bool m_hovered = false;
};

} // namespace ltt
