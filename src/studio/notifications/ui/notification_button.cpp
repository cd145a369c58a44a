/*
 * Draws the bell with its unread dot and keeps the dot in step with a notification holder.
 * setHolder is where the two are connected: it drops the old subscription, subscribes to the new
 * holder and hands the count to showCount, which updates the dot and shows or hides it. Control
 * gets there from the constructor, or from a show event that finds a holder among the views above.
 * Taps only run a stored callback; createHomeNotificationButton supplies the one that opens the
 * centre.
 */
#include "studio/notifications/ui/notification_button.h"

#include "core/logging.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/provided_holders.h"
#include "studio/notifications/ui/notification_center.h"
#include "studio/notifications/ui/notification_parts.h"

#include <QPainter>

namespace ltt::studio {

NotificationCountDot::NotificationCountDot(qint64 count, QWidget* parent) : QWidget(parent), m_count(count)
{
    // Room for the surface-coloured ring and the glow around the 8 px dot.
    setFixedSize(NotificationMetrics::kDotSize + 8, NotificationMetrics::kDotSize + 8);
    // The dot is a child lying on top of the bell, so without this it would take the clicks and
    // hovers meant for the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotificationCountDot::setCount(qint64 count)
{
    m_count = count;
    update();
}

QString NotificationCountDot::text() const
{
    // The comparison is strict: exactly 99 still draws a bare dot, and 100 is the first count that
    // gets a text.
    if (m_count > NotificationMetrics::kDotLargestCount)
        return QString::number(NotificationMetrics::kDotLargestCount) + QLatin1Char('+');
    return {};
}

void NotificationCountDot::paintEvent(QPaintEvent*)
{
    if (m_count <= 0)
        return;
    const NotificationPalette p = NotificationPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = NotificationMetrics::kDotSize / 2.0;
    // Painted from the outside in, as each circle covers the middle of the one before: a glow of
    // radius 8, a ring of 6 and the dot of 4. The glow just fills the 16 px widget.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(p.unreadRed, 0.25));
    painter.drawEllipse(centre, radius + 4, radius + 4);
    painter.setBrush(p.surface);
    painter.drawEllipse(centre, radius + 2, radius + 2);
    painter.setBrush(p.unreadRed);
    painter.drawEllipse(centre, radius, radius);
    const QString label = text();
    if (!label.isEmpty()) {
        painter.setPen(Qt::white);
        QFont font = uiFont(NotificationMetrics::kDotSize * 0.6, 700);
        painter.setFont(font);
        painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                         label);
    }
}

NotificationButton::NotificationButton(std::function<void()> onTap, std::shared_ptr<NotificationCubit> holder,
                                       QWidget* parent)
    : PressableWidget(parent), m_onTap(std::move(onTap))
{
    setFixedSize(NotificationMetrics::kButtonSize, NotificationMetrics::kButtonSize);
    setCursor(Qt::PointingHandCursor);
    m_dot = new NotificationCountDot(0, this);
    // The 8 px dot itself lies 8 from the top and 8 from the right edge.
    const int ring = (m_dot->width() - NotificationMetrics::kDotSize) / 2;
    // For the 40 px button the ring is (16 - 8) / 2 = 4, so the widget goes to x = 40 - 8 - 8 - 4
    // = 20 and y = 8 - 4 = 4. The dot inside it then spans 24 to 32 across.
    m_dot->move(width() - NotificationMetrics::kDotInset - NotificationMetrics::kDotSize - ring,
                NotificationMetrics::kDotInset - ring);
    m_dot->hide();
    // Comes last because setHolder writes to the dot, which has to exist by then.
    if (holder)
        setHolder(std::move(holder));
}

void NotificationButton::setHolder(std::shared_ptr<NotificationCubit> holder)
{
    // Without this the former holder would go on writing its count to the dot. A null holder is
    // allowed: it detaches the button and clears the dot.
    if (m_subscription)
        disconnect(m_subscription);
    m_holder = std::move(holder);
    if (!m_holder) {
        showCount(0);
        return;
    }
    m_subscription = m_holder->subscribe(this, [this](const NotificationListState& s) { showCount(s.unreadCount); });
    // Applies the count the holder already has, so the dot does not wait for the next change.
    showCount(m_holder->state().unreadCount);
}

void NotificationButton::showCount(qint64 unread)
{
    m_dot->setCount(unread);
    m_dot->setVisible(unread > 0);
}

NotificationCountDot* NotificationButton::dot() const
{
    // isHidden reads the dot's own flag, so the answer holds even before the window is on screen,
    // when isVisible would still be false.
    return m_dot->isHidden() ? nullptr : m_dot;
}

QSize NotificationButton::sizeHint() const
{
    return QSize(NotificationMetrics::kButtonSize, NotificationMetrics::kButtonSize);
}

void NotificationButton::showEvent(QShowEvent* e)
{
    PressableWidget::showEvent(e);
    // The lookup waits for the show event because the button may not yet sit below its provider
    // while it is being constructed. If nothing is found, the next show tries again; once a holder
    // is set, it is kept.
    if (!m_holder) {
        if (auto found = findHolder<NotificationCubit>(this))
            setHolder(std::move(found));
    }
}

void NotificationButton::onTap()
{
    if (m_onTap)
        m_onTap();
}

void NotificationButton::paintEvent(QPaintEvent*)
{
    const NotificationPalette p = NotificationPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered()) {
        painter.setPen(QPen(p.dark ? withAlpha(Qt::white, 0.2) : withAlpha(Qt::black, 0.1), 1));
        painter.setBrush(p.dark ? withAlpha(Qt::white, 0.1) : withAlpha(Qt::black, 0.05));
        // The half-pixel inset puts the 1 px border on whole pixels and inside the widget; on the
        // bare rectangle half of it would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    const QColor icon = p.dark ? withAlpha(Qt::white, 0.8) : QColor(71, 85, 105);
    const int size = 22;
    painter.drawPixmap(QPoint((width() - size) / 2, (height() - size) / 2),
                       renderSvgIcon(QStringLiteral("assets/icons/material/f237.svg"), QSize(size, size), icon,
                                     IconBlendMode::srcIn, devicePixelRatioF()));
}

NotificationButton* createHomeNotificationButton(std::shared_ptr<NotificationCubit> holder, QWidget* parent)
{
    // Built without a tap because the callback needs the button's pointer. It captures the holder
    // passed in here, so a later setHolder changes what the dot counts but not which holder the
    // centre opens on.
    auto* button = new NotificationButton({}, holder, parent);
    // The button owns the tap that names it, so the centre always opens below this very button.
    button->setOnTap([button, holder] { (void)openNotificationCenter(button, holder); });
    return button;
}

void requestUnreadCounts(const QWidget* context)
{
    const std::shared_ptr<NotificationCubit> holder = findHolder<NotificationCubit>(context);
    if (!holder) {
        writeConsoleLine(QStringLiteral("❌ 通知按钮获取NotificationCubit失败: ")
                         + QStringLiteral("no NotificationCubit is provided above this view"));
        return;
    }
    (void)holder->refreshUnreadCounts();
}

} // namespace ltt::studio

#include "moc_notification_button.cpp"
