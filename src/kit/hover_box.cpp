/*
 * Draws a hover or selected look behind a child widget and hands that child a matching foreground
 * colour. Enter and leave events meet in setHovered, which rebuilds the child if there is a
 * builder, applies the look and then emits hoverChanged. The selected state is asked for through a
 * callback and not watched, so its owner calls refresh() when the answer may have changed.
 */
#include "kit/hover_box.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt {

QColor HoverStyle::effectiveHoverColor() const
{
    return hoverColor.value_or(applicationTheme().colorScheme.secondary);
}

QColor HoverStyle::effectiveForeground() const
{
    return foregroundHoverColor.value_or(applicationTheme().colorScheme.onSurface);
}

void paintHoveredSurface(QPainter& painter, const QRectF& rect, const HoverStyle& style)
{
    // Saved and restored so that the caller's pen, brush and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.effectiveHoverColor());
    painter.drawRoundedRect(rect, style.borderRadius, style.borderRadius);
    painter.restore();
}

// A null child is allowed and leaves the layout empty; the builder constructor relies on this. A
// given child is reparented to the box by the layout.
HoverBox::HoverBox(QWidget* child, HoverStyle style, QWidget* parent) : QWidget(parent), m_style(std::move(style))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_style.contentMargin);
    layout->setSpacing(0);
    m_child = child;
    if (m_child)
        layout->addWidget(m_child);
    setAttribute(Qt::WA_Hover);
}

HoverBox::HoverBox(Builder builder, HoverStyle style, QWidget* parent)
    : HoverBox(static_cast<QWidget*>(nullptr), std::move(style), parent)
{
    m_builder = std::move(builder);
    rebuild();
}

void HoverBox::setStyle(const HoverStyle& style)
{
    m_style = style;
    // The layout holds its own copy of the margins, so a new style has to be written to it again.
    layout()->setContentsMargins(m_style.contentMargin);
    applyLook();
}

void HoverBox::setIsSelected(std::function<bool()> isSelected)
{
    m_isSelected = std::move(isSelected);
    applyLook();
}

bool HoverBox::showsHoveredLook() const
{
    return m_hovered || (m_isSelected && m_isSelected());
}

void HoverBox::refresh()
{
    applyLook();
}

void HoverBox::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void HoverBox::leaveEvent(QEvent*)
{
    setHovered(false);
}

void HoverBox::setHovered(bool hovered)
{
    // A repeated state stops here, so the builder does not run again and hoverChanged reports real
    // changes only.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (m_builder)
        rebuild();
    applyLook();
    // Emitted last, so listeners find the new child and the new look in place.
    Q_EMIT hoverChanged(hovered);
}

void HoverBox::rebuild()
{
    // Deleted later, because the old child may still be handling an event; child() answers the new
    // one as soon as the builder returns. The builder may return null, which leaves the box
    // without a child.
    if (m_child)
        m_child->deleteLater();
    m_child = m_builder(m_hovered);
    if (m_child)
        static_cast<QVBoxLayout*>(layout())->addWidget(m_child);
}

void HoverBox::applyLook()
{
    // Passing no colour clears the entry on this box, so the child falls back to the next ancestor
    // that sets one.
    setInheritedForeground(this, showsHoveredLook() ? std::optional<QColor>(m_style.effectiveForeground())
                                                    : std::nullopt);
    update();
}

void HoverBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF r = rect();
    if (showsHoveredLook()) {
        paintHoveredSurface(p, r, m_style);
    } else if (m_style.backgroundColor.alpha() > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_style.backgroundColor);
        p.drawRoundedRect(r, m_style.borderRadius, m_style.borderRadius);
    }
    if (m_style.borderWidth > 0 && m_style.borderColor.alpha() > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the path moves in by half the width to keep the border
        // inside. With a 2 px border on a 100 x 30 box the path runs from (1, 1) to (99, 29), and
        // the stroke ends exactly at the box's edge.
        const double half = m_style.borderWidth / 2;
        p.setPen(QPen(m_style.borderColor, m_style.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(half, half, -half, -half), m_style.borderRadius, m_style.borderRadius);
    }
}

} // namespace ltt

#include "moc_hover_box.cpp"
