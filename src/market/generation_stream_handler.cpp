/*
 * Splits a generation stream by block prefix and turns each block into state events for the bloc,
 * output events for a live view, or an error toast. A data block becomes a JSON object and goes to
 * the virtual handleEvent, where the subclasses decide which event names carry output, a task id
 * or the end. They share the helpers of the base class for decoding, recording output and ending.
 * The bloc and the toast widget are held by QPointer and not owned, so bloc events are skipped
 * once the bloc is gone.
 */
#include "market/generation_stream_handler.h"

#include "kit/toasts.h"
#include "market/ai_market_bloc.h"

#include <QWidget>

namespace ltt::market {

namespace {

using namespace ai_market_event;
using editor::ai::MessageEvent;
using editor::ai::TextChunkEvent;
using editor::ai::WorkflowStartedEvent;

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// The variant has two alternatives, so whatever is not a MessageEvent is a TextChunkEvent. With a
// third alternative std::get would throw here.
QString outputText(const MarketOutputEvent& event)
{
    if (const auto* message = std::get_if<MessageEvent>(&event))
        return message->answer;
    return std::get<TextChunkEvent>(event).text;
}

GenerationStreamHandler::GenerationStreamHandler(QString cardId, AIMarketBloc* bloc, QWidget* toastContext,
                                                 QObject* parent)
    : QObject(parent), m_cardId(std::move(cardId)), m_bloc(bloc), m_toastContext(toastContext)
{
}

GenerationStreamHandler::~GenerationStreamHandler() = default;

void GenerationStreamHandler::handleStreamLine(const QString& raw, bool mounted)
{
    if (!mounted)
        return;
    // Trimming comes first, so white space before a prefix does not hide it.
    const QString line = raw.trimmed();
    if (line.startsWith(u"Err:"))
        onStreamError(line);
    else if (line.startsWith(u"data:"))
        onStreamData(line);
    else if (line.startsWith(u"CallRecord:"))
        onCallRecordLine(line);
}

void GenerationStreamHandler::onStreamError(const QString& line)
{
    // 4 is the length of "Err:", so "Err: no quota" shows "no quota".
    failGeneration(line.mid(4).trimmed());
}

// Clears the loading state but, unlike endGeneration, does not mark the conversation completed. A
// workflow that reports its own failure ends here too, so hasShownError() covers both cases.
void GenerationStreamHandler::failGeneration(const QString& message)
{
    if (m_bloc)
        m_bloc->add(SetConversationLoading {m_cardId, false});
    m_shownError = true;
    showErrorToast(m_toastContext.data(), message);
}

void GenerationStreamHandler::finishWorkflow(const Json& data)
{
    // Stays empty when the object does not decode, is of another kind or reports no failure; all
    // three then end the generation normally.
    std::optional<QString> failure;
    try {
        const editor::ai::WorkflowEvent event = editor::ai::parseWorkflowEvent(data);
        if (const auto* finished = std::get_if<editor::ai::WorkflowFinishedEvent>(&event))
            failure = editor::ai::workflowFailure(finished->data);
    } catch (const std::exception& error) {
        // The end needs none of its fields: an unreadable one still ends the generation.
        marketConsole(QStringLiteral("解析事件失败: ") + errorText(error));
    }
    if (failure)
        failGeneration(*failure);
    else
        endGeneration();
}

void GenerationStreamHandler::onStreamData(const QString& line)
{
    try {
        const std::optional<Json> data = parseJson(line.mid(5).trimmed());
        if (!data || !data->is_object())
            throw MarketDecodeError("the event is not a JSON object");
        // A null name is passed on as an empty one. No subclass matches that, so the block is
        // ignored, while a number or a list as the name throws.
        const Json& name = jsonMember(*data, "event");
        if (!name.is_null() && !name.is_string())
            throw MarketDecodeError("\"event\" is not a text");
        handleEvent(name.is_string() ? toQString(name.get<std::string>()) : QString(), *data, true);
    } catch (const std::exception& error) {
        marketConsole(QStringLiteral("解析流数据失败: ") + errorText(error));
        // Reached for bad JSON and for whatever std::exception handleEvent lets through. Ending
        // here keeps the conversation from staying in its loading state.
        endGeneration();
    }
}

void GenerationStreamHandler::onCallRecordLine(const QString& line)
{
    // 11 is the length of "CallRecord:". Unlike a bad data block, a record that cannot be read is
    // only logged and leaves the loading state alone.
    const std::optional<Json> json = parseJson(line.mid(11).trimmed());
    if (!json) {
        marketConsole(QStringLiteral("解析CallRecord失败: the call record is not JSON"));
        return;
    }
    handleCallRecord(*json, true);
}

void GenerationStreamHandler::handleCallRecord(const Json& json, bool)
{
    try {
        const QdwIMAiCardCallRecord record = editor::ai::cardCallRecordFromJson(json);
        marketConsole(QStringLiteral("任务结束，返回 Record ") + record.id +
                      QStringLiteral(", 更新 CurrentConversation 会话对象"));
        if (m_bloc)
            m_bloc->add(AddCurrentConversation {m_cardId, record});
    } catch (const std::exception& error) {
        marketConsole(QStringLiteral("处理CallRecord事件失败: ") + errorText(error));
    }
}

void GenerationStreamHandler::addEvent(const MarketOutputEvent& event)
{
    if (m_closed)
        return;
    // Stored before it is announced, so a slot that reads events() already finds the new event
    // there.
    m_events.push_back(event);
    Q_EMIT eventAdded(event);
}

void GenerationStreamHandler::close()
{
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls close() or addEvent() returns at once and
    // streamClosed is emitted a single time.
    m_closed = true;
    Q_EMIT streamClosed();
}

void GenerationStreamHandler::sendTaskId(const QString& taskId)
{
    if (m_bloc)
        m_bloc->add(SetTaskId {m_cardId, taskId});
}

// The normal end: loading goes off first, then the conversation is marked completed.
void GenerationStreamHandler::endGeneration()
{
    if (!m_bloc)
        return;
    m_bloc->add(SetConversationLoading {m_cardId, false});
    m_bloc->add(SetConversationCompleted {m_cardId, true});
}

// The throw for another kind lands in the catch below, so a wrong kind and a failed decode take
// the same way out: one console line and no event. The caller skips that block and the generation
// goes on.
template <typename Event>
std::optional<Event> GenerationStreamHandler::parseStreamEvent(const Json& data)
{
    try {
        editor::ai::WorkflowEvent event = editor::ai::parseWorkflowEvent(data);
        if (auto* wanted = std::get_if<Event>(&event))
            return std::move(*wanted);
        throw MarketDecodeError("the event is of another kind");
    } catch (const std::exception& error) {
        marketConsole(QStringLiteral("解析事件失败: ") + errorText(error));
        return std::nullopt;
    }
}

template <typename Event>
void GenerationStreamHandler::handleTrackedOutput(const QString& eventName, const Json& data, QStringView outputName,
                                                  QStringView endName)
{
    // workflow_finished can report a failure, so it goes through finishWorkflow. The plain end
    // branch below therefore serves other end names, such as message_end.
    if (eventName == endName && endName == u"workflow_finished") {
        finishWorkflow(data);
        return;
    }
    if (eventName == outputName) {
        const std::optional<Event> output = parseStreamEvent<Event>(data);
        if (!output)
            return;
        // m_lastTaskId starts empty, so outputs with the ids A, A, B send A and B once each. The
        // id goes out before the output itself, and also when the handler is closed and drops the
        // output.
        if (output->taskId != m_lastTaskId) {
            m_lastTaskId = output->taskId;
            sendTaskId(m_lastTaskId);
        }
        addEvent(*output);
    } else if (eventName == endName) {
        endGeneration();
    }
}

void CompletionStreamHandler::handleEvent(const QString& eventName, const Json& data, bool)
{
    handleTrackedOutput<MessageEvent>(eventName, data, u"message", u"message_end");
}

void LongTextStreamHandler::handleEvent(const QString& eventName, const Json& data, bool)
{
    handleTrackedOutput<TextChunkEvent>(eventName, data, u"text_chunk", u"workflow_finished");
}

// Takes the task id from workflow_started alone; the ids inside text chunks are not looked at. A
// chunk that does not decode is skipped.
void WorkflowStreamHandler::handleEvent(const QString& eventName, const Json& data, bool)
{
    if (eventName == u"text_chunk") {
        if (const std::optional<TextChunkEvent> chunk = parseStreamEvent<TextChunkEvent>(data))
            addEvent(*chunk);
    } else if (eventName == u"workflow_started") {
        // Read directly: a start the handler cannot read fails the whole block.
        const editor::ai::WorkflowEvent event = editor::ai::parseWorkflowEvent(data);
        const auto* started = std::get_if<WorkflowStartedEvent>(&event);
        // This throw, like one from the parser above, reaches onStreamData, which logs it and ends
        // the generation.
        if (!started)
            throw MarketDecodeError("the event is no workflow start");
        sendTaskId(started->taskId);
    } else if (eventName == u"workflow_finished") {
        finishWorkflow(data);
    }
}

// The handler gets no QObject parent, so the returned pointer is its sole owner. Workflow leaves
// the switch and shares the final return.
std::unique_ptr<GenerationStreamHandler> makeStreamHandler(const AICard& card, AIMarketBloc* bloc,
                                                           QWidget* toastContext)
{
    switch (renderModeOf(card)) {
    case MarketRenderMode::completion: return std::make_unique<CompletionStreamHandler>(card.id, bloc, toastContext);
    case MarketRenderMode::longtext: return std::make_unique<LongTextStreamHandler>(card.id, bloc, toastContext);
    case MarketRenderMode::workflow: break;
    }
    return std::make_unique<WorkflowStreamHandler>(card.id, bloc, toastContext);
}

} // namespace ltt::market

#include "moc_generation_stream_handler.cpp"
