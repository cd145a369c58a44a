/*
 * Shows the studio list as one of three stacked pages: loading, error, or a scrolling page with
 * the empty state, the grid and the footer. The list cubit pushes each state into showState, which
 * picks the page and hands the studios to rebuildCards; that keeps the cards of unchanged studios
 * and gives the grid its new tile order. Retry and load-more taps go back to the same cubit, and
 * the view waits for a new state instead of changing itself. The column count comes separately,
 * from the window's width.
 */
#include "studio/studios/ui/list/studio_list_view.h"

#include "kit/scroll_frame.h"
#include "shell/navigation_history.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/generation/auto_generate_studio_entry_card.h"
#include "studio/studios/ui/generation/show_auto_generate_studio_result.h"
#include "studio/studios/ui/list/studio_card.h"
#include "studio/studios/ui/list/studio_list_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::studio {

namespace list {

// The tiles in rows of `columns`, 20 px apart both ways, each 1.3 times as wide as high. Only
// the loaded pages are shown (20 studios a page), so a plain grid stays small.
class StudioGrid : public QWidget {
public:
    // Room around the tiles for the hover shadow and the entrance's rise, which a card draws
    // outside itself and which the grid would otherwise cut off.
    static constexpr int kBleed = 16;

    using QWidget::QWidget;

    // Tiles become children of the grid, and show() is needed because a child added to an already
    // visible parent stays hidden. Tiles that drop out are not deleted here: rebuildCards deletes
    // them just before this call, so the list must be replaced before the next relayout reads it.
    void setTiles(std::vector<QWidget*> tiles)
    {
        m_tiles = std::move(tiles);
        for (QWidget* tile : m_tiles) {
            tile->setParent(this);
            tile->show();
        }
        relayout();
    }
    void setColumns(int columns)
    {
        if (columns == m_columns)
            return;
        // At least one column, since the row and width sums divide by it.
        m_columns = std::max(1, columns);
        relayout();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounds up, so a part-filled row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
        // At a width of 692 the inner width is 660, a tile is 158 high, and the total is 3 * 158 +
        // 2 * 20 + 32 = 546.
        const int rows = int((m_tiles.size() + std::size_t(m_columns) - 1) / std::size_t(m_columns));
        if (rows == 0)
            return 0;
        return rows * tileHeight(width - 2 * kBleed) + (rows - 1) * StudioListMetrics::kGap + 2 * kBleed;
    }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    double tileWidth(int width) const
    {
        // Stops at 0 when the gaps alone need more than the width, so no tile gets a negative
        // size.
        return std::max(0.0, double(width - (m_columns - 1) * StudioListMetrics::kGap) / m_columns);
    }
    int tileHeight(int width) const { return int(std::floor(tileWidth(width) / StudioListMetrics::kTileAspect)); }

    void relayout()
    {
        const int inner = width() - 2 * kBleed;
        const double w = tileWidth(inner);
        const int h = tileHeight(inner);
        for (std::size_t i = 0; i < m_tiles.size(); ++i) {
            const int row = int(i) / m_columns;
            const int column = int(i) % m_columns;
            // Both edges are rounded from the exact position, not the width, so errors do not add
            // up. With 660 in 3 columns a tile is 206.67 wide: the tiles span 0-207, 227-433 and
            // 453-660, the gaps stay 20 and the last tile ends on the edge.
            const int left = int(std::round(column * (w + StudioListMetrics::kGap)));
            const int right = int(std::round(column * (w + StudioListMetrics::kGap) + w));
            m_tiles[i]->setGeometry(kBleed + left, kBleed + row * (h + StudioListMetrics::kGap), right - left, h);
        }
        // The number of rows may have changed, so the surrounding layout has to ask for the height
        // again.
        updateGeometry();
    }

    std::vector<QWidget*> m_tiles;
    int m_columns = 1;
};

} // namespace list

StudioListView::StudioListView(AIStudioCubit& cubit, std::function<void()> onCreateStudio, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_onCreateStudio(std::move(onCreateStudio))
    , m_stack(new QStackedLayout(this))
    , m_loading(new list::StudioListLoadingView)
    , m_error(new list::StudioListErrorView([this] { (void)m_cubit.listCubit().refresh(); }))
    , m_scroll(new QScrollArea)
    , m_empty(new list::StudioEmptyState([this] { generate(); }, [this] {
        if (m_onCreateStudio)
            m_onCreateStudio();
    }))
    , m_grid(new list::StudioGrid)
    , m_footer(new list::StudioPagingFooter([this] { (void)m_cubit.listCubit().loadMore(); }))
    , m_generate(new AutoGenerateStudioEntryCard([this] { generate(); }))
{
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);

    applyListScrollBehaviour(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(content);
    // The grid brings its own 16 px rim, so the margins around it are reduced by that much: 24 -
    // 16 = 8 at the sides puts the tiles at 24 again. The footer has no such rim and gets the 16
    // back through its row.
    const int bleed = list::StudioGrid::kBleed;
    const int side = list::StudioListMetrics::kSidePadding - bleed;
    column->setContentsMargins(side, list::StudioListMetrics::kEdgeGap - bleed, side, list::StudioListMetrics::kEdgeGap);
    column->setSpacing(0);
    column->addWidget(m_empty);
    column->addWidget(m_grid);
    column->addSpacing(list::StudioListMetrics::kFooterGap - bleed);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(bleed, 0, bleed, 0);
    footerRow->addWidget(m_footer);
    column->addLayout(footerRow);
    column->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);

    // Comes after all widgets are in place, as showState touches them. The direct call draws the
    // state the list already has when the view is built.
    m_cubit.listCubit().subscribe(this, [this](const StudioListState& state) { showState(state); });
    showState(m_cubit.listCubit().state());
}

// Loading and error take over the whole view only while there are no studios; with studios on
// screen a reload or a failure leaves the grid standing. Loading is tested first, so it also wins
// over an error message that is still set.
void StudioListView::showState(const StudioListState& state)
{
    if (state.isLoading && state.items.empty()) {
        m_case = Case::loading;
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.errorMessage && state.items.empty()) {
        m_case = Case::error;
        m_error->setMessage(*state.errorMessage);
        m_stack->setCurrentWidget(m_error);
        return;
    }
    m_case = state.items.empty() ? Case::empty : Case::grid;
    m_empty->setVisible(m_case == Case::empty);
    m_grid->setVisible(m_case == Case::grid);
    m_footer->setVisible(m_case == Case::grid);
    rebuildCards(state.items);
    m_footer->showState(state);
    m_stack->setCurrentWidget(m_scroll);
}

void StudioListView::rebuildCards(const std::vector<Studio>& studios)
{
    // A refresh first empties the list and loads again: the cards wait hidden for the answer,
    // which mostly holds the same studios.
    if (studios.empty())
        return;
    // Same studios in the same order: nothing is touched, so states that differ only in paging
    // flags cost no layout.
    bool same = studios.size() == m_cards.size();
    for (std::size_t i = 0; same && i < studios.size(); ++i)
        same = m_cards[i]->studio() == studios[i];
    if (same)
        return;

    // A card whose studio is unchanged stays as it is (no second entrance); a changed studio gets
    // a new card, which stands at rest when its studio has entered before.
    std::vector<list::StudioCard*> previous = std::move(m_cards);
    m_cards.clear();
    std::vector<QWidget*> tiles {m_generate};
    for (const Studio& studio : studios) {
        list::StudioCard* card = nullptr;
        // A card that is taken over leaves a null in its slot. That way two equal studios cannot
        // claim the same card, and the delete loop below passes over it.
        for (auto& old : previous) {
            if (old && old->studio() == studio) {
                card = old;
                old = nullptr;
                break;
            }
        }
        if (!card) {
            // A copy, because the tap and entrance callbacks outlive the studio reference of this
            // loop.
            const QString id = studio.id;
            card = new list::StudioCard(studio, [this, id] { openStudio(id); });
            virtual_humans::CardEntryAnimationSettings entrance;
            entrance.durationMs = list::StudioCardMetrics::kEntranceMs;
            // An id counts as entered only once its animation has started, so a card replaced
            // before that still leaves the entrance to its successor.
            entrance.autoPlay = !m_entered.contains(id);
            auto* entry = new virtual_humans::CardEntryAnimation(
                card, [card](const virtual_humans::CardEntryValues& values) { card->setEntryValues(values); },
                entrance, m_entranceClock);
            connect(entry, &virtual_humans::CardEntryAnimation::started, this, [this, id] { m_entered.insert(id); });
        }
        m_cards.push_back(card);
        tiles.push_back(card);
    }
    // What is left belongs to studios that are gone or have changed; for slots taken over this
    // deletes null, which does nothing.
    for (list::StudioCard* old : previous)
        delete old;
    m_grid->setTiles(std::move(tiles));
}

// The count follows the width of the window, not of this view, which is why the window's resize
// events are watched.
void StudioListView::updateColumns()
{
    const QWidget* top = window();
    m_columns = studioGridColumns(top ? top->width() : width());
    m_grid->setColumns(m_columns);
}

// The window is looked up on each show, because the view may have been placed in another one
// since. The filter then moves from the old window to the new one, so only one is watched.
void StudioListView::showEvent(QShowEvent*)
{
    QWidget* top = window();
    if (top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        if (top && top != this)
            top->installEventFilter(this);
    }
    updateColumns();
}

bool StudioListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateColumns();
    // The resize is only observed; the window still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void StudioListView::openStudio(const QString& studioId)
{
    navigateWithHistory(this, QStringLiteral("/ai_studio_detail"), QVariantMap {{QStringLiteral("studioId"), studioId}});
}

// Shared by the empty state's card and the grid's first tile. The returned flow is not used here.
void StudioListView::generate()
{
    auto flow = showAutoGenerateStudioResult(this, m_cubit);
    Q_UNUSED(flow);
}

} // namespace ltt::studio

#include "moc_studio_list_view.cpp"
