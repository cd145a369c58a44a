#pragma once

// The page of "/my": the overview of all sources in a pull-to-refresh area. The overview shows
// the carousel, the favourites beside it and one card per source below; it rebuilds only when
// the lists, the favourites or the load flags of all sources change.

#include "creation/hot_lists/hot_records.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QStackedWidget;
class QTimer;

namespace ltt {
class HotListCard;
class LazyRows;
class Spinner;
} // namespace ltt

namespace ltt::hotlists {

class FavouritesPanel;
class HotCarousel;
class IndexBloc;
struct IndexState;

struct OverviewMetrics {
    static constexpr double kMinColumn = 250;
    static constexpr double kMaxColumn = 300;
    static constexpr int kGridGap = 16;
    static constexpr double kCellAspect = 0.8;
    static constexpr int kRefreshMs = 60'000;
    static constexpr int kPullIndicatorTop = 40;
    static constexpr int kPullDistance = 80;
};

struct GridColumns {
    double columnWidth;
    int columns;
};
// W / 3 kept within 250 to 300 px, and as many columns of it as fit (at least one).
GridColumns gridColumns(double width);

class HotListsOverview : public QWidget {
    Q_OBJECT
public:
    explicit HotListsOverview(std::shared_ptr<IndexBloc> bloc, QWidget* parent = nullptr);

    // "progress", "error" or "content".
    QString shownState() const;
    HotCarousel* carousel() const { return m_carousel; }
    FavouritesPanel* favourites() const { return m_favourites; }
    LazyRows* grid() const { return m_grid; }
    std::vector<HotListCard*> cards() const;
    int rebuildCount() const { return m_rebuilds; }
    QTimer* refreshTimer() const { return m_refresh; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(const IndexState& state);
    void rebuild();
    void refreshAgeTexts();
    void buildContent();
    void layoutGrid();
    void applySizes();

    std::shared_ptr<IndexBloc> m_bloc;
    // The last accepted state's parts.
    HotDataPtr m_hotData;
    std::vector<HotCollectionPtr> m_collections;
    bool m_isLoading = false;
    bool m_hasError = false;
    bool m_loadingCollections = false;
    bool m_failedCollections = false;
    bool m_moreCollections = true;
    bool m_accepted = false;
    int m_rebuilds = 0;
    HotDataPtr m_builtFor;
    int m_gridColumns = 0;

    QStackedWidget* m_stack;
    QWidget* m_progress;
    QWidget* m_error;
    QWidget* m_content = nullptr;
    QWidget* m_favouritesBox = nullptr;
    HotCarousel* m_carousel = nullptr;
    FavouritesPanel* m_favourites = nullptr;
    LazyRows* m_grid = nullptr;
    QPointer<QWidget> m_gridViewport;
    QTimer* m_refresh;
};

class HotListsHomePage : public QWidget {
    Q_OBJECT
public:
    explicit HotListsHomePage(std::shared_ptr<IndexBloc> bloc, QWidget* parent = nullptr);

    HotListsOverview* overview() const { return m_overview; }
    QWidget* pullHandle() const { return m_handle; }
    bool showsPullIndicator() const;
    // Reloads every source; "数据更新完成" once the reload succeeded.
    void pullToRefresh();

protected:
    void wheelEvent(QWheelEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::shared_ptr<IndexBloc> m_bloc;
    HotListsOverview* m_overview;
    QWidget* m_handle;
    Spinner* m_indicator;
    int m_wheelPull = 0;
    qint64 m_lastWheelMs = 0;
    std::optional<int> m_dragStart;
};

} // namespace ltt::hotlists
