/*
 * Switches between the card grid and an open card with its conversation panel. A choice made in
 * either view goes through switchToCard(), which acts at once when the open card is idle and
 * otherwise may ask before leaveCard() hands the run over. openCard() and closeCard() change the
 * selection, and showMode() then brings the widgets into line with it. Two keys decide whether the
 * panel is rebuilt: m_panelKey names the panel wanted, m_shownPanelKey the one that stands.
 */
#include "market/page/ai_market_page.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "core/user_bloc.h"
#include "kit/modal_panel.h"
#include "market/ai_market_bloc.h"
#include "market/page/card_conversation_panel.h"
#include "market/page/card_list_column.h"
#include "market/page/market_card_grid.h"
#include "market/page/switch_card_confirm_dialog.h"
#include "shell/provided_holders.h"
#include "shell/route_table.h"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace ltt::market {

namespace {

using namespace ai_market_event;

QString renderModeText(const AICard& card)
{
    return card.renderMode.value_or(QString());
}

} // namespace

// One value shared by every page instance and held in memory only, which lets a newly made page
// start with the card that was open before.
std::optional<AICard>& AIMarketPage::lastSelectedCard()
{
    static std::optional<AICard> card;
    return card;
}

AIMarketPage::AIMarketPage(AIMarketPageOptions options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("aiMarketPage"));
    m_bloc = m_options.makeBloc ? m_options.makeBloc() : std::make_shared<AIMarketBloc>();
    HolderProvider::on(this)->provide<AIMarketBloc>(m_bloc);

    m_modes = new QStackedLayout(this);
    m_grid = new MarketCardGrid(m_bloc.get(), [this](const AICard& card) { switchToCard(card); }, this);
    m_modes->addWidget(m_grid);
    m_cardMode = new QWidget(this);
    auto* row = new QHBoxLayout(m_cardMode);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new CardListColumn(m_bloc.get(), [this](const AICard& card) { switchToCard(card); },
                                [this] { switchToCard(std::nullopt); }, m_cardMode);
    row->addWidget(m_list);
    m_modes->addWidget(m_cardMode);

    if (lastSelectedCard()) {
        // Key 1 differs from the initial m_shownPanelKey of 0. The panel itself is not built until
        // the first show event.
        m_selected = lastSelectedCard();
        m_panelKey = 1;
    }
    m_modes->setCurrentWidget(m_selected ? m_cardMode : static_cast<QWidget*>(m_grid));
}

// The panel is deleted by hand because members such as m_bloc are destroyed before QWidget deletes
// its children, and the panel uses the bloc through a raw pointer. Deleting a null pointer does
// nothing.
AIMarketPage::~AIMarketPage()
{
    if (m_dialog)
        closeModalPanel(m_dialog.data());
    // The panel and the views go before the holder they read.
    delete m_panel.data();
    if (m_bloc)
        m_bloc->close();
}

CardConversationPanel* AIMarketPage::panel() const
{
    return m_panel.data();
}

SwitchCardConfirmDialog* AIMarketPage::confirmDialog() const
{
    return m_dialog.data();
}

// Resolved on first use and then kept in the options, so later calls reach the same store.
KeyValueStorage& AIMarketPage::storage()
{
    if (!m_options.storage) {
        auto& registry = ServiceRegistry::instance();
        m_options.storage = registry.isRegistered<KeyValueStorage>() ? registry.get<KeyValueStorage>()
                                                                     : std::make_shared<KeyValueStorage>();
    }
    return *m_options.storage;
}

void AIMarketPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The panel looks up the window's holders (the points balance), which exist once the page
    // stands in the window.
    if (!std::exchange(m_started, true))
        showMode();
}

// An empty card means a return to the grid. Without an open card there is nothing to leave, so the
// request is met at once or ignored.
void AIMarketPage::switchToCard(const std::optional<AICard>& card)
{
    if (!m_selected) {
        if (card)
            openCard(*card);
        return;
    }
    // A copy, because openCard() and closeCard() overwrite m_selected while the dialog's callback
    // still needs the card the question was about.
    const AICard open = *m_selected;
    const bool generating = entryOf(m_bloc->state().isConversationLoading, open.id);
    if (!generating) {
        if (card)
            openCard(*card);
        else
            closeCard();
        return;
    }
    // The open card chosen again: its panel stays and goes on reading its own run, so there is
    // nothing to leave and nothing to hand to the polling.
    if (card && card->id == open.id)
        return;
    // Only the stored text "true" skips the question. A failed read counts as no choice, so the
    // user is asked.
    const Result<QString> skip = storage().get(QString::fromLatin1(kSkipConfirmationKey));
    if (skip.ok() && skip.value() == QStringLiteral("true")) {
        leaveCard(open, card);
        return;
    }
    // While the question stands, a further request is dropped and the dialog keeps its first
    // target.
    if (m_dialog)
        return;
    const QPointer<AIMarketPage> self(this);
    m_dialog = showSwitchCardConfirmDialog(this, [self, open, card](bool dontAskAgain) {
        if (self)
            self->confirmCardSwitch(open, card, dontAskAgain);
    });
    // A tap outside, "取消" and "继续" all close it; the next leave asks again.
    if (ModalPanel* modal = ModalPanel::containing(m_dialog))
        connect(modal, &ModalPanel::closed, this, [self] {
            if (self)
                self->m_dialog = nullptr;
        });
}

void AIMarketPage::confirmCardSwitch(const AICard& open, const std::optional<AICard>& next, bool dontAskAgain)
{
    // Stored before the check on the open card, so the choice holds even when the switch itself
    // has become pointless. A failed write is logged and does not stop the switch.
    if (dontAskAgain) {
        const Status stored = storage().set(QString::fromLatin1(kSkipConfirmationKey), QStringLiteral("true"));
        if (!stored.ok())
            logWarn(QStringLiteral("[AIMarket] the choice not to ask again was not stored: ") + stored.error().message);
    }
    // The user may have opened another card meanwhile; the question was about this one.
    if (!m_selected || m_selected->id != open.id)
        return;
    leaveCard(open, next);
}

// Asks nothing itself; callers settle the question first. The run is dealt with before the
// selection changes.
void AIMarketPage::leaveCard(const AICard& open, const std::optional<AICard>& next)
{
    const QString taskId = entryOf(m_bloc->state().conversationTaskIds, open.id);
    if (!taskId.isEmpty()) {
        m_bloc->add(AddPendingTask {open.id, taskId});
    } else {
        // Without a task id there is nothing to poll and nothing the card could stop later: a
        // card left marked as running would never end.
        m_bloc->add(SetConversationLoading {open.id, false});
    }
    if (next)
        openCard(*next);
    else
        closeCard();
}

void AIMarketPage::openCard(const AICard& card)
{
    // The same card keeps its key and thus its panel. After closeCard() the selection is empty, so
    // opening card A (key 1), closing it and opening it again gives key 2 and a fresh panel.
    if (!m_selected || m_selected->id != card.id)
        ++m_panelKey;
    m_selected = card;
    lastSelectedCard() = card;
    showMode();
}

void AIMarketPage::closeCard()
{
    m_selected.reset();
    lastSelectedCard().reset();
    showMode();
}

// The panel got a copy of this map when it was made, so a change here reaches the next panel.
void AIMarketPage::setHistoryOpened(const QString& cardId, bool opened)
{
    m_historyOpenedByCard[cardId] = opened;
}

void AIMarketPage::showMode()
{
    m_list->setOpenCard(m_selected);
    if (!m_selected) {
        m_modes->setCurrentWidget(m_grid);
        return;
    }
    m_modes->setCurrentWidget(m_cardMode);
    // Before the first show only the visible mode is set; showEvent() calls again once m_started
    // is true.
    if (!m_started)
        return;
    if (m_panel && m_shownPanelKey == m_panelKey)
        return;
    // The old panel goes before the new one is made, so two panels never listen to the bloc side
    // by side.
    delete m_panel.data();
    marketConsole(QStringLiteral("card.renderMode: ") + m_selected->title + QStringLiteral(" - ") +
                  renderModeText(*m_selected));
    CardPanelInputs inputs;
    inputs.card = *m_selected;
    inputs.bloc = m_bloc.get();
    inputs.historyOpenedByCard = m_historyOpenedByCard;
    const QPointer<AIMarketPage> self(this);
    inputs.setHistoryOpened = [self](const QString& cardId, bool opened) {
        if (self)
            self->setHistoryOpened(cardId, opened);
    };
    if (const std::shared_ptr<UserBloc> user = findHolderInWindow<UserBloc>(this))
        inputs.userBloc = user.get();
    inputs.services.user = inputs.userBloc;
    inputs.timers = m_options.timers;
    m_panel = new CardConversationPanel(renderModeOf(*m_selected), std::move(inputs), m_cardMode);
    m_shownPanelKey = m_panelKey;
    static_cast<QHBoxLayout*>(m_cardMode->layout())->addWidget(m_panel, 1);
    m_panel->show();
}

// Registers a factory, so each call for the route makes a new page with a bloc of its own.
void installMarketPage()
{
    routePages().market = [] { return new AIMarketPage(); };
}

} // namespace ltt::market

#include "moc_ai_market_page.cpp"
