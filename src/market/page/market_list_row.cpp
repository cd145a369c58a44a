/*
 * Lays out an optional icon beside a title and an optional description, and paints a background
 * that depends on the mark and the hover state. A tap goes through onTap() to the callback given
 * at construction, which may be empty.
 */
#include "market/page/market_list_row.h"

#include "kit/app_text.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::market {

MarketListRow::MarketListRow(QWidget* icon, const QString& title, const QString& description,
                             std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    if (icon) {
        // The row becomes the icon's parent and deletes it together with itself.
        icon->setParent(this);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    AppText::Options titleStyle;
    titleStyle.fontSize = 14;
    titleStyle.overflow = TextOverflow::ellipsis;
    m_title = new AppText(title, titleStyle, this);
    column->addWidget(m_title);
    // Without a description m_description stays null, so users of descriptionText() have to check
    // it.
    if (!description.isEmpty()) {
        AppText::Options descriptionStyle;
        descriptionStyle.fontSize = 12;
        descriptionStyle.overflow = TextOverflow::ellipsis;
        descriptionStyle.color = appColors().secondaryText;
        m_description = new AppText(description, descriptionStyle, this);
        column->addWidget(m_description);
    }
    row->addLayout(column, 1);
}

void MarketListRow::setMarked(bool marked)
{
    m_marked = marked;
    m_title->setFontWeight(marked ? 700 : 400);
    update();
}

void MarketListRow::onTap()
{
    if (m_onTap)
        m_onTap();
}

void MarketListRow::paintEvent(QPaintEvent*)
{
    // A row that is neither marked nor hovered paints nothing, and the list's background shows.
    if (!m_marked && !isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
    // The mark wins over the hover: a marked row keeps its grey fill under the pointer.
    painter.fillPath(shape, m_marked ? withAlpha(appColors().secondaryText, 0.16) : appColors().hover);
}

} // namespace ltt::market

#include "moc_market_list_row.cpp"
