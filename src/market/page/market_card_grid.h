#pragma once

// The market's home view: a spinner while the categories load, the error with "重试" when they failed,
// otherwise the banner, the tiles of the listed cards (or the empty state) and the search bar,
// layered over a decorative background. It redraws from each state of the market's holder and
// hands a tapped card to the page.

#include "market/ai_market_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;


namespace ltt {
class AppButton;
class AppText;
class ScrollFrame;
} // namespace ltt

namespace ltt::market {

class AIMarketBloc;
class CardGridLayout;
class MarketBanner;
class MarketSearchBar;

class MarketCardGrid : public QWidget {
    Q_OBJECT
public:
    enum class Mode { loading, error, content };

    MarketCardGrid(AIMarketBloc* bloc, std::function<void(const AICard&)> onCardTap, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    MarketBanner* banner() const { return m_banner; }
    MarketSearchBar* searchBar() const { return m_searchBar; }
    CardGridLayout* grid() const { return m_grid; }
    QWidget* emptyState() const { return m_empty; }
    AppText* errorText() const { return m_error; }
    // Loads the categories again; shown with the error.
    AppButton* retryButton() const { return m_retry; }
    const std::vector<AICard>& tileCards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintBackground(QPainter& painter) const;
    void render(const AIMarketState& state);
    void placeLayers();

    QPointer<AIMarketBloc> m_bloc;
    std::function<void(const AICard&)> m_onCardTap;
    Mode m_mode = Mode::loading;
    std::vector<AICard> m_cards;
    bool m_tilesBuilt = false;

    QWidget* m_spinner;
    QWidget* m_errorBox;
    AppText* m_error;
    AppButton* m_retry;
    MarketBanner* m_banner;
    QWidget* m_tileArea;
    ScrollFrame* m_scroll;
    CardGridLayout* m_grid;
    QWidget* m_empty;
    QWidget* m_tileSpinner;
    MarketSearchBar* m_searchBar;
};

} // namespace ltt::market
