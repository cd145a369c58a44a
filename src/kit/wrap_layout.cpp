/*
 * Places items in rows and works out the height those rows need in one shared pass, arrange(), so
 * the measured height and the real placement agree. heightForWidth() runs it without touching the
 * items, and setGeometry() runs it to move them. The size hint and the minimum size come straight
 * from the items' own sizes. The layout owns the items in its list until takeAt() hands one out.
 */
#include "kit/wrap_layout.h"

#include <QWidget>

namespace ltt {

WrapLayout::WrapLayout(int horizontalGap, int verticalGap, QWidget* parent)
    : QLayout(parent), m_horizontalGap(horizontalGap), m_verticalGap(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int WrapLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* WrapLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* WrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations WrapLayout::expandingDirections() const
{
    return {};
}

bool WrapLayout::hasHeightForWidth() const
{
    return true;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrapLayout::sizeHint() const
{
    // One row as wide as all items; the height follows the width it gets.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // The gap counts only between items: widths 30 and 40 with a gap of 10 give 30, then 30 +
        // 10 + 40 = 80.
        width += (width ? m_horizontalGap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int width = qMin(hint.width(), qMax(area.width(), 1));
        // QRect::right() is x + width - 1, hence the + 1. In an area 100 wide from x 0 with a gap
        // of 10, widths 45 and 45 end at exactly 100 and share a row, while 45 and 46 reach 101
        // and wrap.
        if (x > area.x() && x + width > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_verticalGap;
            rowHeight = 0;
        }
        // Asked for the clamped width, since an item narrowed to the area may need more height
        // than its hint.
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(width, height)));
        x += width + m_horizontalGap;
        rowHeight = qMax(rowHeight, height);
    }
    const QMargins margins = contentsMargins();
    // The top margin is already in y, so only the bottom one is added.
    return y + rowHeight - rect.y() + margins.bottom();
}

} // namespace ltt
