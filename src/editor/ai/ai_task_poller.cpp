/*
 * Follows a task that no stream feeds by asking the back end for its record at intervals and
 * writing the outcome into the node. startAIAssistantPolling sets up the timer and asks once
 * straight away; a poll checks the node, then the bound, then the record. An ended or failed
 * record goes to applyTaskRecord, which rebuilds the text from the stored events, and running out
 * of polls goes to failResumedRun. A non-null m_timer means that polling is on.
 */
#include "editor/ai/ai_task_poller.h"

#include "core/api_client.h"
#include "editor/ai/ai_node_data.h"
#include "editor/ai/ai_operations.h"
#include "editor/ai/ai_service.h"
#include "editor/ai/workflow_events.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"

#include <QTimer>

#include <stdexcept>

namespace ltt::editor::ai {

namespace {

QString nodeLabel(NodeId node)
{
    return QString::fromUtf8("轮询未完成的 AI ASSISTANT Node ") + AIServiceRegistry::nodeIdText(node);
}

} // namespace

AIAssistantPoller::AIAssistantPoller(QObject* parent) : QObject(parent) {}

// The timer is a child object, so QObject deletes it. A poll still waiting notices through its
// guarded pointer.
AIAssistantPoller::~AIAssistantPoller() = default;

bool AIAssistantPoller::isPolling() const
{
    return m_timer != nullptr;
}

// Can run inside the timer's own timeout, since a poll may end the polling: deleteLater keeps the
// timer and its lambda alive until that call has returned.
void AIAssistantPoller::cancelPollTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
}

// Earlier polling is dropped first, even if this call then finds nothing to poll. A null service
// counts as having no stream.
void AIAssistantPoller::startAIAssistantPolling(QPointer<EditorState> state, NodeId node, const AIService* service)
{
    cancelPollTimer();
    if (!state || !state->document().nodeById(node))
        return;
    if (service && service->hasLiveSubscription(node)) {
        aiConsole(QString::fromUtf8("节点仍在接收流式结果，无需轮询: ") + AIServiceRegistry::nodeIdText(node));
        return;
    }
    const std::optional<QString> taskId = AIAssistantNodeData::read(state->document().nodeById(node)->attributes()).taskId;
    if (!taskId || taskId->isEmpty()) {
        aiConsole(QString::fromUtf8("无法开始轮询：任务ID为空"));
        return;
    }
    m_polls = 0;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_intervalMs);
    // A tick while the previous poll still waits is skipped: the bound counts polls that were
    // asked, and every call ends within its own time-out.
    connect(m_timer, &QTimer::timeout, this, [this, id = *taskId, state, node] {
        if (!m_waiting)
            (void)pollAIAssistantTask(id, state, node);
    });
    // The timer exists before the first poll, so that poll counts towards the bound too.
    m_timer->start();
    (void)pollAIAssistantTask(*taskId, state, node);
}

// The parameters are values because they must last across the wait. A return that leaves m_timer
// alone lets the next tick try again.
QCoro::Task<> AIAssistantPoller::pollAIAssistantTask(QString taskId, QPointer<EditorState> state, NodeId node)
{
    const QPointer<AIAssistantPoller> self(this);
    aiConsole(QString::fromUtf8("【开始轮询】") + nodeLabel(node));
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    if (!target) {
        cancelPollTimer();
        co_return;
    }
    const Json& completed = target->attribute("isCompleted");
    if (!completed.is_null() && !completed.is_boolean()) {
        aiConsole(QString::fromUtf8("【轮询结束】检查任务状态时出错: isCompleted is not a boolean"));
        co_return;
    }
    if (completed.is_boolean() && completed.get<bool>()) {
        aiConsole(QString::fromUtf8("【轮询结束】") + nodeLabel(node) + QString::fromUtf8(" 已完成"));
        cancelPollTimer();
        co_return;
    }
    // Counted before asking: with a bound of 3, polls 1 to 3 go on to ask and the fourth fails the
    // run instead.
    if (m_timer && ++m_polls > m_maxPolls) {
        aiConsole(QString::fromUtf8("【轮询结束】") + nodeLabel(node) + QString::fromUtf8(" 超过轮询次数上限"));
        failResumedRun(*state, node, QString::fromUtf8(kTimedOutText));
        co_return;
    }
    try {
        // Being signed out is handled like a failed poll: it is logged and the timer goes on, so a
        // later tick can succeed.
        const Result<TokenApiClient> client = signedInClient();
        if (!client)
            throw std::runtime_error("no signed-in user");
        // Built apart: GCC 12 cannot keep a string literal's array inside a co_await expression.
        const Json body = taskIdBody(taskId);
        m_waiting = true;
        auto posting = client->post(QString::fromLatin1(kTaskRecordPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        // The poller may have been destroyed during the wait, so no member may be touched before
        // this test.
        if (!self)
            co_return;
        m_waiting = false;
        const QString data = answer.ok() ? toQString(answer.value().data.dump()) : QString();
        aiConsole(QString::fromUtf8("【轮询结果】") + nodeLabel(node) + QString::fromUtf8(", response: ") +
                  (answer.ok() ? QString::fromUtf8("null") : QString::number(int(answer.error().code))) +
                  QString::fromUtf8(", ") + (answer.ok() ? QString::fromUtf8("true") : QString::fromUtf8("false")) +
                  QString::fromUtf8(", ") + data);
        // A failed call or an answer without data says nothing about the task, so both leave the
        // timer running.
        if (answer.ok() && !answer.value().data.is_null()) {
            const QdwIMAiCardCallRecord record = cardCallRecordFromJson(answer.value().data);
            // The editor may have closed during the wait, so the state is tested again. The timer
            // stops once the record is handed over, whether or not it could be written.
            if ((record.hasEnded() || record.hasFailed()) && state) {
                applyTaskRecord(*state, node, record);
                cancelPollTimer();
                co_return;
            }
        }
    } catch (const std::exception& error) {
        aiConsole(QString::fromUtf8("【轮询失败】使用API接口获取任务状态失败: ") + QString::fromUtf8(error.what()));
    }
    // Reached by polls that settled nothing, including those that found the task still running. It
    // does not stop the timer.
    aiConsole(QString::fromUtf8("【轮询结束】无法获取任务状态，请确保AIService实现了getTaskStatus方法或getApiClient方法"));
}

void AIAssistantPoller::applyTaskRecord(EditorState& state, NodeId node, const QdwIMAiCardCallRecord& record)
{
    const Node* target = state.document().nodeById(node);
    // The node may have been completed or deleted while the request was open; a result already
    // there is left alone.
    if (!target || jsonBool(target->attributes(), "isCompleted"))
        return;
    QString result;
    std::optional<QString> failure;
    try {
        const std::optional<Json> events = parseJson(record.rawResponse);
        if (!events || !events->is_array())
            throw EventDecodeError("raw_response is not a JSON list");
        // Joins the chunks in list order, so "ab" and "c" give "abc". Other events are passed over
        // before parsing and cannot make the record unreadable. The last finished event decides:
        // one without a failure clears an earlier one.
        for (const Json& element : *events) {
            const QString name = jsonString(element, "event");
            if (name != u"text_chunk" && name != u"workflow_finished")
                continue;
            const WorkflowEvent event = parseWorkflowEvent(element);
            if (const auto* chunk = std::get_if<TextChunkEvent>(&event))
                result += chunk->text;
            else if (const auto* finished = std::get_if<WorkflowFinishedEvent>(&event))
                failure = workflowFailure(finished->data);
        }
    } catch (const std::exception& error) {
        aiConsole(QString::fromUtf8("更新节点任务结果时出错: ") + QString::fromUtf8(error.what()));
        failResumedRun(state, node, QString::fromUtf8(kUnreadableText));
        return;
    }
    // A failed record without a reason in its events gets a general text. A failure found in the
    // events fails the node even if the record only says ended.
    if (record.hasFailed() && !failure)
        failure = QString::fromUtf8(kWorkflowFailedText);
    try {
        Json attributes = failure ? runFailedAttributes(*failure) : runFinishedAttributes();
        // Written on failure too, so the text generated up to then stays in the block.
        attributes["resultText"] = toStd(result);
        attributes["validGenerateChars"] = record.validGenerateChars;
        attributes["finalDeductionPower"] = record.finalDeductionPower;
        // Not announced: the block redraws from the editor's own update of its node, and the
        // points were refreshed by the run that charged them.
        Transaction transaction = state.transaction();
        transaction.updateNode(*target, attributes).setRecordInHistory(false);
        const ApplyResult applied = state.apply(std::move(transaction));
        if (!applied.isApplied())
            throw std::runtime_error(applied.error().toStdString());
    } catch (const std::exception& error) {
        aiConsole(QString::fromUtf8("更新节点任务结果时出错: ") + QString::fromUtf8(error.what()));
    }
}

// Stops the timer first, so polling ends even when the node is gone or already completed.
void AIAssistantPoller::failResumedRun(EditorState& state, NodeId node, const QString& message)
{
    cancelPollTimer();
    const Node* target = state.document().nodeById(node);
    if (!target || jsonBool(target->attributes(), "isCompleted"))
        return;
    Transaction transaction = state.transaction();
    transaction.updateNode(*target, runFailedAttributes(message)).setRecordInHistory(false);
    const ApplyResult applied = state.apply(std::move(transaction));
    if (!applied.isApplied())
        aiConsole(QString::fromUtf8("更新节点任务结果时出错: ") + applied.error());
}

} // namespace ltt::editor::ai

#include "moc_ai_task_poller.cpp"
