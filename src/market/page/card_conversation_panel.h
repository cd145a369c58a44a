#pragma once

// The right-hand side of card mode: the conversation with one card (its stored history, the
// records of this visit, the request being generated and its live output) over a scrolling
// list, with the card's form at the foot. One panel serves one card; the page makes a fresh one
// for another card. The variant, chosen by the card's render mode, decides the stream handler
// and the live view: the long-text and completion variants type the output out, the workflow
// variant shows the card's processing line.

#include "market/ai_market_state.h"
#include "market/result_edit/long_text_output.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
class ScrollFrame;
class UserBloc;
} // namespace ltt

namespace ltt::studio {
class StreamingChunkSource;
class StreamingTextView;
class StreamingTimerSource;
} // namespace ltt::studio

namespace ltt::market {

class AIMarketBloc;
class AIResponseView;
class CardGenerationControl;
class CardInputArea;
class CardWelcomePanel;
class GenerationStreamHandler;

struct CardPanelInputs {
    AICard card;
    QPointer<AIMarketBloc> bloc;
    // The page's map: the user opened this card's stored history during this page visit.
    std::map<QString, bool> historyOpenedByCard;
    std::function<void(const QString& cardId, bool opened)> setHistoryOpened;
    QPointer<UserBloc> userBloc;
    ResultViewServices services;
    // The typing clock of the live view; the system's when none.
    std::shared_ptr<studio::StreamingTimerSource> timers;
};

class CardConversationPanel : public QWidget {
    Q_OBJECT
public:
    enum class GeneratingView { none, restoring, streaming, processing };

    CardConversationPanel(MarketRenderMode variant, CardPanelInputs inputs, QWidget* parent = nullptr);
    ~CardConversationPanel() override;

    MarketRenderMode variant() const { return m_variant; }
    const AICard& card() const { return m_inputs.card; }
    CardGenerationControl* control() const { return m_control; }
    bool historyShown() const { return m_historyShown; }
    bool showScrollButton() const { return m_showScrollButton; }
    GeneratingView generatingView() const { return m_generatingKind; }
    studio::StreamingTextView* streamingView() const;
    QScrollArea* list() const { return m_scroll; }
    CardInputArea* inputArea() const { return m_input; }
    AppIconButton* scrollButton() const { return m_scrollButton; }
    // The items of the list in order, for a look at what it shows.
    std::vector<QWidget*> items() const;
    CardWelcomePanel* welcomePanel() const { return m_welcome; }
    AppButton* loadMoreButton() const { return m_loadMore; }

    void openHistory();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void attachHandler(GenerationStreamHandler* handler);
    QWidget* recordItem(const QdwIMAiCardCallRecord& record, std::map<QString, AIResponseView*>& kept);
    QWidget* generatingItem(GeneratingView kind);
    void onConversationScroll();
    void place();
    void send(const AIMarketEvent& event);

    MarketRenderMode m_variant;
    CardPanelInputs m_inputs;
    CardGenerationControl* m_control;
    ScrollFrame* m_frame;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_items;
    CardInputArea* m_input = nullptr;
    AppIconButton* m_scrollButton;
    QGraphicsOpacityEffect* m_scrollButtonOpacity;
    QPropertyAnimation* m_scrollButtonFade;
    bool m_historyShown = false;
    bool m_showScrollButton = false;

    std::map<QString, AIResponseView*> m_records;
    // The other items by what they show: a state that leaves one as it was keeps it.
    std::map<QString, QWidget*> m_transient;
    CardWelcomePanel* m_welcome = nullptr;
    AppButton* m_loadMore = nullptr;

    // The live output of the current generation.
    std::shared_ptr<studio::StreamingChunkSource> m_source;
    std::vector<QMetaObject::Connection> m_handlerConnections;
    bool m_streamCompleted = false;
    GeneratingView m_generatingKind = GeneratingView::none;
    QWidget* m_generating = nullptr;
    QPointer<studio::StreamingTextView> m_streamView;
    bool m_rendering = false;
};

} // namespace ltt::market
