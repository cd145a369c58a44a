#pragma once

// The stream handler of a card panel: turns the blocks of a generation stream into events of the
// market state holder and into output events for the panel's live view. One kind per render
// mode; a panel makes a fresh one at every submit and closes the old one.
//
// A block is one of "Err:" (a message for the user), "data:" (one workflow event object) and
// "CallRecord:" (the call record of the finished generation); anything else is ignored.

#include "editor/ai/workflow_events.h"
#include "market/market_records.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

class QWidget;

namespace ltt::market {

class AIMarketBloc;

// A completion answers MessageEvents, the other modes TextChunkEvents.
using MarketOutputEvent = std::variant<editor::ai::MessageEvent, editor::ai::TextChunkEvent>;

// The text piece an output event carries.
[[nodiscard]] QString outputText(const MarketOutputEvent& event);

class GenerationStreamHandler : public QObject {
    Q_OBJECT
public:
    // `toastContext` is the panel: the error toasts show in its window.
    GenerationStreamHandler(QString cardId, AIMarketBloc* bloc, QWidget* toastContext, QObject* parent = nullptr);
    ~GenerationStreamHandler() override;

    const QString& cardId() const { return m_cardId; }

    // Dispatches one trimmed block; nothing when the panel is no longer shown.
    void handleStreamLine(const QString& line, bool mounted);

    // Every output event added so far, in order: a view attaching late starts from here and then
    // follows eventAdded.
    const std::vector<MarketOutputEvent>& events() const { return m_events; }
    // Appends and announces the event unless the handler is closed.
    void addEvent(const MarketOutputEvent& event);

    // A closed handler still handles blocks and sends state events; it drops output events.
    void close();
    bool isClosed() const { return m_closed; }

    // Whether an "Err:" block was shown to the user.
    bool hasShownError() const { return m_shownError; }

Q_SIGNALS:
    void eventAdded(const ltt::market::MarketOutputEvent& event);
    void streamClosed();

protected:
    // One "data:" object by its event name. Throws for an object that fails the whole block.
    virtual void handleEvent(const QString& eventName, const Json& data, bool mounted) = 0;
    void handleCallRecord(const Json& json, bool mounted);

    void sendTaskId(const QString& taskId);
    void endGeneration();
    // "workflow_finished": a run that reports its failure ends as an "Err:" block does, with the
    // error shown; any other ends the generation.
    void finishWorkflow(const Json& data);

    // The workflow event of the wanted kind, or none (with a console line) when the object is
    // another kind or does not decode.
    template <typename Event>
    std::optional<Event> parseStreamEvent(const Json& data);
    // The completion and long-text kinds: `outputName` carries an output with its task id, sent
    // when it differs from the last one; `endName` ends the generation.
    template <typename Event>
    void handleTrackedOutput(const QString& eventName, const Json& data, QStringView outputName, QStringView endName);

private:
    void failGeneration(const QString& message);
    void onStreamError(const QString& line);
    void onStreamData(const QString& line);
    void onCallRecordLine(const QString& line);

    QString m_cardId;
    QPointer<AIMarketBloc> m_bloc;
    QPointer<QWidget> m_toastContext;
    std::vector<MarketOutputEvent> m_events;
    bool m_closed = false;
    bool m_shownError = false;
    QString m_lastTaskId;
};

// "message" events; a task id is sent when it changes, "message_end" ends the generation.
class CompletionStreamHandler : public GenerationStreamHandler {
    Q_OBJECT
public:
    using GenerationStreamHandler::GenerationStreamHandler;

protected:
    void handleEvent(const QString& eventName, const Json& data, bool mounted) override;
};

// "text_chunk" events; a task id is sent when it changes, "workflow_finished" ends the generation
// (as a failure when it reports one).
class LongTextStreamHandler : public GenerationStreamHandler {
    Q_OBJECT
public:
    using GenerationStreamHandler::GenerationStreamHandler;

protected:
    void handleEvent(const QString& eventName, const Json& data, bool mounted) override;
};

// "text_chunk" events; every "workflow_started" sends its task id, "workflow_finished" ends it (as
// a failure when it reports one).
class WorkflowStreamHandler : public GenerationStreamHandler {
    Q_OBJECT
public:
    using GenerationStreamHandler::GenerationStreamHandler;

protected:
    void handleEvent(const QString& eventName, const Json& data, bool mounted) override;
};

// The handler kind of the card's render mode.
[[nodiscard]] std::unique_ptr<GenerationStreamHandler> makeStreamHandler(const AICard& card, AIMarketBloc* bloc,
                                                                         QWidget* toastContext);

} // namespace ltt::market
