#pragma once

// The page of "/ai_market". It owns the market's holder for its lifetime (provided to every view
// inside it) and shows either the home view, while no card is open, or the card list beside the
// open card's conversation panel. Leaving a card whose generation still runs asks first (unless
// the user switched that off) and hands the run to the holder's background polling.

#include "market/ai_market_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QStackedLayout;

namespace ltt {
class KeyValueStorage;
}

namespace ltt::studio {
class StreamingTimerSource;
}

namespace ltt::market {

class AIMarketBloc;
class CardConversationPanel;
class CardListColumn;
class MarketCardGrid;
class SwitchCardConfirmDialog;

struct AIMarketPageOptions {
    // A holder of the page's own; a new AIMarketBloc when none.
    std::function<std::shared_ptr<AIMarketBloc>()> makeBloc;
    // The application's settings store when none.
    std::shared_ptr<KeyValueStorage> storage;
    std::shared_ptr<studio::StreamingTimerSource> timers;
};

class AIMarketPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kSkipConfirmationKey = "disable_switch_agent_confirmation";

    explicit AIMarketPage(AIMarketPageOptions options = {}, QWidget* parent = nullptr);
    ~AIMarketPage() override;

    // The card last opened on any market page while the program runs; cleared on the grid.
    static std::optional<AICard>& lastSelectedCard();

    AIMarketBloc* bloc() const { return m_bloc.get(); }
    const std::optional<AICard>& selectedCard() const { return m_selected; }
    quint64 panelKey() const { return m_panelKey; }
    const std::map<QString, bool>& historyOpenedByCard() const { return m_historyOpenedByCard; }
    MarketCardGrid* grid() const { return m_grid; }
    CardListColumn* cardList() const { return m_list; }
    CardConversationPanel* panel() const;
    SwitchCardConfirmDialog* confirmDialog() const;

    void switchToCard(const std::optional<AICard>& card);
    void leaveCard(const AICard& open, const std::optional<AICard>& next);
    void openCard(const AICard& card);
    void closeCard();
    void setHistoryOpened(const QString& cardId, bool opened);

protected:
    void showEvent(QShowEvent*) override;

private:
    void confirmCardSwitch(const AICard& open, const std::optional<AICard>& next, bool dontAskAgain);
    void showMode();
    KeyValueStorage& storage();

    AIMarketPageOptions m_options;
    std::shared_ptr<AIMarketBloc> m_bloc;
    std::optional<AICard> m_selected;
    quint64 m_panelKey = 0;
    quint64 m_shownPanelKey = 0;
    std::map<QString, bool> m_historyOpenedByCard;
    bool m_started = false;

    QStackedLayout* m_modes;
    MarketCardGrid* m_grid;
    QWidget* m_cardMode;
    CardListColumn* m_list;
    QPointer<CardConversationPanel> m_panel;
    QPointer<SwitchCardConfirmDialog> m_dialog;
};

// Hands the page in as the route's page.
void installMarketPage();

} // namespace ltt::market
