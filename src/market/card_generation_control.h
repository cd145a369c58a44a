#pragma once

// Starts, stops and follows the generations of one card panel: the points check, the streamed
// request whose blocks go to the panel's stream handler, the stop request, and keeping the
// panel's conversation list at its end while output arrives. One per panel; it works through the
// market state holder, which holds the card's running flag and task id.
//
// The panel is watched, not owned: every step that sends events or shows something first checks
// that the panel still lives, and a panel that has gone ends the reading at the next block.

#include "core/api_client.h"
#include "market/generation_stream_handler.h"
#include "market/market_records.h"

#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <memory>

class QScrollBar;
class QPropertyAnimation;
class QWidget;

namespace ltt {
class UserBloc;
}

namespace ltt::market {

class AIMarketBloc;

class CardGenerationControl : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kGenerationPath = "/api/v1/llm/ai-create-workflow";
    static constexpr const char* kStopCompletionPath = "/api/v1/llm/ai-stop-completion";
    static constexpr const char* kStopWorkflowPath = "/api/v1/llm/ai-stop-workflow";
    static constexpr const char* kPowerPath = "/api/v1/llm/ai-check-power";
    static constexpr int kScrollAnimationMs = 300;

    // `scrollBar` is the vertical bar of the panel's conversation list; `userBloc` the points
    // holder that reloads the balance after a generation. Either may be missing.
    CardGenerationControl(AICard card, AIMarketBloc* bloc, QWidget* panel, QScrollBar* scrollBar = nullptr,
                          UserBloc* userBloc = nullptr, QObject* parent = nullptr);
    ~CardGenerationControl() override;

    const AICard& card() const { return m_card; }
    bool isMounted() const { return !m_panel.isNull(); }
    // The panel's current handler; a new one replaces it at every submit (handlerChanged).
    GenerationStreamHandler* streamHandler() const { return m_handler.get(); }
    // The request text of the running generation, shown as its prompt; empty when none runs.
    const QString& pendingRequestText() const { return m_pendingRequestText; }

    // Checks the points, replaces the handler, sends the streamed request and feeds its blocks
    // to the handler; completes when the generation has ended.
    QCoro::Task<> submitCardForm(Json inputs);
    QCoro::Task<> stopCardGeneration();
    // Whether a generation may start: false without points (after the dialog) or without a user.
    [[nodiscard]] QCoro::Task<bool> checkAiPower();

    void scrollToBottom(bool immediate = false);
    // A redraw and a jump to the end at once and after 100 ms, an animated scroll after 300, 600
    // and 1000 ms: the list grows while the new content lays out.
    void scheduleScrollToBottom();

    // The non-empty input values as text, in the map's order: one as it is, several joined with
    // "，" and trimmed.
    [[nodiscard]] static QString requestTextOf(const Json& inputs);

Q_SIGNALS:
    // The panel redraws from pendingRequestText() and the state.
    void redrawRequested();
    void handlerChanged(ltt::market::GenerationStreamHandler* handler);

private:
    void replaceHandler();
    void send(const auto& event);
    void refreshPoints();

    AICard m_card;
    QPointer<AIMarketBloc> m_bloc;
    QPointer<QWidget> m_panel;
    QPointer<QScrollBar> m_scrollBar;
    QPointer<UserBloc> m_userBloc;
    std::unique_ptr<GenerationStreamHandler> m_handler;
    QString m_pendingRequestText;
    // The reading of the latest submit; a newer submit cancels it, so an older stream never
    // feeds the newer handler.
    StreamHandle m_reading;
    quint64 m_submitSerial = 0;
    QPointer<QPropertyAnimation> m_scrollAnimation;
};

// The modal dialog of a used-up balance: "积分不足~", "抱歉~你需要补充积分了~" and "确定".
void showNoPointsDialog(const QWidget* context);

} // namespace ltt::market
