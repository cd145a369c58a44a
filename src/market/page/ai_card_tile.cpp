/*
 * Draws a card as a tile that rises under the pointer, and lays such tiles out in a grid whose
 * column count follows its width. A tile keeps its content in a child widget slightly shorter than
 * itself; the hover animation drives m_rise, from which both the child's position and the painted
 * panel follow. The grid works out its cells twice, once to tell the parent layout the height it
 * needs and once to place the tiles, so both calculations have to stay the same.
 */
#include "market/page/ai_card_tile.h"

#include "kit/app_text.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/page/agent_icon.h"
#include "market/page/market_home_model.h"
#include "market/page/market_page_metrics.h"
#include "market/page/market_painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::market {

namespace {

constexpr const char* kGenerateIcon = "assets/icons/24x/ai_generate_text.svg";
constexpr const char* kLikeIcon = "assets/icons/24x/good_ouline_24px.svg";
constexpr const char* kPointsIcon = "assets/icons/24x/ai_icon.svg";

// The leading stretch pushes whatever is added later to the right edge. The layout has no parent
// yet, so the caller must add it to another layout, which then owns it.
QHBoxLayout* tileStatLine()
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addStretch(1);
    return line;
}

// The label's colour is read from the theme once, here. An untinted icon is drawn without the
// blend, as the points icon is.
void addTileStat(QHBoxLayout* line, QWidget* parent, const char* icon, const QString& text, bool tinted = true)
{
    line->addWidget(new SvgIcon(QString::fromLatin1(icon), 14, std::nullopt,
                                tinted ? IconBlendMode::srcIn : IconBlendMode::none, parent));
    AppText::Options style;
    style.fontSize = 12;
    style.color = appColors().secondaryText;
    auto* label = new AppText(text, style, parent);
    line->addWidget(label);
}

} // namespace

AICardTile::AICardTile(AICard card, std::function<void(const AICard&)> onTap, QWidget* parent)
    : PressableWidget(parent), m_card(std::move(card)), m_onTap(std::move(onTap)), m_hover(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("aiCardTile"));
    setCursor(Qt::PointingHandCursor);
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(18, 18, 18, 14);
    column->setSpacing(8);
    m_icon = buildAgentIcon(m_card.icon, m_card.remoteIcon.value_or(QString()),
                            QSize(CardTileMetrics::kIcon, CardTileMetrics::kIcon), CardTileMetrics::kIconRadius, m_body);
    column->addWidget(m_icon, 0, Qt::AlignLeft);
    AppText::Options titleStyle;
    titleStyle.fontSize = 16;
    titleStyle.fontWeight = 700;
    titleStyle.overflow = TextOverflow::ellipsis;
    column->addWidget(new AppText(m_card.title, titleStyle, m_body));
    AppText::Options descriptionStyle;
    descriptionStyle.fontSize = 14;
    descriptionStyle.maxLines = 4;
    descriptionStyle.overflow = TextOverflow::ellipsis;
    descriptionStyle.color = appColors().secondaryText;
    descriptionStyle.textAlign = Qt::AlignLeft | Qt::AlignTop;
    // The description takes the free space, so a long one keeps its four lines.
    auto* description = new AppText(m_card.description, descriptionStyle, m_body);
    // With an ignored vertical policy the text's own size hint no longer counts and the stretch
    // factor alone sets its height, so a long description cannot push the counts and the cost out
    // of the tile.
    description->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    column->addWidget(description, 1);
    QHBoxLayout* counts = tileStatLine();
    addTileStat(counts, m_body, kGenerateIcon, QString::number(m_card.generateCount));
    counts->addSpacing(8);
    addTileStat(counts, m_body, kLikeIcon, QString::number(m_card.likeCount));
    column->addLayout(counts);
    QHBoxLayout* cost = tileStatLine();
    addTileStat(cost, m_body, kPointsIcon, cardCostText(m_card), false);
    column->addLayout(cost);

    m_hover->setDuration(CardTileMetrics::kHoverMs);
    // Moving the body is not enough: the panel behind it is painted by the tile itself from the
    // body's geometry, so the tile must be repainted at each step.
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_rise = value.toDouble();
        placeBody();
        update();
    });
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

QString AICardTile::costText() const
{
    return cardCostText(m_card);
}

void AICardTile::onTap()
{
    if (m_onTap)
        m_onTap(m_card);
}

// Starts from the present m_rise, not from an end point. A pointer that leaves at 0.4 makes the
// tile sink from 0.4 to 0 without a jump.
void AICardTile::hoverChanged()
{
    m_hover->stop();
    m_hover->setStartValue(m_rise);
    m_hover->setEndValue(isHovered() ? 1.0 : 0.0);
    m_hover->start();
}

void AICardTile::resizeEvent(QResizeEvent*)
{
    placeBody();
}

void AICardTile::placeBody()
{
    // The body's height stays the same and only its top moves, from kHoverRise at rest to 0 when
    // risen. If kHoverRise were 4, an m_rise of 0.5 would give a lift of 2 and a top of 2. The
    // tile's own geometry is untouched, so the grid is not laid out again.
    const int lift = int(std::lround(m_rise * CardTileMetrics::kHoverRise));
    m_body->setGeometry(0, CardTileMetrics::kHoverRise - lift, width(), height() - CardTileMetrics::kHoverRise);
}

void AICardTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppColors& colors = appColors();
    // The risen tile casts a soft shadow.
    paintMarketPanel(painter, QRectF(m_body->geometry()).adjusted(1, 1, -1, -1),
                     {CardTileMetrics::kRadius, withAlpha(colors.card, 0.92),
                      withAlpha(colors.border, isHovered() ? 1.0 : 0.7), m_rise > 0 ? 4 : 0, 0.03 * m_rise});
}

CardGridLayout::CardGridLayout(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cardGridLayout"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes ownership by making each tile a child. The tiles passed in must not be in the grid
// already, since those are scheduled for deletion first. place() is called directly because an
// unchanged size brings no resize event.
void CardGridLayout::setTiles(std::vector<AICardTile*> tiles)
{
    for (AICardTile* tile : m_tiles)
        tile->deleteLater();
    m_tiles = std::move(tiles);
    for (AICardTile* tile : m_tiles) {
        tile->setParent(this);
        tile->show();
    }
    place();
    updateGeometry();
}

int CardGridLayout::columnCount() const
{
    return cardGridColumns(width());
}

int CardGridLayout::heightForWidth(int width) const
{
    if (m_tiles.empty())
        return 2 * CardTileMetrics::kVerticalMargin;
    const int columns = cardGridColumns(width);
    // Rounds up to whole rows: 7 tiles in 3 columns give (7 + 2) / 3 = 3.
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    // The gaps lie only between columns, so three columns lose two of them. At the ratio of 1.1, a
    // cell 264 wide is 240 high.
    const double cell = double(width - 2 * CardTileMetrics::kSideMargin - (columns - 1) * CardTileMetrics::kGap) / columns;
    const double cellHeight = cell / CardTileMetrics::kAspectRatio;
    return int(std::ceil(2 * CardTileMetrics::kVerticalMargin + rows * cellHeight + (rows - 1) * CardTileMetrics::kGap));
}

QSize CardGridLayout::sizeHint() const
{
    // Before the first layout the width may be tiny; one cell's width is the least that gives a
    // useful height.
    const int w = std::max(width(), CardTileMetrics::kCellWidth);
    return {w, heightForWidth(w)};
}

void CardGridLayout::resizeEvent(QResizeEvent*)
{
    place();
}

void CardGridLayout::place()
{
    const int columns = columnCount();
    const double cell = double(width() - 2 * CardTileMetrics::kSideMargin - (columns - 1) * CardTileMetrics::kGap) / columns;
    const double cellHeight = cell / CardTileMetrics::kAspectRatio;
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        // Fills row by row: with 3 columns, index 5 lands in column 2 of row 1.
        const int column = int(i) % columns;
        const int row = int(i) / columns;
        const double x = CardTileMetrics::kSideMargin + column * (cell + CardTileMetrics::kGap);
        const double y = CardTileMetrics::kVerticalMargin + row * (cellHeight + CardTileMetrics::kGap);
        // Rounding comes last, on exact positions, so the fractions do not add up across the
        // columns.
        m_tiles[i]->setGeometry(QRectF(x, y, cell, cellHeight).toRect());
    }
}

} // namespace ltt::market

#include "moc_ai_card_tile.cpp"
