/*
 * Holds the drawing and text helpers the notification views share. The palette is a snapshot:
 * current() derives a fresh one from the application theme on each call, and
 * paintNotificationSurface() asks for it at every paint. NotificationBox instead paints the
 * decoration it was given until setDecoration() replaces it.
 */
#include "studio/notifications/ui/notification_parts.h"

#include "kit/app_text.h"
#include "kit/theme.h"

#include <QPainter>

namespace ltt::studio {

NotificationPalette NotificationPalette::current()
{
    const ApplicationTheme& theme = applicationTheme();
    NotificationPalette p;
    p.dark = theme.isDark();
    p.accentBlue = p.dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    p.primaryText = p.dark ? QColor(229, 231, 235) : QColor(15, 23, 42);
    p.secondaryText = p.dark ? QColor(156, 163, 175) : QColor(100, 116, 139);
    p.surface = theme.colorScheme.surface;
    p.surfaceVariant = appColors().hover;
    p.outline = appColors().border;
    // A theme may leave the container colour unset, and an invalid colour cannot be blended, so
    // primary stands in. It is used for the light theme's unread fill only.
    const QColor container = theme.colorScheme.primaryContainer.isValid() ? theme.colorScheme.primaryContainer
                                                                           : theme.colorScheme.primary;
    // Laid over the surface already: a see-through fill would show the row's shadow under it.
    p.unreadFill = p.dark ? lerpColor(p.surface, p.accentBlue, 0.15) : lerpColor(p.surface, container, 0.08);
    p.unreadRed = QColor(255, 59, 48);
    p.bannerText = p.dark ? QColor(255, 214, 10) : QColor(154, 103, 0);
    p.bannerFill = p.dark ? QColor(58, 58, 60) : QColor(255, 251, 234);
    return p;
}

NotificationBox::NotificationBox(BoxDecoration decoration, QWidget* parent)
    : QWidget(parent), m_decoration(std::move(decoration))
{
}

void NotificationBox::setDecoration(const BoxDecoration& decoration)
{
    m_decoration = decoration;
    update();
}

void NotificationBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A decoration with a shadow is drawn 2 px in from each side to leave it some room within the
    // widget: a 100 x 50 box is painted as 96 x 46.
    const int inset = shadowMargin(m_decoration) > 0 ? 2 : 0;
    paintBoxDecoration(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_decoration);
}

// Opens its own painter on `widget`, so call it from that widget's paintEvent() with no other
// painter active there.
void paintNotificationSurface(QWidget* widget, double radius)
{
    const NotificationPalette p = NotificationPalette::current();
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    BoxDecoration frame;
    frame.fill = p.surface;
    frame.radius = radius;
    frame.borderColor = withAlpha(p.outline, 0.6);
    frame.borderWidth = 1;
    paintBoxDecoration(painter, QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), frame);
}

// The text is returned without a parent; the caller must add it to a layout or otherwise take
// ownership.
AppText* notificationText(const QString& text, QColor color, double size, int weight, int maxLines)
{
    AppText::Options o;
    o.color = color;
    o.fontSize = size;
    o.fontWeight = weight;
    o.maxLines = maxLines;
    o.overflow = maxLines == 0 ? TextOverflow::visible : TextOverflow::ellipsis;
    return new AppText(text, o);
}

QString formatRelativeTime(const QDateTime& time, const QDateTime& now)
{
    // Each unit is a whole division that drops the remainder: 5400 s is 90 minutes, then 1 hour. A
    // future time gives a negative number and so falls under the first case.
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("刚刚");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("分钟前");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("小时前");
    const qint64 days = hours / 24;
    if (days < 7)
        return QString::number(days) + QStringLiteral("天前");
    // Converted before the date is taken, since the day can differ: 20:00 UTC on March 4 is "3/5"
    // at UTC+8.
    const QDate date = time.toLocalTime().date();
    return QString::number(date.month()) + QLatin1Char('/') + QString::number(date.day());
}

} // namespace ltt::studio
