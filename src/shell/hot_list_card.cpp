/*
 * Builds the card for one source's hot list: a header with logo, title and type, the caller's item
 * widget in the middle, and a footer with the age of the data and a button to the full list. The
 * texts are child widgets coloured by applyTheme(), while the card paints its own background and
 * border. The logo is drawn by a free function that HotSourceLogo wraps as a widget, with pictures
 * cached per source key.
 */
#include "shell/hot_list_card.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/navigation_history.h"

#include <QFile>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt {

QString formatUpdatedAgo(qint64 updateTimeSeconds, const QDateTime& now)
{
    // Zero stands for an unknown time and gives an empty text.
    if (updateTimeSeconds == 0)
        return {};
    // A time ahead of the local clock counts as zero seconds ago. The divisions below cut down: 59
    // s is still "just now", 3599 s is 59 minutes, 86399 s is 23 hours and 90000 s is 1 day.
    const qint64 elapsed = qMax<qint64>(0, now.toSecsSinceEpoch() - updateTimeSeconds);
    const qint64 minutes = elapsed / 60;
    if (minutes == 0)
        return QStringLiteral("刚刚更新");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("分钟前更新");
    const qint64 hours = elapsed / 3600;
    if (hours > 23)
        return QString::number(elapsed / 86400) + QStringLiteral("天前更新");
    return QString::number(hours) + QStringLiteral("小时前更新");
}

void paintSourceLogo(QPainter& painter, const QRect& box, const QString& sourceKey, const QString& title)
{
    // Shared by all logos and never emptied. A source without a picture is stored as a null
    // pixmap, so the resource lookup happens once per key. QPixmap belongs to the GUI thread, so
    // call this only there.
    static QHash<QString, QPixmap> pictures;
    auto it = pictures.find(sourceKey);
    if (it == pictures.end()) {
        const QString resource = QLatin1Char(':') + HotListCard::logoPath(sourceKey);
        it = pictures.insert(sourceKey, QFile::exists(resource) ? QPixmap(resource) : QPixmap());
    }
    // The painter is the caller's; the clip, pen, font and hints set below are undone by
    // restore().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // A box 24 px wide gets corners of 6 px.
    const double radius = box.width() / 4.0;
    clip.addRoundedRect(QRectF(box), radius, radius);
    painter.setClipPath(clip);
    if (!it->isNull()) {
        // The picture is stretched to fill the box, so one that is not square loses its
        // proportions.
        painter.drawPixmap(box, *it);
    } else {
        // No picture ships for the source: its initial on a tinted disc.
        const QColor base = appColors().primary;
        painter.fillPath(clip, lerpColor(appColors().card, base, isDarkTheme() ? 0.28 : 0.14));
        painter.setPen(base);
        painter.setFont(uiFont(box.height() * 0.54, 700));
        // An empty title leaves just the tinted shape.
        painter.drawText(box, Qt::AlignCenter, title.left(1).toUpper());
    }
    painter.restore();
}

HotSourceLogo::HotSourceLogo(QString sourceKey, QString title, int size, QWidget* parent)
    : QWidget(parent), m_sourceKey(std::move(sourceKey)), m_title(std::move(title))
{
    setFixedSize(size, size);
}

void HotSourceLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSourceLogo(painter, rect(), m_sourceKey, m_title);
}


HotListCard::HotListCard(HotListCardData data, QWidget* items, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("HotListCard"));
    auto* column = new QVBoxLayout(this);
    const int pad = HotListCardMetrics::kPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_logo = new HotSourceLogo(m_data.sourceKey, m_data.title, HotListCardMetrics::kLogo, this);
    header->addWidget(m_logo, 0, Qt::AlignTop);
    AppText::Options title;
    title.fontSize = HotListCardMetrics::kTitleSize;
    title.fontWeight = 700;
    title.maxLines = 2;
    m_title = new AppText(m_data.title, title, this);
    header->addWidget(m_title, 1);
    AppText::Options type;
    type.fontSize = HotListCardMetrics::kTypeSize;
    type.maxLines = 2;
    type.textAlign = Qt::AlignRight | Qt::AlignVCenter;
    m_type = new AppText(m_data.typeText, type, this);
    header->addWidget(m_type, 0);
    column->addLayout(header);

    if (items) {
        // The card becomes the parent and deletes the items with itself. Without items the stretch
        // keeps the footer at the bottom.
        items->setParent(this);
        column->addWidget(items, 1);
    } else {
        column->addStretch(1);
    }

    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    AppText::Options updated;
    updated.fontSize = HotListCardMetrics::kFooterSize;
    // Worked out once here; the card has no timer, so the text ages only when refreshUpdatedText()
    // is called.
    m_updated = new AppText(formatUpdatedAgo(m_data.updateTime), updated, this);
    footer->addWidget(m_updated, 1);
    AppIconButton::Options more;
    more.iconSize = 16;
    more.tooltip = QStringLiteral("查看更多");
    m_more = new AppIconButton(HotListCardMetrics::kMoreButton, QStringLiteral("assets/icons/kit/chevron_right.svg"),
                               [this] { open(); }, more, this);
    footer->addWidget(m_more, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(footer);

    // Has to follow the creation of the three texts, which it colours.
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

QString HotListCard::logoPath(const QString& sourceKey)
{
    // The path has no resource prefix; paintSourceLogo() puts the colon in front.
    return QStringLiteral("assets/images/platform_logos/") + sourceKey + QStringLiteral(".png");
}

void HotListCard::refreshUpdatedText(const QDateTime& now)
{
    m_updated->setText(formatUpdatedAgo(m_data.updateTime, now));
}

QString HotListCard::updatedText() const
{
    return m_updated->text();
}

void HotListCard::open()
{
    // A callback given by the caller replaces the navigation, it does not run in addition to it.
    if (m_onOpen) {
        m_onOpen();
        return;
    }
    navigateWithHistory(this, QStringLiteral("/my/paginated_list"),
                        QVariantMap {{QStringLiteral("hotData"), m_data.hotList}});
}

void HotListCard::applyTheme()
{
    const AppColors& colors = appColors();
    m_title->setColor(colors.text);
    m_type->setColor(colors.secondaryText);
    m_updated->setColor(colors.hint);
    // The background and border colours are read in paintEvent(), so a repaint brings them up to
    // date.
    update();
}

void HotListCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px line is centred on its path, so the half-pixel inset keeps it on whole pixels and
    // inside the widget: a card 100 px wide is outlined from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(appColors().border, 1));
    painter.setBrush(appColors().card);
    painter.drawRoundedRect(box, HotListCardMetrics::kRadius, HotListCardMetrics::kRadius);
}

} // namespace ltt

#include "moc_hot_list_card.cpp"
