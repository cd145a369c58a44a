/*
 * Draws scroll bars as a bare handle without arrow buttons and leaves other controls to the base
 * style. handleSpan() computes the handle, subControlRect() turns it into rectangles, and
 * drawComplexControl() paints from those same rectangles, so the handle is drawn where clicks find
 * it. The two colours are shared state that setHandleColors() changes and painting reads.
 */
#include "shell/scroll_bar_style.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace ltt {

namespace {

// The handle's length and offset in the groove, as Qt places a slider: in proportion to the page
// over the whole, no shorter than the minimum.
struct HandleSpan {
    int start = 0;
    int length = 0;
};

HandleSpan handleSpan(const QStyleOptionSlider& bar, int grooveLength)
{
    int length = grooveLength;
    if (bar.maximum != bar.minimum) {
        const qint64 range = qint64(bar.maximum) - bar.minimum;
        // The handle takes the page's share of the whole: with a range of 0 to 300, a page step of
        // 100 and a groove of 200, it is 100 * 200 / 400 = 50 long, unless the minimum is larger.
        // At position 150 it then starts at 75, the middle of the 150 left free. The 64-bit
        // product keeps large ranges from overflowing.
        length = int((qint64(bar.pageStep) * grooveLength) / (range + bar.pageStep));
        if (length < ScrollBarStyle::kHandleMinimum || range > INT_MAX / 2)
            length = ScrollBarStyle::kHandleMinimum;
        // A groove shorter than the minimum handle caps it, which keeps the free length passed
        // below from going negative.
        length = std::min(length, grooveLength);
    }
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      grooveLength - length, bar.upsideDown);
    return {start, length};
}

} // namespace

// QProxyStyle takes ownership of the base style; a null base selects Fusion.
ScrollBarStyle::ScrollBarStyle(QStyle* base)
    : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ScrollBarStyle::setHandleColors(const QColor& handle, const QColor& hovered)
{
    if (handle == m_handle && hovered == m_hovered)
        return;
    m_handle = handle;
    m_hovered = hovered;
    // One style can serve many bars, so the open ones are all asked to repaint; otherwise they
    // would keep the old colours until their next paint.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qobject_cast<QScrollBar*>(widget))
            widget->update();
    }
}

// WA_Hover makes Qt repaint a bar as the pointer enters, moves over or leaves it, which the hover
// colour in drawComplexControl() depends on.
void ScrollBarStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The handle follows the pointer.
    if (qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        // subControlRect() takes one margin off each side again, which leaves a groove of
        // kThickness across the bar.
        return kThickness + 2 * kMargin;
    case PM_ScrollBarSliderMin:
        return kHandleMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize ScrollBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    if (type == CT_ScrollBar) {
        // Thickness and the room of two bars' worth of ends and a handle along the bar.
        const int length = 2 * kThickness + kHandleMinimum + 4 * kMargin;
        // Without a slider option the orientation is unknown and the bar is sized as a vertical
        // one.
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (bar && bar->orientation == Qt::Horizontal)
            return {length, kThickness};
        return {kThickness, length};
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                     const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect groove = bar->rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int grooveStart = horizontal ? groove.left() : groove.top();
    // A bar smaller than its two margins would give a negative length, so it is held at zero.
    const int grooveLength = std::max(0, horizontal ? groove.width() : groove.height());
    const HandleSpan span = handleSpan(*bar, grooveLength);
    const auto along = [&](int from, int length) {
        return horizontal ? QRect(from, groove.top(), length, groove.height())
                          : QRect(groove.left(), from, groove.width(), length);
    };
    const QRect slider = along(grooveStart + span.start, span.length);
    switch (sub) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return slider;
    // The pages reach over the handle's first and last line, which a click then pages from: the
    // hit test asks the pages before the handle.
    case SC_ScrollBarSubPage:
        // QRect corners are inclusive: with a handle over columns 60 to 109, this page ends on
        // column 60 and the other starts on column 109.
        return QRect(groove.topLeft(), horizontal ? slider.bottomLeft() : slider.topRight());
    case SC_ScrollBarAddPage:
        return QRect(horizontal ? slider.topRight() : slider.bottomLeft(), groove.bottomRight());
    case SC_ScrollBarSubLine:
        // The line steps get no length, so there is no arrow button to draw or click.
        return along(grooveStart, 0);
    case SC_ScrollBarAddLine:
        return along(grooveStart + grooveLength, 0);
    default:
        return {};
    }
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (!(bar->subControls & SC_ScrollBarSlider))
        return;
    QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // The inset narrows the handle across the bar only; its length still shows the page's share.
    handle = bar->orientation == Qt::Horizontal ? handle.adjusted(0, kHandleInset, 0, -kHandleInset)
                                                : handle.adjusted(kHandleInset, 0, -kHandleInset, 0);
    if (handle.isEmpty())
        return;
    // State_MouseOver holds for the whole bar, so the active sub-control is needed too, to keep
    // the hover colour off while the pointer is over the groove.
    const bool hovered = (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
    const QColor color = hovered ? m_hovered : m_handle;
    painter->save();
    // Rounded only where both radii fit across the handle.
    if (std::min(handle.width(), handle.height()) >= 2 * kHandleRadius) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawRoundedRect(QRectF(handle), kHandleRadius, kHandleRadius);
    } else {
        painter->fillRect(handle, color);
    }
    painter->restore();
}

} // namespace ltt

#include "moc_scroll_bar_style.cpp"
