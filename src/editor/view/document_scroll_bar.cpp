#include "editor/view/document_scroll_bar.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <iterator>

namespace ltt::editor {

void DocumentScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderRangeChange && m_painted && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        const Look now = look();
        if (now == *m_painted)
            return;
        // Only the handle moved or changed its length: the groove around it stays as drawn.
        if (now.atStart == m_painted->atStart && now.atEnd == m_painted->atEnd) {
            update(now.handle.united(m_painted->handle).adjusted(-2, -2, 2, 2));
            return;
        }
    }
    QScrollBar::sliderChange(change);
}

void DocumentScrollBar::paintEvent(QPaintEvent* event)
{
    m_painted = look();
    // The style fills the groove and the handle with gradients, which the raster engine hands
    // to worker threads: waking them cost more than the rest of an Enter and its Backspace. A
    // bar at rest shows one of a few looks again and again (a split adds a pixel to the
    // handle, the join takes it away), so those are drawn once and then copied. Under the
    // pointer or dragged, the bar shows hover and press states this picture does not know.
    if (isSliderDown() || underMouse() || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const PictureKey key {*m_painted, size(), devicePixelRatioF(), option.state, palette().cacheKey(), style()};
    auto picture = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& p) { return p.key == key; });
    if (picture == m_pictures.end()) {
        QPixmap pixmap(size() * key.ratio);
        pixmap.setDevicePixelRatio(key.ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        painter.end();
        if (m_pictures.size() == kPictures)
            m_pictures.erase(m_pictures.begin());
        m_pictures.push_back({key, pixmap});
        picture = std::prev(m_pictures.end());
    } else if (std::next(picture) != m_pictures.end()) {
        std::rotate(picture, std::next(picture), m_pictures.end());
        picture = std::prev(m_pictures.end());
    }
    QPainter(this).drawPixmap(0, 0, picture->pixmap);
}

DocumentScrollBar::Look DocumentScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

} // namespace ltt::editor
