/*
 * Scrolls a long list while keeping widgets just for the rows in or next to the view. relayout()
 * turns the row heights into running tops and sets the scroll range; placeRows() uses these tops
 * and the scroll value to delete rows that have gone out of reach and to make, place and show the
 * others. The tops must therefore be current before rows are placed. Scrolling only places again,
 * while new rows, spacing or size redo both steps.
 */
#include "kit/lazy_rows.h"

#include "kit/scroll_frame.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace ltt {

LazyRows::LazyRows(QWidget* parent) : QAbstractScrollArea(parent)
{
    applyListScrollBehaviour(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
}

void LazyRows::setRows(int count, RowHeight height, RowMaker make, bool keepPosition, RowKey key)
{
    std::map<QString, QWidget*> reusable;
    for (auto& [index, widget] : m_made) {
        const auto known = m_madeKeys.find(index);
        // A widget is kept for reuse only if it was made under a key and the new rows have keys as
        // well.
        if (key && m_key && known != m_madeKeys.end())
            reusable.emplace(known->second, widget);
        else
            delete widget;
    }
    m_made.clear();
    m_madeKeys.clear();
    m_count = std::max(0, count);
    m_key = std::move(key);
    // Matches old widgets to new indexes by key, without calling the maker again. If keys a, b, c
    // become b, c, d, the widget of b moves from 1 to 0 and that of c from 2 to 1; a is deleted
    // below, and d is made once it comes near the view.
    for (int i = 0; m_key && i < m_count && !reusable.empty(); ++i) {
        const auto it = reusable.find(m_key(i));
        if (it == reusable.end())
            continue;
        m_made[i] = it->second;
        m_madeKeys[i] = it->first;
        reusable.erase(it);
    }
    for (auto& [name, widget] : reusable)
        delete widget;
    m_height = std::move(height);
    m_make = std::move(make);
    // No viewport has this width, so relayout() cannot take its early return although the width
    // may be unchanged.
    m_laidOutWidth = -1;
    relayout();
    if (!keepPosition)
        verticalScrollBar()->setValue(0);
    // Still needed after setValue(0), which triggers no scrolling when the value was already 0.
    placeRows();
}

void LazyRows::setSpacing(int spacing)
{
    m_spacing = spacing;
    m_laidOutWidth = -1;
    relayout();
    placeRows();
}

QWidget* LazyRows::rowWidget(int index) const
{
    const auto it = m_made.find(index);
    return it == m_made.end() ? nullptr : it->second;
}

int LazyRows::contentHeight() const
{
    return m_tops.empty() ? 0 : m_tops.back();
}

void LazyRows::relayout()
{
    const int width = viewport()->width();
    if (width == m_laidOutWidth)
        return;
    m_laidOutWidth = width;
    // One entry more than there are rows: entry i is the top of row i and the last is the total
    // height. Heights 40, 50 and 30 with spacing 8 give 0, 48, 106, 136; no spacing follows the
    // last row.
    m_tops.assign(std::size_t(m_count) + 1, 0);
    for (int i = 0; i < m_count; ++i)
        m_tops[std::size_t(i) + 1] = m_tops[std::size_t(i)] + (m_height ? m_height(i, width) : 0) + (i + 1 < m_count ? m_spacing : 0);
    // Comes after the tops are filled, since a shorter range can lower the scroll value and so
    // place rows at once.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(24);
}

void LazyRows::placeRows()
{
    // Also covers the time before setRows, when m_tops is empty and has no last entry to step back
    // from.
    if (!m_make)
        return;
    const int offset = verticalScrollBar()->value();
    const int viewTop = offset;
    const int viewBottom = offset + viewport()->height();
    // The rows that touch the view, and one more on each side.
    const auto firstIt = std::upper_bound(m_tops.begin(), m_tops.end() - 1, viewTop);
    int first = std::max(0, int(firstIt - m_tops.begin()) - 2);
    const auto lastIt = std::lower_bound(m_tops.begin(), m_tops.end() - 1, viewBottom);
    int last = std::min(m_count - 1, int(lastIt - m_tops.begin()));
    for (auto it = m_made.begin(); it != m_made.end();) {
        if (it->first < first || it->first > last) {
            delete it->second;
            m_madeKeys.erase(it->first);
            it = m_made.erase(it);
        } else {
            ++it;
        }
    }
    const int width = viewport()->width();
    for (int i = first; i <= last; ++i) {
        QWidget*& widget = m_made[i];
        if (!widget) {
            widget = m_make(i, viewport());
            if (!widget) {
                // The lookup above has already added an empty entry; it is dropped so that the
                // maker is asked again next time.
                m_made.erase(i);
                continue;
            }
            widget->setParent(viewport());
            if (m_key)
                m_madeKeys[i] = m_key(i);
        }
        // The distance between two tops includes the spacing, which is taken off to get the row's
        // own height.
        const int height = m_tops[std::size_t(i) + 1] - m_tops[std::size_t(i)] - (i + 1 < m_count ? m_spacing : 0);
        widget->setGeometry(0, m_tops[std::size_t(i)] - offset, width, height);
        widget->show();
    }
}

void LazyRows::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A change in height alone must get through as well, because the scroll range depends on it.
    m_laidOutWidth = -1;
    relayout();
    placeRows();
}

void LazyRows::scrollContentsBy(int, int)
{
    // The deltas are not needed: positions are worked out from the scroll bar's value.
    placeRows();
}

bool LazyRows::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The viewport can change size without the whole area doing so, for instance when the
        // vertical bar appears and narrows it.
        m_laidOutWidth = -1;
        relayout();
        placeRows();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace ltt

#include "moc_lazy_rows.cpp"
