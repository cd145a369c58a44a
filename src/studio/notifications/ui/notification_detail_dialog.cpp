/*
 * Builds the fixed-size dialog that shows one notification: a header, a thin rule and a scrolling
 * body. The constructor stores the notification before it calls the two builders, because both
 * read it, and the widgets are laid out once from that copy. While creating widgets the builders
 * also record the strings they show in the fields behind the accessors. The surface is painted
 * from the palette in force at each paint, whereas text and icon colours are picked during
 * construction.
 */
#include "studio/notifications/ui/notification_detail_dialog.h"

#include "core/formatting.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/notifications/ui/notification_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

// fromRgb() ignores any alpha in the type's colour, so the result is opaque. The fainter tints are
// derived from it with withAlpha().
QColor typeColour(NotificationType type)
{
    return QColor::fromRgb(notificationTypeInfo(type).colour);
}

} // namespace

NotificationDetailDialog::NotificationDetailDialog(StudioNotification notification, QWidget* parent)
    : QWidget(parent), m_notification(std::move(notification))
{
    setFixedSize(NotificationMetrics::kDetailWidth, NotificationMetrics::kDetailHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    BoxDecoration line;
    line.fill = NotificationPalette::current().outline;
    line.radius = 0;
    auto* rule = new NotificationBox(line);
    rule->setFixedHeight(1);
    column->addWidget(rule);
    // The body alone has a stretch factor, so it takes the height the header and the rule leave of
    // the 600 px. Long content therefore scrolls inside it and the dialog keeps its size.
    column->addWidget(buildBody(), 1);
}

QWidget* NotificationDetailDialog::buildHeader()
{
    const NotificationPalette p = NotificationPalette::current();
    const NotificationTypeInfo& type = notificationTypeInfo(m_notification.type);
    const QColor colour = typeColour(m_notification.type);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 16);
    row->setSpacing(12);
    BoxDecoration circle;
    circle.fill = withAlpha(colour, 0.1);
    // Half of the 44 px side gives a radius of 22, which turns the square box into a circle.
    circle.radius = NotificationMetrics::kTileSize / 2.0;
    auto* tile = new NotificationBox(circle);
    tile->setFixedSize(NotificationMetrics::kTileSize, NotificationMetrics::kTileSize);
    auto* inTile = new QVBoxLayout(tile);
    inTile->setContentsMargins(0, 0, 0, 0);
    inTile->addWidget(new SvgIcon(type.icon, 22, colour, IconBlendMode::srcIn), 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The title may wrap to two lines before it is cut; the type and age below it keep the default
    // of one.
    texts->addWidget(notificationText(m_notification.title, p.primaryText, 18, 700, 2));
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    const QString age = formatRelativeTime(m_notification.createdAt);
    meta->addWidget(notificationText(type.label, colour, 12, 600));
    meta->addWidget(notificationText(age, p.secondaryText, 12, 400));
    meta->addStretch(1);
    texts->addLayout(meta);
    row->addLayout(texts, 1);
    // Built from the same strings as the two labels above. The age is computed once, so "5分钟前"
    // stays as it is while the dialog is open.
    m_headerLine = type.label + QLatin1Char(' ') + age;

    AppIconButton::Options closeLook;
    closeLook.iconColor = p.secondaryText;
    closeLook.hoverIconColor = p.accentBlue;
    closeLook.iconSize = 18;
    closeLook.tooltip = QStringLiteral("关闭");
    // The dialog keeps no pointer to a panel: it hands itself to closeModalPanel(), which does the
    // closing.
    auto* close = new AppIconButton(32, QStringLiteral("assets/icons/material/e16a.svg"), [this] { closeModalPanel(this); },
                                    closeLook);
    close->setObjectName(QStringLiteral("close"));
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* NotificationDetailDialog::buildBody()
{
    const NotificationPalette p = NotificationPalette::current();
    const QColor colour = typeColour(m_notification.type);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 16, 4, 20);
    column->setSpacing(10);
    // Adds a heading and records its title in one step, so sectionTitles() follows the order of
    // these calls. It captures locals by reference and must not outlive this function.
    const auto heading = [&](const QString& title) {
        m_sections << title;
        column->addWidget(notificationText(title, p.primaryText, 15, 600));
    };
    // The box is made without a parent; adding it to the column, the layout of `inner`, gives it
    // one.
    const auto tintedBox = [&]() {
        BoxDecoration box;
        box.fill = p.surfaceVariant;
        box.radius = 10;
        return new NotificationBox(box);
    };

    heading(QStringLiteral("通知内容"));
    auto* contentBox = tintedBox();
    auto* inContent = new QVBoxLayout(contentBox);
    inContent->setContentsMargins(14, 12, 14, 12);
    // Zero lines means no limit: the content wraps in full and the scroll frame copes with the
    // height.
    AppText* content = notificationText(m_notification.content, p.primaryText, 14, 400, 0);
    content->setObjectName(QStringLiteral("content"));
    inContent->addWidget(content);
    column->addWidget(contentBox);

    struct InfoRow {
        QString icon;
        QString label;
        QString value;
    };
    QList<InfoRow> info;
    // The three references are optional and each adds a row only when present. A notification with
    // a task and an assignment but no studio gets two rows, in that order.
    if (m_notification.task)
        info.append({QStringLiteral("assets/icons/material/e0a5.svg"), QStringLiteral("任务标题"), m_notification.task->title});
    if (m_notification.studio)
        info.append({QStringLiteral("assets/icons/material/e11b.svg"), QStringLiteral("工作室名称"), m_notification.studio->name});
    if (m_notification.assignment)
        info.append({QStringLiteral("assets/icons/material/e492.svg"), QStringLiteral("分配"),
                     QStringLiteral("分配ID: ") + m_notification.assignment->id});
    // With no reference at all the heading is skipped too, so no empty section appears and
    // sectionTitles() holds two entries instead of three.
    if (!info.isEmpty()) {
        column->addSpacing(8);
        heading(QStringLiteral("详细信息"));
        for (const InfoRow& r : info) {
            // The bare label is recorded; the ": " after it exists only in the label on screen.
            m_detailRows.append({r.label, r.value});
            BoxDecoration box;
            box.fill = withAlpha(colour, 0.05);
            box.borderColor = withAlpha(colour, 0.2);
            box.borderWidth = 1;
            box.radius = 10;
            auto* rowBox = new NotificationBox(box);
            auto* row = new QHBoxLayout(rowBox);
            row->setContentsMargins(12, 10, 12, 10);
            row->setSpacing(8);
            row->addWidget(new SvgIcon(r.icon, 18, colour, IconBlendMode::srcIn));
            row->addWidget(notificationText(r.label + QStringLiteral(": "), colour, 13, 600));
            // The value takes the width left beside the icon and label, and is cut with an
            // ellipsis beyond its single line.
            row->addWidget(notificationText(r.value, p.primaryText, 13, 400), 1);
            column->addWidget(rowBox);
        }
    }

    column->addSpacing(8);
    heading(QStringLiteral("更多信息"));
    auto* timesBox = tintedBox();
    auto* times = new QVBoxLayout(timesBox);
    times->setContentsMargins(14, 12, 14, 12);
    times->setSpacing(8);
    QList<QPair<QString, QDateTime>> timeRows = {{QStringLiteral("创建时间"), m_notification.createdAt},
                                                {QStringLiteral("更新时间"), m_notification.updatedAt}};
    // Creation and update times are listed unconditionally, the expiry only when set, so
    // timeRows() has two or three entries.
    if (m_notification.expiresAt)
        timeRows.append({QStringLiteral("过期时间"), *m_notification.expiresAt});
    for (const auto& [label, time] : timeRows) {
        const QString text = formatDateTime(time);
        m_timeRows.append({label, text});
        auto* row = new QHBoxLayout;
        auto* name = notificationText(label + QLatin1Char(':'), p.secondaryText, 13, 400);
        // One width of 80 px for each label makes the values start at the same x, whatever the
        // label's length.
        name->setFixedWidth(NotificationMetrics::kTimeLabelWidth);
        row->addWidget(name);
        row->addWidget(notificationText(text, p.primaryText, 13, 400), 1);
        times->addLayout(row);
    }
    column->addWidget(timesBox);
    // Takes up spare height, so that short content stays at the top and the boxes are not spread
    // apart.
    column->addStretch(1);

    m_body = new ScrollFrame(inner);
    // Given as a function, so the surface colour is looked up when the function is called, not
    // fixed while building.
    fillScrollFrameBackground(m_body, [] { return NotificationPalette::current().surface; });
    return m_body;
}

QSize NotificationDetailDialog::sizeHint() const
{
    return QSize(NotificationMetrics::kDetailWidth, NotificationMetrics::kDetailHeight);
}

void NotificationDetailDialog::paintEvent(QPaintEvent*)
{
    paintNotificationSurface(this, 16);
}

} // namespace ltt::studio

#include "moc_notification_detail_dialog.cpp"
