#pragma once

// What the bell, the centre and the detail dialog share: their metrics, their colours in the two
// themes, the decorated box their rows and sections are drawn in, and the centre's relative time.

#include "kit/painting.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

namespace ltt {
class AppText;
}

namespace ltt::studio {

struct NotificationMetrics {
    static constexpr int kPanelWidth = 480;
    static constexpr int kPanelHeight = 520;
    static constexpr int kDetailWidth = 480;
    static constexpr int kDetailHeight = 600;
    static constexpr int kPanelGap = 8; // between the bell and the centre below it
    static constexpr int kButtonSize = 40;
    static constexpr int kDotSize = 8;
    static constexpr int kDotInset = 8;
    static constexpr int kDotLargestCount = 99;
    static constexpr int kHeaderAction = 32;
    static constexpr int kMenuButton = 28;
    static constexpr int kPlaceholderRows = 5;
    static constexpr int kRowRadius = 12;
    static constexpr int kPadding = 16;
    static constexpr int kTileSize = 44;
    static constexpr int kTimeLabelWidth = 80;
    static constexpr double kBarrierOpacity = 0.3; // the centre's overlay
    static constexpr double kDetailBarrierOpacity = 0.5;
};

// The colours of the notification views, picked from the theme in force when asked.
struct NotificationPalette {
    bool dark = false;
    QColor accentBlue;     // titles, the unread line, selected tabs, the footer button
    QColor primaryText;    // row titles and values
    QColor secondaryText;  // contents, times, labels, resting icons
    QColor surface;        // the panel, the dialog and read rows
    QColor surfaceVariant; // tinted boxes and placeholder shapes
    QColor outline;        // thin lines and read rows' borders
    QColor unreadFill;     // an unread row
    QColor unreadRed;      // the unread marker and the bell's dot
    QColor bannerText;     // the new-notifications banner
    QColor bannerFill;

    static NotificationPalette current();
};

// A box painted with a decoration (fill, corners, border, shadow) behind its children.
class NotificationBox : public QWidget {
public:
    explicit NotificationBox(BoxDecoration decoration = {}, QWidget* parent = nullptr);
    void setDecoration(const BoxDecoration& decoration);
    const BoxDecoration& decoration() const { return m_decoration; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BoxDecoration m_decoration;
};

// The centre's and the dialog's own surface: the surface colour with a faint outline.
void paintNotificationSurface(QWidget* widget, double radius);

// A text of the notification views: at most `maxLines` lines (0: all), cut with an ellipsis.
AppText* notificationText(const QString& text, QColor color, double size, int weight, int maxLines = 1);

// "刚刚" under a minute (a time in the future too), then whole minutes, hours and days ago, and
// from a week on the month and day of `time` in local time ("3/5").
QString formatRelativeTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

} // namespace ltt::studio
