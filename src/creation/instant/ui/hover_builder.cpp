/*
 * Wraps a widget and animates its scale as the pointer enters and leaves. Each animation step
 * stores the scale and places the content again, as does a resize, so both go through
 * placeContent. Size hints are passed on from the content unscaled, which keeps the surrounding
 * layout still.
 */
#include "creation/instant/ui/hover_builder.h"

#include <QVariantAnimation>

namespace ltt::creation {

HoverBuilder::HoverBuilder(QWidget* content, QWidget* parent, std::function<void(double)> applyScale)
    : QWidget(parent), m_content(content), m_applyScale(std::move(applyScale))
{
    m_content->setParent(this);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(HoverBuilderMetrics::kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        placeContent();
    });
    setSizePolicy(m_content->sizePolicy());
}

QSize HoverBuilder::sizeHint() const
{
    return m_content->sizeHint();
}

QSize HoverBuilder::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

bool HoverBuilder::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int HoverBuilder::heightForWidth(int width) const
{
    return m_content->heightForWidth(width);
}

void HoverBuilder::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void HoverBuilder::leaveEvent(QEvent*)
{
    setHovered(false);
}

void HoverBuilder::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void HoverBuilder::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    // Starts from the scale now shown, so a reversal does not jump: leaving at 1.03 runs from 1.03
    // back to 1.0.
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(hovered ? HoverBuilderMetrics::kHoveredScale : 1.0);
    m_animation->start();
    Q_EMIT hoverChanged(hovered);
}

void HoverBuilder::placeContent()
{
    if (m_applyScale) {
        m_content->setGeometry(rect());
        m_applyScale(m_scale);
        return;
    }
    // A 200 by 100 box at 1.05 gives content of 210 by 105 placed at (-5, -2.5) before rounding;
    // the overhang is cut off because a child widget is clipped to its parent.
    const QSizeF scaled = QSizeF(size()) * m_scale;
    const QPointF origin((width() - scaled.width()) / 2, (height() - scaled.height()) / 2);
    m_content->setGeometry(QRectF(origin, scaled).toRect());
}

} // namespace ltt::creation

#include "moc_hover_builder.cpp"
