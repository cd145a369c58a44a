#include "tools/diff/ui/diff_scroll_bar.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace ltt::diff {

namespace {

// How far past its rectangle a style's handle may paint (an outline one pixel outside); a handle
// that comes this close to an end meets the arrows, which the style paints over it.
constexpr int kHandleReach = 2;

bool clearOfTheEnds(Qt::Orientation orientation, const QRect& handle, const QRect& groove)
{
    if (orientation == Qt::Vertical)
        return handle.top() - kHandleReach >= groove.top() && handle.bottom() + kHandleReach <= groove.bottom();
    return handle.left() - kHandleReach >= groove.left() && handle.right() + kHandleReach <= groove.right();
}

} // namespace

DiffScrollBar::DiffScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void DiffScrollBar::paintEvent(QPaintEvent* event)
{
    m_paintedFromCache = false;
    // The style fills the groove with a gradient the height of the pane, which the raster engine
    // hands to worker threads: on a scroll by pages that cost more than a page's text. Under the
    // pointer or dragged, the bar shows hover and press states the copied groove does not know.
    if (isSliderDown() || underMouse() || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const QRect groove = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    QPainter painter(this);
    if (!clearOfTheEnds(orientation(), handle, groove) || !composable(option)) {
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return;
    }
    painter.drawImage(0, 0, m_groove);
    option.subControls = QStyle::SC_ScrollBarSlider;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    m_paintedFromCache = true;
}

QImage DiffScrollBar::paintedBar(const QStyleOptionSlider& option) const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    return image;
}

bool DiffScrollBar::composable(const QStyleOptionSlider& option)
{
    const GrooveKey key {size(), devicePixelRatioF(), option.state, palette().cacheKey(), style()};
    if (key == m_grooveKey && !m_groove.isNull())
        return m_composes;
    m_grooveKey = key;
    QStyleOptionSlider grooveOnly = option;
    grooveOnly.subControls = option.subControls & ~QStyle::SubControls(QStyle::SC_ScrollBarSlider);
    m_groove = paintedBar(grooveOnly);
    // A style may paint the groove differently around the handle: the copy is used only if, with
    // the handle painted over it, it gives the style's own picture.
    QImage composed = m_groove.copy();
    {
        QPainter painter(&composed);
        QStyleOptionSlider handleOnly = option;
        handleOnly.subControls = QStyle::SC_ScrollBarSlider;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &handleOnly, &painter, this);
    }
    m_composes = composed == paintedBar(option);
    return m_composes;
}

} // namespace ltt::diff
