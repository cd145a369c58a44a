/*
 * Shows one of two content widgets according to the width given, and turns mouse drags on a narrow
 * strip into offsets. A resize runs through place(), which shows, hides and sizes the contents and
 * signals when the choice flips. The handle resizes nothing itself: it emits the start, offsets
 * and end for its listener to apply.
 */
#include "shell/sidebar_body.h"

#include "kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace ltt {

SidebarBody::SidebarBody(QWidget* wide, QWidget* compact, QWidget* parent)
    : QWidget(parent), m_wide(wide), m_compact(compact)
{
    setObjectName(QStringLiteral("SidebarBody"));
    m_wide->setParent(this);
    m_compact->setParent(this);
    // A flip here emits before anyone can connect, so the starting state must be read from
    // showsWide().
    place(width());
}

void SidebarBody::resizeEvent(QResizeEvent* event)
{
    place(event->size().width());
}

void SidebarBody::place(double width)
{
    const bool wide = showsWideAt(width);
    m_wide->setVisible(wide);
    // Only the shown content gets the new geometry; the hidden one catches up when a later call
    // shows it.
    m_compact->setVisible(!wide);
    (wide ? m_wide : m_compact)->setGeometry(rect());
    if (wide != m_showsWide) {
        m_showsWide = wide;
        Q_EMIT contentSwitched(wide);
    }
}

SidebarResizeHandle::SidebarResizeHandle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SidebarResizeHandle"));
    setFixedWidth(kWidth);
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_Hover);
}

void SidebarResizeHandle::paintEvent(QPaintEvent*)
{
    // At rest the handle is fully transparent; while hovered or dragged a thin line shows where
    // the sidebar can be taken.
    if (!m_hovered && !m_dragging)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(width() - 2, 0, 2, height()), withAlpha(appColors().primary, 0.6));
}

void SidebarResizeHandle::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void SidebarResizeHandle::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Global coordinates keep the offset right while the handle itself moves with the sidebar:
    // pressed at 300 and moved to 340 gives 40.
    m_startX = e->globalPosition().x();
    e->accept();
    update();
    Q_EMIT resizeStarted();
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    e->accept();
    Q_EMIT resized(e->globalPosition().x() - m_startX);
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragging || e->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    e->accept();
    update();
    Q_EMIT resizeEnded();
}

} // namespace ltt

#include "moc_sidebar_body.cpp"
