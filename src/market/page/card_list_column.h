#pragma once

// The left column of card mode: a back button to the market and the cards of the shown
// categories (the category filter applies, the search does not), the open card marked.

#include "market/ai_market_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ltt {
class AppIconButton;
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::market {

class AIMarketBloc;
class MarketListRow;

class CardListColumn : public QWidget {
    Q_OBJECT
public:
    CardListColumn(AIMarketBloc* bloc, std::function<void(const AICard&)> onSelect, std::function<void()> onBack,
                   QWidget* parent = nullptr);

    void setOpenCard(const std::optional<AICard>& card);
    AppIconButton* backButton() const { return m_back; }
    const std::vector<MarketListRow*>& rows() const { return m_rows; }
    const std::vector<AICard>& cards() const { return m_cards; }
    AppText* messageText() const { return m_message; }
    AppButton* retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render(const AIMarketState& state);
    void markOpenCard();

    QPointer<AIMarketBloc> m_bloc;
    std::function<void(const AICard&)> m_onSelect;
    std::optional<AICard> m_open;
    AppIconButton* m_back;
    QWidget* m_spinner;
    AppText* m_message;
    AppButton* m_retry;
    QWidget* m_scroll;
    QWidget* m_listArea;
    QVBoxLayout* m_list;
    std::vector<MarketListRow*> m_rows;
    std::vector<AICard> m_cards;
    bool m_built = false;
};

} // namespace ltt::market
