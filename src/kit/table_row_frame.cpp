/*
 * Paints a table row's background and bottom hairline: a round-topped fill for the header, a hover
 * tint for other rows. event() asks for a repaint when the pointer comes or goes, and paintEvent()
 * then reads the hover state.
 */
#include "kit/table_row_frame.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace ltt {

TableRowFrame::TableRowFrame(bool header, int height, QWidget* parent) : QWidget(parent), m_header(header)
{
    setFixedHeight(height);
    setAttribute(Qt::WA_Hover, !header);
    onThemeChanged(this, [this] { update(); });
}

void TableRowFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppColors& c = appColors();
    if (m_header) {
        // The table's top corners are round; the header's fill follows them.
        QPainterPath fill;
        // The shape reaches 12 px below the row, more than its radius of 9, so the clip cuts its
        // lower corners off and only the top ones look round.
        fill.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 12), 9, 9);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(rect());
        p.fillPath(fill, c.calloutBackground);
        p.setRenderHint(QPainter::Antialiasing, false);
    } else if (underMouse()) {
        p.fillRect(rect(), c.hover);
    }
    p.fillRect(QRect(0, height() - 1, width(), 1), c.divider);
}

bool TableRowFrame::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QWidget::event(event);
}

} // namespace ltt

#include "moc_table_row_frame.cpp"
