/*
 * Draws the "/my" page from the store's state and turns pulls into reloads. A state enters through
 * HotListsOverview::take, which keeps its parts and calls rebuild; rebuild picks progress, error
 * or content, and builds the content anew only when the hot data differs from what was last built.
 * The grid makes its source cards lazily, and its column count follows the viewport's width
 * through an event filter. HotListsHomePage wraps the overview and adds the pull by strip and by
 * wheel, both ending in pullToRefresh.
 */
#include "creation/hot_lists/hot_lists_overview.h"

#include "creation/hot_lists/favourites_panel.h"
#include "creation/hot_lists/hot_carousel.h"
#include "creation/hot_lists/hot_page_parts.h"
#include "creation/hot_lists/index_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/lazy_rows.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/hot_list_card.h"
#include "shell/navigation_history.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace ltt::hotlists {

namespace {

using OvM = OverviewMetrics;

void openSourcePage(const QWidget* from, const HotListPtr& list)
{
    navigateWithHistory(from, QStringLiteral("/my/paginated_list"), QVariantMap {{QStringLiteral("hotData"), QVariant::fromValue(list)}});
}

// One ranked item of a source card: the rank on its disc and the title, which opens the source.
class SourceCardRow : public QWidget {
public:
    SourceCardRow(const HotItemPtr& item, int rank, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(8);
        // The badge stands at the height of the title's middle, as the row's other parts do.
        row->addWidget(new RankBadge(rank, 24, this), 0, Qt::AlignVCenter);
        AppText::Options options;
        options.fontSize = 14;
        options.maxLines = 2;
        options.overflow = TextOverflow::ellipsis;
        m_title = new AppText(item->title, options, this);
        setClickCursor(m_title);
        m_title->installEventFilter(this);
        row->addWidget(m_title, 1);
        const auto applyTheme = [this] { m_title->setColor(appColors().text); };
        applyTheme();
        onThemeChanged(this, applyTheme);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_title && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_onTap)
            m_onTap();
        return QWidget::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
    AppText* m_title;
};

constexpr int kSourceRowHeight = 52;

HotListCard* makeSourceCard(const HotListPtr& list, QWidget* parent)
{
    auto* items = new LazyRows;
    items->setObjectName(QStringLiteral("sourceCardItems"));
    // The tap closure is kept by rows inside this very list, so it holds a guarded pointer and
    // does nothing once the list is gone. The HotListPtr is copied along, so the data stays alive
    // for rows made later.
    QPointer<LazyRows> itemsGuard = items;
    const auto open = [itemsGuard, list] {
        if (itemsGuard)
            openSourcePage(itemsGuard, list);
    };
    items->setRows(int(list->items.size()), [](int, int) { return kSourceRowHeight; },
                   [list, open](int index, QWidget* rowParent) {
                       return new SourceCardRow(list->items[std::size_t(index)], index + 1, open, rowParent);
                   });
    HotListCardData data {list->name, list->title, list->type, list->batchValue, QVariant::fromValue(list)};
    auto* card = new HotListCard(std::move(data), items, {}, parent);
    return card;
}

} // namespace

GridColumns gridColumns(double width)
{
    // At width 1000 a third is 333, cut to 300, and 3 columns fit. At 600 a third is 200, raised
    // to 250, and 2 fit. At 200 not even one fits, and the lower bound below applies.
    const double column = std::clamp(width / 3.0, OvM::kMinColumn, OvM::kMaxColumn);
    // A grid narrower than one column of the least width still shows one column.
    return {column, std::max(1, int(std::floor(width / column)))};
}

HotListsOverview::HotListsOverview(std::shared_ptr<IndexBloc> bloc, QWidget* parent) : QWidget(parent), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("HotListsOverview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_progress = makeCenteredProgress(m_stack);
    m_error = makeCenteredMessage(QStringLiteral("数据加载失败，请刷新页面重试"), m_stack);
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_error);
    layout->addWidget(m_stack);

    // The age texts of the cards follow the clock; nothing else changes with it.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(OvM::kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, [this] { refreshAgeTexts(); });
    m_refresh->start();

    if (m_bloc) {
        // The current state is taken by hand, so the page need not wait for the next change.
        // Without a store, rebuild finds no data and shows progress.
        m_bloc->subscribe(this, [this](const IndexState& state) { take(state); });
        take(m_bloc->state());
    } else {
        rebuild();
    }
}

void HotListsOverview::take(const IndexState& state)
{
    // States that change only the favourites' flags or the paged lists are not taken.
    if (m_accepted && state.hotData == m_hotData && state.collections == m_collections && state.isLoading == m_isLoading
        && state.hasError == m_hasError)
        return;
    // The first state passes the test above even when it equals the members' defaults, so it leads
    // to a rebuild in any case.
    m_accepted = true;
    m_hotData = state.hotData;
    m_collections = state.collections;
    m_isLoading = state.isLoading;
    m_hasError = state.hasError;
    m_loadingCollections = state.isLoadingCollections;
    m_failedCollections = state.hasErrorCollections;
    m_moreCollections = state.hasMoreCollections;
    rebuild();
}

QString HotListsOverview::shownState() const
{
    if (m_content && m_stack->currentWidget() == m_content)
        return QStringLiteral("content");
    if (m_stack->currentWidget() == m_error)
        return QStringLiteral("error");
    return QStringLiteral("progress");
}

// The order sets the priority: loading hides an error, and an error hides older content. Built
// content stays in the stack behind the other panes, so if the same data is still current it is
// only shown again.
void HotListsOverview::rebuild()
{
    ++m_rebuilds;
    if (m_isLoading) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    if (m_hasError) {
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (!m_hotData) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    // A change of the favourites alone leaves the carousel and the grid in place; only the panel
    // is refilled.
    if (m_builtFor != m_hotData)
        buildContent();
    m_favourites->setFavourites(m_collections, m_loadingCollections, m_failedCollections, m_moreCollections);
    refreshAgeTexts();
    m_stack->setCurrentWidget(m_content);
}

void HotListsOverview::refreshAgeTexts()
{
    // One clock reading serves all cards, so their ages agree. Only cards the grid has made so far
    // are reached.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (HotListCard* card : cards())
        card->refreshUpdatedText(now);
}

void HotListsOverview::buildContent()
{
    // Deleting the old content takes the carousel, the favourites panel and the grid with it. The
    // member pointers to them are stale until assigned again below, so nothing in between may use
    // them.
    if (m_content) {
        m_stack->removeWidget(m_content);
        delete m_content;
    }
    m_builtFor = m_hotData;
    m_content = new QWidget(m_stack);
    m_content->setObjectName(QStringLiteral("overviewContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* carouselBox = new QVBoxLayout;
    carouselBox->setContentsMargins(16, 16, 16, 16);
    m_carousel = new HotCarousel(carouselSlides(*m_hotData), m_content);
    carouselBox->addWidget(m_carousel);
    top->addLayout(carouselBox, 1);
    auto* favouritesMargin = new QVBoxLayout;
    favouritesMargin->setContentsMargins(16, 16, 16, 16);
    m_favouritesBox = new QWidget(m_content);
    m_favouritesBox->setObjectName(QStringLiteral("favouritesBox"));
    auto* boxLayout = new QVBoxLayout(m_favouritesBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    // The panel's callbacks hold a guarded pointer instead of this, and do nothing when the
    // overview or its store is gone.
    QPointer<HotListsOverview> self = this;
    m_favourites = new FavouritesPanel(
        {[self] {
             if (self && self->m_bloc)
                 self->m_bloc->add(index_event::LoadCollections {true});
         },
         [self](const QString& id) {
             if (self && self->m_bloc)
                 self->m_bloc->add(index_event::DeleteCollection {id});
         }},
        m_favouritesBox);
    boxLayout->addWidget(m_favourites);
    m_favouritesBox->setAttribute(Qt::WA_StyledBackground);
    favouritesMargin->addWidget(m_favouritesBox);
    top->addLayout(favouritesMargin, 0);
    column->addLayout(top);

    auto* gridMargin = new QVBoxLayout;
    gridMargin->setContentsMargins(16, 8, 16, 8);
    m_grid = new LazyRows(m_content);
    m_grid->setObjectName(QStringLiteral("sourceGrid"));
    m_grid->setSpacing(OvM::kGridGap);
    m_gridViewport = m_grid->viewport();
    m_gridViewport->installEventFilter(this);
    gridMargin->addWidget(m_grid);
    column->addLayout(gridMargin, 1);
    m_stack->addWidget(m_content);
    // gridColumns gives at least 1, so 0 matches no result and layoutGrid fills the new grid
    // instead of returning early.
    m_gridColumns = 0;
    applySizes();
    layoutGrid();

    const auto applyTheme = [this] {
        if (m_favouritesBox)
            m_favouritesBox->setStyleSheet(QStringLiteral("#favouritesBox { background: %1; border-radius: 16px; }")
                                               .arg(appColors().card.name(QColor::HexArgb)));
    };
    applyTheme();
    onThemeChanged(m_content, applyTheme);
}

std::vector<HotListCard*> HotListsOverview::cards() const
{
    std::vector<HotListCard*> out;
    if (!m_grid)
        return out;
    // Rows not made yet contribute nothing. A card is a direct child of its row widget, so the
    // search need not descend into the cards' own items.
    for (const auto& [index, row] : m_grid->madeRows()) {
        for (HotListCard* card : row->findChildren<HotListCard*>(Qt::FindDirectChildrenOnly))
            out.push_back(card);
    }
    return out;
}

void HotListsOverview::layoutGrid()
{
    if (!m_grid || !m_hotData)
        return;
    const int width = m_grid->viewport()->width();
    const GridColumns grid = gridColumns(width);
    // A resize that keeps the column count needs no new rows, as the height function works from
    // the width it is given. A grid without rows does not stop here.
    if (grid.columns == m_gridColumns && m_grid->rowCount() > 0)
        return;
    m_gridColumns = grid.columns;
    const std::vector<HotListPtr> lists = m_hotData->lists();
    const int columns = grid.columns;
    // Rounds up: 10 lists in 3 columns give (10 + 2) / 3 = 4 rows, the last with one card.
    const int rows = (int(lists.size()) + columns - 1) / columns;
    m_grid->setRows(rows,
                    [columns](int, int w) {
                        // Cells share the width left after the gaps and may exceed the 300 of
                        // gridColumns: at 1000 with 3 columns a cell is (1000 - 32) / 3 = 322.7
                        // wide, so the row is 258 high.
                        const double cell = (w - OvM::kGridGap * (columns - 1)) / double(columns);
                        return int(std::round(cell * OvM::kCellAspect));
                    },
                    [lists, columns](int row, QWidget* parent) {
                        auto* line = new QWidget(parent);
                        auto* cells = new QHBoxLayout(line);
                        cells->setContentsMargins(0, 0, 0, 0);
                        cells->setSpacing(OvM::kGridGap);
                        for (int c = 0; c < columns; ++c) {
                            // With 10 lists in 3 columns, row 3 asks for 9, 10 and 11. The last
                            // two are past the end and become stretches, which keep the lone card
                            // from filling the row.
                            const std::size_t at = std::size_t(row * columns + c);
                            if (at < lists.size())
                                cells->addWidget(makeSourceCard(lists[at], line), 1);
                            else
                                cells->addStretch(1);
                        }
                        return line;
                    },
                    true);
}

// Sizes follow the window, not this widget. A window of 1000 by 900 gives a height of 270, raised
// to 300, and a favourites box 330 wide; a window 1200 wide would give 396, cut to 380. Carousel
// and box share one height, so they line up. Before the first content there is nothing to size.
void HotListsOverview::applySizes()
{
    if (!m_carousel)
        return;
    const QSize window = this->window()->size();
    const int height = std::max(int(0.3 * window.height()), 300);
    m_carousel->setFixedHeight(height);
    m_favouritesBox->setFixedSize(std::min(int(0.33 * window.width()), 380), height);
}

void HotListsOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

bool HotListsOverview::eventFilter(QObject* watched, QEvent* event)
{
    // The columns follow the grid's own width, which settles after the page's.
    // The viewport is compared as it was kept: a rebuild deletes the grid, whose viewport still
    // sends events while the grid around it is half gone and no scroll area any more.
    if (m_grid && watched == m_gridViewport && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

HotListsHomePage::HotListsHomePage(std::shared_ptr<IndexBloc> bloc, QWidget* parent) : QWidget(parent), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("HotListsHomePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_overview = new HotListsOverview(m_bloc, this);
    layout->addWidget(m_overview);
    // The strip along the top edge where a drag down pulls to refresh; the overview keeps 16 px
    // free there.
    m_handle = new QWidget(this);
    m_handle->setObjectName(QStringLiteral("pullHandle"));
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->installEventFilter(this);
    m_indicator = new Spinner(28, 2.5, std::nullopt, this);
    m_indicator->hide();
}

bool HotListsHomePage::showsPullIndicator() const
{
    return !m_indicator->isHidden();
}

void HotListsHomePage::pullToRefresh()
{
    // The indicator ends at once; the overview's own progress shows the reload.
    m_indicator->hide();
    m_wheelPull = 0;
    // Ends a drag still held when the wheel starts the reload, so its release cannot start a
    // second one.
    m_dragStart.reset();
    if (!m_bloc)
        return;
    // The page and the store are parameters, not captures, because parameters are copied into the
    // coroutine's frame while captures would go with the lambda. That keeps the store alive across
    // the wait. The page may be closed meanwhile, so its pointer is tested before the toast. A
    // QCoro task starts at once and runs on after the returned object is dropped.
    const auto reload = [](QPointer<HotListsHomePage> self, std::shared_ptr<IndexBloc> bloc) -> QCoro::Task<> {
        const bool reloaded = co_await bloc->initAndWait();
        if (self && reloaded)
            showSuccessToast(self, QStringLiteral("数据更新完成"));
    };
    (void)reload(QPointer<HotListsHomePage>(this), m_bloc);
}

void HotListsHomePage::wheelEvent(QWheelEvent* event)
{
    // A wheel turned up that nothing inside could scroll is an overscroll at the top.
    if (event->angleDelta().y() <= 0) {
        m_wheelPull = 0;
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Notches add up only while at most 600 ms apart. A usual notch is 120, so two in quick
    // succession reach 240 and reload, while a slower second one starts again at 120.
    if (now - m_lastWheelMs > 600)
        m_wheelPull = 0;
    m_lastWheelMs = now;
    m_wheelPull += event->angleDelta().y();
    m_indicator->show();
    m_indicator->raise();
    if (m_wheelPull >= 2 * 120)
        pullToRefresh();
    event->accept();
}

bool HotListsHomePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // After the press Qt keeps sending moves to the strip until the release, so the pull can
        // run far below its 16 px.
        m_dragStart = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
        return true;
    case QEvent::MouseMove:
        if (m_dragStart) {
            const int pulled = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - *m_dragStart;
            m_indicator->setVisible(pulled > 8);
            m_indicator->raise();
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_dragStart) {
            const int pulled = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - *m_dragStart;
            m_dragStart.reset();
            // The distance at release counts, not the farthest point reached: 80 px reloads, 79
            // only hides the indicator.
            if (pulled >= OvM::kPullDistance)
                pullToRefresh();
            else
                m_indicator->hide();
        }
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void HotListsHomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Strip and indicator are outside the layout, so they are placed by hand. The strip is raised
    // above the overview to get the mouse first.
    m_handle->setGeometry(0, 0, width(), 16);
    m_handle->raise();
    m_indicator->move((width() - m_indicator->width()) / 2, OvM::kPullIndicatorTop);
}

} // namespace ltt::hotlists

#include "moc_hot_lists_overview.cpp"
