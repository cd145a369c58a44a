/*
 * Builds the column's widgets once and then updates them from the bloc's state. Each state passes
 * through render, which shows a spinner, an error message with a retry button, or the scrolling
 * list, and replaces the rows when the cards differ from those last built. Rows and cards are two
 * vectors in the same order, and the marking of the open card relies on that. A tap on a row goes
 * out through the selection callback; the mark moves when the owner calls setOpenCard.
 */
#include "market/page/card_list_column.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"
#include "market/ai_market_bloc.h"
#include "market/page/agent_icon.h"
#include "market/page/market_home_model.h"
#include "market/page/market_list_row.h"
#include "market/page/market_page_metrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

// A function rather than a stored colour: the scroll frame gets its address and paintEvent calls
// it, so both take the same fill from the current theme.
QColor cardListFill()
{
    return lerpColor(appColors().surface, appColors().card, 0.6);
}

} // namespace

CardListColumn::CardListColumn(AIMarketBloc* bloc, std::function<void(const AICard&)> onSelect,
                               std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("cardListColumn"));
    setFixedWidth(CardListMetrics::kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(CardListMetrics::kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(8);
    m_back = new AppIconButton(32, QStringLiteral("assets/icons/24x/arrow-left.svg"), std::move(onBack),
                               AppIconButton::Options {.iconSize = 20, .tooltip = QStringLiteral("返回智能体市场")}, header);
    m_back->setObjectName(QStringLiteral("cardListBack"));
    headerRow->addWidget(m_back);
    AppText::Options titleStyle;
    titleStyle.fontSize = 16;
    titleStyle.fontWeight = 600;
    headerRow->addWidget(new AppText(QStringLiteral("智能体列表"), titleStyle, header), 1);
    column->addWidget(header);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(24, 3, std::nullopt, body);
    bodyLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    AppText::Options messageStyle;
    messageStyle.textAlign = Qt::AlignCenter;
    messageStyle.maxLines = 4;
    m_message = new AppText(QString(), messageStyle, body);
    bodyLayout->addWidget(m_message, 0, Qt::AlignCenter);
    // A QPointer turns null when the bloc is destroyed, so a late tap on retry does nothing.
    const QPointer<AIMarketBloc> retryTarget(bloc);
    m_retry = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("重试"), [retryTarget] {
        if (retryTarget)
            retryTarget->add(ai_market_event::FetchCategories {});
    }, body);
    m_retry->setObjectName(QStringLiteral("cardListRetry"));
    bodyLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_listArea = new QWidget;
    m_list = new QVBoxLayout(m_listArea);
    m_list->setContentsMargins(4, 0, 0, 8);
    m_list->setSpacing(2);
    // The stretch must stay the last item: it takes the spare height and so keeps a short list at
    // the top.
    m_list->addStretch(1);
    auto* frame = new ScrollFrame(m_listArea, std::nullopt, body);
    fillScrollFrameBackground(frame, &cardListFill);
    m_scroll = frame;
    bodyLayout->addWidget(m_scroll, 1);
    column->addWidget(body, 1);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
    if (m_bloc) {
        m_bloc->subscribe(this, [this](const AIMarketState& state) { render(state); });
        render(m_bloc->state());
    }
}

void CardListColumn::setOpenCard(const std::optional<AICard>& card)
{
    // The card is kept even when no row has its id yet; a later render that brings the row marks
    // it.
    m_open = card;
    markOpenCard();
}

void CardListColumn::render(const AIMarketState& state)
{
    // Loading wins over an error: with both set, the spinner shows alone. The list appears when
    // neither is set, even if it has no rows.
    m_spinner->setVisible(state.isLoading);
    m_message->setVisible(!state.isLoading && state.errorMessage.has_value());
    m_message->setText(state.errorMessage.value_or(QString()));
    m_retry->setVisible(!state.isLoading && state.errorMessage.has_value());
    m_scroll->setVisible(!state.isLoading && !state.errorMessage);
    std::vector<AICard> cards = categoryCards(state);
    // An unchanged card list keeps its row widgets. m_built lets the first pass through even when
    // there are no cards.
    if (m_built && cards == m_cards)
        return;
    m_built = true;
    m_cards = std::move(cards);
    // Deletion waits for the event loop, so a row whose tap led here can finish its handler.
    for (MarketListRow* row : m_rows)
        row->deleteLater();
    m_rows.clear();
    for (const AICard& card : m_cards) {
        QWidget* icon = buildAgentIcon(card.icon, card.remoteIcon.value_or(QString()),
                                       QSize(CardListMetrics::kIcon, CardListMetrics::kIcon), CardListMetrics::kIcon / 2.0);
        // The lambda holds its own copy of the card, so it doesn't depend on m_cards, which the
        // next render may replace.
        auto* row = new MarketListRow(icon, card.title, card.description, [this, card] {
            if (m_onSelect)
                m_onSelect(card);
        }, m_listArea);
        // Inserts just before the stretch. With three rows in place the count is 4, so the new row
        // goes in at index 3.
        m_list->insertWidget(m_list->count() - 1, row);
        m_rows.push_back(row);
    }
    markOpenCard();
}

void CardListColumn::markOpenCard()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setMarked(m_open && m_cards[i].id == m_open->id);
}

void CardListColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppColors& colors = appColors();
    painter.fillRect(rect(), cardListFill());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colors.divider);
}

} // namespace ltt::market

#include "moc_card_list_column.cpp"
