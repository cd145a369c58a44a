/*
 * Builds the layers of the home view once and then lets each state of the holder decide which of
 * them show. render() picks the mode, fills the banner, the search bar and the tiles, and calls
 * placeLayers(), which sets the positions by hand because no layout manages the layers. Events go
 * the other way: the retry button and the search bar add them to the holder, whose states come
 * back through render(). paintBackground() works in the grid's own coordinates, and eventFilter()
 * repeats it under the scrolled tiles.
 */
#include "market/page/market_card_grid.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/ai_market_bloc.h"
#include "market/page/ai_card_tile.h"
#include "market/page/market_banner.h"
#include "market/page/market_home_model.h"
#include "market/page/market_page_metrics.h"
#include "market/page/market_search_bar.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

constexpr const char* kEmptyPicture = "assets/images/empty_states/empty-states-2.svg";

QWidget* marketEmptyState(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("marketEmptyState"));
    auto* column = new QVBoxLayout(box);
    // One part of the free space above and two below put the block a little above the middle.
    column->addStretch(1);
    column->addWidget(new SvgIcon(QString::fromLatin1(kEmptyPicture), MarketHomeMetrics::kEmptyPicture, std::nullopt,
                                  IconBlendMode::none, box),
                      0, Qt::AlignHCenter);
    AppText::Options style;
    style.fontSize = 16;
    style.textAlign = Qt::AlignCenter;
    style.color = appColors().secondaryText;
    column->addWidget(new AppText(QStringLiteral("没有找到 AI 应用"), style, box), 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

QWidget* centredSpinner(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->addWidget(new Spinner(28, 3, std::nullopt, box), 0, Qt::AlignCenter);
    return box;
}

} // namespace

MarketCardGrid::MarketCardGrid(AIMarketBloc* bloc, std::function<void(const AICard&)> onCardTap, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_onCardTap(std::move(onCardTap))
{
    setObjectName(QStringLiteral("marketCardGrid"));
    m_spinner = centredSpinner(this);
    AppText::Options errorStyle;
    errorStyle.textAlign = Qt::AlignCenter;
    errorStyle.maxLines = 4;
    errorStyle.fontSize = 15;
    m_errorBox = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->addStretch(1);
    m_error = new AppText(QString(), errorStyle, m_errorBox);
    m_error->setObjectName(QStringLiteral("marketError"));
    errorColumn->addWidget(m_error);
    errorColumn->addSpacing(16);
    // Weak, because a click may come when the holder is gone; it then does nothing.
    const QPointer<AIMarketBloc> retryTarget(bloc);
    m_retry = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("重试"), [retryTarget] {
        if (retryTarget)
            retryTarget->add(ai_market_event::FetchCategories {});
    }, m_errorBox);
    m_retry->setObjectName(QStringLiteral("marketRetry"));
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);

    m_tileArea = new QWidget(this);
    // Shows one child at a time: the tiles, the empty state or a spinner. render() casts the
    // layout back without a check, so it has to stay a QStackedLayout.
    auto* stack = new QStackedLayout(m_tileArea);
    m_grid = new CardGridLayout;
    m_scroll = new ScrollFrame(m_grid, std::nullopt, m_tileArea);
    // The see-through list paints the view's own background under the tiles, so it reads the
    // same on screen and in a grab.
    m_scroll->scrollArea()->viewport()->installEventFilter(this);
    if (QWidget* holder = static_cast<QScrollArea*>(m_scroll->scrollArea())->widget())
        holder->installEventFilter(this);
    stack->addWidget(m_scroll);
    m_empty = marketEmptyState(m_tileArea);
    stack->addWidget(m_empty);
    m_tileSpinner = centredSpinner(m_tileArea);
    stack->addWidget(m_tileSpinner);

    m_banner = new MarketBanner(0, this);
    const QPointer<AIMarketBloc> guard(bloc);
    m_searchBar = new MarketSearchBar({}, [guard](const AIMarketEvent& event) {
        if (guard)
            guard->add(event);
    }, this);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
    // Comes last because render() uses the layers made above. The subscription brings the later
    // states, and the direct render() shows the one that stands already.
    if (m_bloc) {
        m_bloc->subscribe(this, [this](const AIMarketState& state) { render(state); });
        render(m_bloc->state());
    }
}

void MarketCardGrid::render(const AIMarketState& state)
{
    const Mode previous = m_mode;
    // Loading wins over an error, so the spinner shows even if an old message still stands in the
    // state.
    m_mode = state.isLoading ? Mode::loading : state.errorMessage ? Mode::error : Mode::content;
    m_spinner->setVisible(m_mode == Mode::loading);
    m_errorBox->setVisible(m_mode == Mode::error);
    m_error->setText(state.errorMessage.value_or(QString()));
    const bool content = m_mode == Mode::content;
    m_banner->setVisible(content);
    m_tileArea->setVisible(content);
    m_searchBar->setVisible(content);
    // The tiles and m_cards stay as they are, so content that comes back with the same cards needs
    // no rebuild.
    if (!content)
        return;
    // Only on entering content, so a state that merely changes the cards does not type the slogan
    // again. m_mode starts as loading, so the first content state replays too.
    if (previous != Mode::content)
        m_banner->replay();
    m_searchBar->setCategories(state.originCategories);
    std::vector<AICard> cards = marketTileCards(state);
    // The count has to be read before `cards` is moved into m_cards below.
    m_banner->setTileCount(int(cards.size()));
    auto* stack = static_cast<QStackedLayout*>(m_tileArea->layout());
    // No cards means the empty state, even without categories. Cards without categories can only
    // be search hits, since categoryCards() would have nothing to collect; the spinner stands in
    // for them.
    if (cards.empty())
        stack->setCurrentWidget(m_empty);
    else if (state.categories.empty())
        stack->setCurrentWidget(m_tileSpinner);
    else
        stack->setCurrentWidget(m_scroll);
    // Comparing the cards avoids new tiles for states that change something else. The flag covers
    // the first content state: an empty list would equal the empty m_cards, and setTiles() would
    // not run.
    if (!m_tilesBuilt || cards != m_cards) {
        m_tilesBuilt = true;
        m_cards = std::move(cards);
        std::vector<AICardTile*> tiles;
        for (const AICard& card : m_cards)
            tiles.push_back(new AICardTile(card, [this](const AICard& tapped) {
                if (m_onCardTap)
                    m_onCardTap(tapped);
            }));
        m_grid->setTiles(std::move(tiles));
    }
    placeLayers();
}

void MarketCardGrid::resizeEvent(QResizeEvent*)
{
    placeLayers();
}

// Sets each layer by coordinates: the banner covers 8 to 158 px, the search bar 166 to 226, and
// the tiles start at 240. The minimum of 0 matters in a small view: at a height of 200 the tile
// area would otherwise get -40.
void MarketCardGrid::placeLayers()
{
    const QRect all = rect();
    m_spinner->setGeometry(all);
    m_errorBox->setGeometry(all.adjusted(48, 0, -48, 0));
    m_banner->setGeometry(16, 8, std::max(0, width() - 32), m_banner->height());
    m_tileArea->setGeometry(0, MarketHomeMetrics::kTileAreaTop, width(),
                            std::max(0, height() - MarketHomeMetrics::kTileAreaTop));
    m_searchBar->setGeometry(0, MarketHomeMetrics::kSearchBarTop, width(), MarketHomeMetrics::kSearchBarHeight);
    m_searchBar->raise();
}

// Fills the grid's whole area whatever widget the painter is on, so a caller that paints on
// another widget has to translate first.
void MarketCardGrid::paintBackground(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    const bool dark = isDarkTheme();
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, lerpColor(colors.surface, colors.primary, dark ? 0.10 : 0.06));
    fill.setColorAt(1, colors.surface);
    painter.fillRect(rect(), fill);
    // Three large, soft spots of colour: decoration only.
    const struct {
        double x, y, r;
        QColor color;
    } spots[] = {{0.12, 0.10, 0.30, colors.primary},
                 {0.85, 0.18, 0.26, colors.tint(RovezTint::tint5)},
                 {0.55, 0.80, 0.34, colors.tint(RovezTint::tint3)}};
    // Centre and radius are shares of the size: at 1000 x 800 the first spot lies at (120, 80)
    // with a radius of 300. Each glow reaches alpha 0 at its rim, so no edge shows.
    for (const auto& spot : spots) {
        const QPointF centre(spot.x * width(), spot.y * height());
        const double radius = spot.r * std::max(width(), height());
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0, withAlpha(spot.color, dark ? 0.14 : 0.10));
        glow.setColorAt(1, withAlpha(spot.color, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    }
}

void MarketCardGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackground(painter);
}

bool MarketCardGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto* target = static_cast<QWidget*>(watched);
        QPainter painter(target);
        // Puts the grid's origin where it lies as seen from the target. If the list starts at 240
        // and is scrolled by 100 px, its holder lies at 140, so the painter moves up by 140 and
        // the background stands still while the tiles pass over it.
        painter.translate(-QPointF(target->mapTo(this, QPoint(0, 0))));
        paintBackground(painter);
    }
    // The base returns false, so the widget still paints itself, on top of the background. The
    // painter above has ended with its block by then, as a widget takes only one active painter.
    return QWidget::eventFilter(watched, event);
}

} // namespace ltt::market

#include "moc_market_card_grid.cpp"
