/*
 * Runs streamed AI writing requests for editor blocks and writes the replies into the blocks'
 * attributes. runAIOperation gives a run its serial and posts the request; stream pieces then go
 * to handleAIStreamLine and the end of the stream to endRun. Both write through
 * applyNodeAttributes, whose nodeUpdated signal makes an attached view rebuild. The tables of task
 * ids, stream handles and serials are keyed by node: forgetNode clears all three, and a serial
 * that no longer matches silences an old stream. The registry hands services to the attachments,
 * and one service can serve many nodes.
 */
#include "editor/ai/ai_service.h"

#include "core/user_bloc.h"
#include "editor/ai/ai_node_data.h"
#include "editor/ai/ai_operations.h"
#include "editor/ai/ai_result_document.h"
#include "editor/ai/workflow_events.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/editor_paste.h"
#include "kit/toasts.h"

#include <QCoreApplication>
#include <QWidget>

#include <stdexcept>

namespace ltt::editor::ai {

namespace {

const QString kLostSelection = QString::fromUtf8("历史选中内容已丢失，请使用追加");

// Clones the blocks because the source document is const and keeps its own; the copies can be
// moved into a transaction of the open document.
std::vector<NodePtr> topLevelNodeCopies(const Document& document)
{
    std::vector<NodePtr> nodes;
    for (const NodePtr& child : document.topLevelBlocks())
        nodes.push_back(child->clone(true));
    return nodes;
}

} // namespace

// Blocks with the texts "A", "" and "B" give "A", a line feed and "B": the empty block adds no
// blank line, and the trim takes off the last line feed.
QString editorDocumentText(const Document& document)
{
    QString text;
    for (const NodePtr& block : document.topLevelBlocks())
        if (block->hasText() && !block->plainText().isEmpty())
            text += block->plainText() + QLatin1Char('\n');
    return text.trimmed();
}

// What the callbacks of one stream share from piece to piece. The state is a guarded pointer
// because the editor can close while the stream goes on.
struct AIService::RunContext {
    QPointer<EditorState> state;
    NodeId node = 0;
    quint64 serial = 0;
    // The whole text so far. Each write replaces resultText with it, so the pieces "ab" and "c"
    // write "ab" and then "abc".
    QString accumulated;
};

AIService::AIService(QObject* parent) : QObject(parent) {}

AIService::~AIService()
{
    // A stream goes on by itself after its handles are dropped: a service that goes (the
    // registry reset on a relaunch) ends its runs instead of letting them stream into nothing.
    const QHash<NodeId, StreamHandle> running = std::exchange(m_subscriptions, {});
    // The handles were moved out of the member first, so a callback set off by cancel cannot
    // change the table under this loop.
    for (StreamHandle handle : running)
        handle.cancel();
}

// Empty until the started event has brought a task id, even if the request is already on its way.
std::optional<QString> AIService::runningTask(NodeId node) const
{
    const auto it = m_runningTasks.constFind(node);
    if (it == m_runningTasks.constEnd())
        return std::nullopt;
    return *it;
}

// A kept handle may belong to a stream that has ended, so its presence alone is not enough. Once
// the call record has been read the handle is gone and the answer is false, though the body may
// still be open.
bool AIService::hasLiveSubscription(NodeId node) const
{
    const auto it = m_subscriptions.constFind(node);
    return it != m_subscriptions.constEnd() && !it->isFinished();
}

// value() gives 0 for a node without an entry and serials start at 1, so no old context matches
// after forgetNode. If a node goes from serial 4 to 5, late pieces of run 4 are dropped.
bool AIService::isCurrent(const RunContext& context) const
{
    return m_runSerials.value(context.node) == context.serial;
}

void AIService::notifyNodeUpdated(NodeId node, const Json& attributes)
{
    Q_EMIT nodeUpdated(node, attributes);
}

// Returns silently when the editor or the node is gone or the transaction is refused, so callers
// cannot count on the write or on an announcement.
void AIService::applyNodeAttributes(EditorState* state, NodeId node, const Json& attributes)
{
    // The core writes live nodes only through transactions: this one is the direct write, kept
    // out of the history so that streamed chunks are not undone one by one.
    if (!state)
        return;
    const Node* target = state->document().nodeById(node);
    if (!target)
        return;
    Transaction transaction = state->transaction();
    transaction.updateNode(*target, attributes).setRecordInHistory(false);
    if (!state->apply(std::move(transaction)).isApplied())
        return;
    // Looked up again because the transaction may have replaced the node object. Listeners get the
    // attributes read back from it, not just the ones passed in.
    if (const Node* updated = state->document().nodeById(node))
        notifyNodeUpdated(node, updated->attributes());
}

// Dropping the serial after the failure is written keeps anything the stream still delivers from
// overwriting the message. Stream callbacks return right after calling this.
void AIService::failAIRun(EditorState* state, NodeId node, const QString& message)
{
    applyNodeAttributes(state, node, runFailedAttributes(message));
    m_runningTasks.remove(node);
    forgetNode(node);
}

// The serial goes before the handle is cancelled: should cancel report the end at once, the
// callback already finds its run out of date.
void AIService::forgetNode(NodeId node)
{
    m_runSerials.remove(node);
    m_runningTasks.remove(node);
    StreamHandle handle = m_subscriptions.take(node);
    handle.cancel();
}

// Never waits: the reply comes through the listener. A finished task therefore means that the
// request was posted, refused or failed, not that the run is over.
QCoro::Task<> AIService::runAIOperation(QPointer<EditorState> state, NodeId node)
{
    // The task id is entered only when workflow_started arrives. A second call before that is let
    // through and replaces the first run.
    if (m_runningTasks.contains(node) || !state)
        co_return;
    const Node* target = state->document().nodeById(node);
    if (!target)
        co_return;
    // A stream of an earlier run that still feeds the node (its call record came, its body did
    // not end yet) must not end the new run.
    forgetNode(node);
    const quint64 serial = m_nextSerial++;
    m_runSerials.insert(node, serial);
    try {
        // Built before the start attributes are written, so the request carries the node as it
        // stood. The target pointer is not used after that write.
        AIOptimizeRequest request = buildOptimizeRequest(target->attributes(), editorDocumentText(state->document()));
        if (request.type.isEmpty())
            request.type = readNodeScenario(target->attributes()) == AINodeScenario::emptyDocument
                               ? QString::fromUtf8("writeFree")
                               : QString::fromUtf8("customEdit");
        applyNodeAttributes(state, node, runStartAttributes());
        // A missing client becomes an exception so that it ends in the same catch as a failed
        // build or post, and the node is marked as failed.
        const Result<TokenApiClient> client = signedInClient();
        if (!client)
            throw std::runtime_error("no signed-in user");
        const Json body = request.toJson();
        aiConsole(QString::fromUtf8("发送AI优化请求，完整参数: ") + jsonMapText(body));

        // The piece, tail and end callbacks hold this together, so they add to one accumulated
        // text after this function has returned.
        auto context = std::make_shared<RunContext>(RunContext {state, node, serial, {}});
        StreamListener listener;
        // The stream outlives the service when the block lets go of it after the call record
        // (its body has not ended yet): a late piece or end then reaches nothing.
        QPointer<AIService> self(this);
        listener.onPiece = [self, context](const QString& piece) {
            if (self && self->isCurrent(*context))
                self->handleAIStreamLine(*context, piece);
        };
        // The back end ends its last block without a blank line: the call record often comes so.
        listener.onTail = listener.onPiece;
        listener.onDone = [self, context](const StreamStatus& status) {
            if (self && self->isCurrent(*context))
                self->endRun(*context, status);
        };
        StreamHandle handle = client->postStream(QString::fromLatin1(kOptimizeWorkflowPath), body, std::move(listener));
        // A callback may have ended the run before postStream returned; storing the handle then
        // would leave an entry for a run that is over.
        if (isCurrent(*context) && !handle.isFinished())
            m_subscriptions.insert(node, handle);
    } catch (const std::exception& error) {
        failAIRun(state, node, QString::fromUtf8("处理请求失败: ") + QString::fromUtf8(error.what()));
    }
}

// Closes a run whose body ended without a readable call record. After a call record it only writes
// the finished attributes once more.
void AIService::endRun(RunContext& context, const StreamStatus& status)
{
    // Whoever cancels, forgetNode or the destructor, has already given up the run, so nothing is
    // written here.
    if (status.outcome == StreamOutcome::cancelled)
        return;
    if (!status.ok()) {
        // A refused or broken request is a failure, never a finished run with an empty result.
        const QString prefix = QString::fromUtf8("处理请求失败");
        failAIRun(context.state, context.node,
                  status.error.message.isEmpty() ? prefix : prefix + QString::fromUtf8(": ") + status.error.message);
        return;
    }
    applyNodeAttributes(context.state, context.node, runFinishedAttributes());
    m_runningTasks.remove(context.node);
    m_subscriptions.remove(context.node);
}

// Sorts a block by its prefix: an error fails the run, data carries a workflow event, a call
// record closes the run, and anything else is taken as result text. The mid() offsets 4, 5 and 11
// are the lengths of the prefixes.
void AIService::handleAIStreamLine(RunContext& context, const QString& piece)
{
    const QString block = piece.trimmed();
    if (block.startsWith(u"Err:")) {
        const QString message = block.mid(4).trimmed();
        aiConsole(QString::fromUtf8("AI服务错误: ") + message);
        failAIRun(context.state, context.node, message);
        return;
    }
    if (block.startsWith(u"data:")) {
        handleDataBlock(context, block.mid(5).trimmed());
        return;
    }
    if (block.startsWith(u"CallRecord:")) {
        // A call record that cannot be decoded is only logged; the run then stays open until
        // endRun.
        try {
            const std::optional<Json> json = parseJson(block.mid(11).trimmed());
            if (!json)
                throw EventDecodeError("the call record is not JSON");
            const QdwIMAiCardCallRecord record = cardCallRecordFromJson(*json);
            Json attributes = runFinishedAttributes();
            attributes["validGenerateChars"] = record.validGenerateChars;
            attributes["finalDeductionPower"] = record.finalDeductionPower;
            applyNodeAttributes(context.state, context.node, attributes);
            m_runningTasks.remove(context.node);
            // Dropped without a cancel, as the body may still be open. The serial stays, so the
            // end of the stream still reaches endRun.
            m_subscriptions.remove(context.node);
        } catch (const std::exception& error) {
            aiConsole(QString::fromUtf8("解析调用记录错误: ") + QString::fromUtf8(error.what()));
        }
        return;
    }
    context.accumulated += block;
    applyNodeAttributes(context.state, context.node, Json {{"resultText", toStd(context.accumulated)}});
}

// Events other than the three kinds below have no effect, and one that cannot be decoded is logged
// and skipped, so a single bad block does not end the run.
void AIService::handleDataBlock(RunContext& context, const QString& payload)
{
    try {
        const std::optional<Json> json = parseJson(payload);
        if (!json || !json->is_object())
            throw EventDecodeError("the event is not a JSON object");
        const WorkflowEvent event = parseWorkflowEvent(*json);
        if (const auto* started = std::get_if<WorkflowStartedEvent>(&event)) {
            // From here runAIOperation refuses another run of this node until the entry is
            // removed. The id is also written to the node, where stopAIGeneration and the poller
            // read it.
            m_runningTasks.insert(context.node, started->taskId);
            applyNodeAttributes(context.state, context.node,
                                Json {{"taskId", toStd(started->taskId)}, {"isProcessing", true},
                                      {"isCompleted", false}, {"hasError", false}});
        } else if (const auto* chunk = std::get_if<TextChunkEvent>(&event)) {
            // Only the payload around the JSON was trimmed. White space inside the chunk is kept,
            // so words split over two chunks join correctly.
            context.accumulated += chunk->text;
            applyNodeAttributes(context.state, context.node, Json {{"resultText", toStd(context.accumulated)}});
        } else if (const auto* finished = std::get_if<WorkflowFinishedEvent>(&event)) {
            // A finished event can still carry a failure, so this is asked before success is
            // written.
            if (const std::optional<QString> failure = workflowFailure(finished->data)) {
                aiConsole(QString::fromUtf8("AI服务错误: ") + *failure);
                failAIRun(context.state, context.node, *failure);
                return;
            }
            applyNodeAttributes(context.state, context.node, runFinishedAttributes());
            // Only the task entry goes: the stream stays subscribed because the call record can
            // still follow.
            m_runningTasks.remove(context.node);
        }
    } catch (const std::exception& error) {
        aiConsole(QString::fromUtf8("解析数据错误: ") + QString::fromUtf8(error.what()));
    }
}

// Works from the node's attributes and not from the task table, so it can also stop a task whose
// stream this service does not hold. It writes nothing to the node; the answer is only logged.
QCoro::Task<> AIService::stopAIGeneration(QPointer<EditorState> state, NodeId node, QPointer<QWidget> toastContext)
{
    if (!state)
        co_return;
    const Node* target = state->document().nodeById(node);
    if (!target)
        co_return;
    const AIAssistantNodeData data = AIAssistantNodeData::read(target->attributes());
    aiConsole(QString::fromUtf8("停止生成, nodeId: ") + AIServiceRegistry::nodeIdText(node) + QString::fromUtf8(", taskId: ") +
              data.taskId.value_or(QString::fromUtf8("null")));
    if (!data.taskId) {
        showWarningToast(toastContext, QString::fromUtf8("无法停止生成：当前没有运行中的任务"));
        co_return;
    }
    if (!data.isProcessing) {
        showWarningToast(toastContext, QString::fromUtf8("任务已完成或已停止，无需再次停止"));
        co_return;
    }
    if (!hasCompleteThinkingBlock(data.resultText)) {
        showWarningToast(toastContext, QString::fromUtf8("请等待AI推理完成后再停止"));
        co_return;
    }
    const Result<TokenApiClient> client = signedInClient();
    if (!client)
        co_return;
    // Built apart: GCC 12 cannot keep a string literal's array inside a co_await expression.
    const Json body = taskIdBody(*data.taskId);
    auto posting = client->post(QString::fromLatin1(kStopWorkflowPath), body);
    // No member and no node is used after this wait, so the service and the block may go while the
    // answer is pending.
    const Result<ApiResponse> answer = co_await std::move(posting);
    aiConsole(answer.ok() ? QString::fromUtf8("停止生成成功") : QString::fromUtf8("停止生成失败"));
}

// The reset must come first, because runAIOperation builds its request from the attributes it
// finds in the node.
QCoro::Task<> AIService::retryAIRun(QPointer<EditorState> state, NodeId node)
{
    applyNodeAttributes(state, node, retryAttributes());
    co_await runAIOperation(state, node);
}

// Mode and text are values because they must last across the wait. A mode other than "replace" or
// "append" inserts nothing and only removes the block. A refused insertion returns early, so the
// block keeps its result.
QCoro::Task<> AIService::applyAIResult(QPointer<EditorState> state, NodeId node, QString mode, QString text,
                                       QPointer<QWidget> toastContext)
{
    if (text.isEmpty()) {
        aiConsole(QString::fromUtf8("无法应用结果：提供的文本为空"));
        showWarningToast(toastContext, QString::fromUtf8("提供的文本为空，无法应用"));
        co_return;
    }
    QPointer<AIService> self(this);
    auto converting = aiResultToDocument(text, std::nullopt);
    const Document converted = co_await std::move(converting);
    if (!self)
        co_return;
    if (!state || !state->document().nodeById(node)) {
        aiConsole(QString::fromUtf8("应用AI结果失败: the block is gone"));
        co_return;
    }
    // Refers to the document as it stands now: whatever is needed from it must be read before a
    // transaction is applied.
    const Node& block = *state->document().nodeById(node);
    std::vector<NodePtr> nodes = topLevelNodeCopies(converted);
    bool inserted = false;
    if (mode == u"replace") {
        // The range must still hold the text it was made for: an edit inside it since then
        // would otherwise be overwritten by a rewrite of the old text.
        const std::optional<Selection> range = storedSelection(*state, block);
        const Json& backup = block.attribute("selectionBackup");
        const Json& backupText = jsonMember(backup, "text");
        // If the backup says "old text" and the range now reads "old new text", the replacement is
        // turned down before the selection is touched.
        if (!range || !backupText.is_string() ||
            selectedTextAt(state->document(), *range) != toQString(backupText.get<std::string>())) {
            showWarningToast(toastContext, kLostSelection);
            co_return;
        }
        state->updateSelection(*range);
        // The nodes are moved out of the lambda, so only its first call has content to paste.
        inserted = replaceSelectionWith(*state, [&nodes](EditorState& s, HistoryGrouping grouping) {
            return pasteBlocks(s, std::move(nodes), grouping);
        });
        if (!inserted) {
            aiConsole(QString::fromUtf8("应用AI结果失败: the paste was refused"));
            co_return;
        }
    } else if (mode == u"append") {
        Transaction insertion = state->transaction();
        insertion.insertNodes(block.path().next(), std::move(nodes)).setHistoryGrouping(HistoryGrouping::startNew);
        const ApplyResult result = state->apply(std::move(insertion));
        if (!result.isApplied()) {
            aiConsole(QString::fromUtf8("应用AI结果失败: ") + result.error());
            co_return;
        }
        inserted = true;
    }
    // Found again by its id: the insertion may have moved it.
    if (const Node* placed = state->document().nodeById(node)) {
        Transaction removal = state->transaction();
        // After an insertion the removal joins its undo group. With nothing inserted it opens its
        // own, so it does not merge into the user's previous edit.
        removal.deleteNode(*placed).setHistoryGrouping(inserted ? HistoryGrouping::mergeWithPrevious
                                                                : HistoryGrouping::startNew);
        const ApplyResult result = state->apply(std::move(removal));
        if (!result.isApplied())
            aiConsole(QString::fromUtf8("应用AI结果失败: ") + result.error());
    }
    // Also reached when the removal was refused, so a stream that is still open stops writing once
    // the result has been taken.
    forgetNode(node);
}

// --- registry --------------------------------------------------------------------------------

AIServiceRegistry& AIServiceRegistry::instance()
{
    static AIServiceRegistry registry;
    // The services hold streamed replies of the process's one network manager: they go while
    // the application still stands, not among the static objects after it.
    static const bool cleared = [] {
        // Added once, by the initialiser of a static, however often instance() is called. The
        // inner instance() runs only when the routine does.
        qAddPostRoutine([] { instance().reset(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return registry;
}

// Inserting replaces what a key held, so the latest service wins for a node or an operation, while
// the default stays the first. Node 12 with type "customEdit" goes under "node:12" and
// "operation:customEdit".
void AIServiceRegistry::registerAIService(const QString& nodeId, const std::optional<QString>& operationType,
                                          std::shared_ptr<AIService> service)
{
    if (operationType)
        m_services.insert(operationKey(*operationType), service);
    m_services.insert(nodeKey(nodeId), service);
    if (!m_default)
        m_default = std::move(service);
}

std::shared_ptr<AIService> AIServiceRegistry::lookupAIService(const QString& nodeId,
                                                              const std::optional<QString>& operationType) const
{
    if (auto byNode = m_services.value(nodeKey(nodeId)))
        return byNode;
    if (operationType)
        if (auto byOperation = m_services.value(operationKey(*operationType)))
            return byOperation;
    return m_default;
}

std::shared_ptr<AIService> AIServiceRegistry::findNodeService(const Node& node) const
{
    const Json& type = node.attribute("operationType");
    // A null type is allowed. A type of any other kind than text goes straight to the default,
    // even if the node has an entry of its own.
    if (!type.is_null() && !type.is_string()) {
        aiConsole(QString::fromUtf8("获取节点服务失败: operationType is not a text"));
        return m_default;
    }
    std::optional<QString> operation;
    if (type.is_string())
        operation = toQString(type.get<std::string>());
    return lookupAIService(nodeIdText(node.id()), operation);
}

// Creates a service only when the lookup ends in null. The first one becomes the default, so later
// nodes share it: after node 7 has created a service, node 9 gets the same one until reset().
std::shared_ptr<AIService> AIServiceRegistry::getOrCreateAIService(const Node& node)
{
    const QString id = nodeIdText(node.id());
    if (auto found = findNodeService(node)) {
        aiConsole(QString::fromUtf8("从缓存获取服务, 服务ID: ") + id);
        return found;
    }
    const Json& type = node.attribute("operationType");
    std::optional<QString> operation;
    if (type.is_string())
        operation = toQString(type.get<std::string>());
    auto service = std::make_shared<AIService>();
    aiConsole(QString::fromUtf8("创建新服务, 服务ID: ") + id + QString::fromUtf8(", 操作类型: ") +
              operation.value_or(QString::fromUtf8("null")));
    registerAIService(id, operation, service);
    return service;
}

// Takes out the node's key only. The service lives on while the default, an operation key or an
// attachment holds it.
void AIServiceRegistry::releaseAIService(const QString& nodeId)
{
    aiConsole(QString::fromUtf8("清理服务实例, 服务ID: ") + nodeId);
    m_services.remove(nodeKey(nodeId));
}

void AIServiceRegistry::reset()
{
    m_services.clear();
    m_default.reset();
}

// --- attachment ------------------------------------------------------------------------------

AIServiceAttachment::AIServiceAttachment(NodeId node, std::function<bool()> shown, QPointer<UserBloc> points,
                                         QObject* parent)
    : QObject(parent), m_node(node), m_shown(std::move(shown)), m_points(std::move(points))
{
}

// The connection is cut before the members go, since a service shared with other views can outlive
// this attachment and keep announcing.
AIServiceAttachment::~AIServiceAttachment()
{
    disconnect(m_subscription);
    AIServiceRegistry::instance().releaseAIService(AIServiceRegistry::nodeIdText(m_node));
}

void AIServiceAttachment::attachAIService(const Node& node)
{
    // Attaches once and not while the view is off screen; a later call can still do it. An empty
    // m_shown counts as shown.
    if (m_service || (m_shown && !m_shown()))
        return;
    m_service = AIServiceRegistry::instance().getOrCreateAIService(node);
    listenToAIService();
}

void AIServiceAttachment::listenToAIService()
{
    // Cut first, so that listening again does not deliver each change twice.
    disconnect(m_subscription);
    if (m_service)
        m_subscription = connect(m_service.get(), &AIService::nodeUpdated, this, &AIServiceAttachment::onNodeUpdated);
}

void AIServiceAttachment::onNodeUpdated(NodeId node, const Json& attributes)
{
    if (node != m_node || (m_shown && !m_shown()))
        return;
    // Tests the node's state, not a change of it: each announcement with isCompleted set refreshes
    // the points, so one run can do so more than once.
    if (jsonBool(attributes, "isCompleted")) {
        if (m_points) {
            m_points->add(UserEvent::refresh());
            aiConsole(QString::fromUtf8("✅ 已刷新用户积分"));
        } else {
            aiConsole(QString::fromUtf8("❌ 刷新用户积分失败: no points holder"));
        }
    }
    Q_EMIT rebuildRequested();
}

} // namespace ltt::editor::ai

#include "moc_ai_service.cpp"
