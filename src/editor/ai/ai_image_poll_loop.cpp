/*
 * Polls one node's picture task for as long as the node's stored status says generating. begin()
 * subscribes to the service, and starting and stopping follow from the node's attributes. tick()
 * lets the service ask and write the answer into the node; that write comes back through
 * nodeUpdated, where onNodeUpdated stops the timer and refreshes the points. begin() has to be
 * called after construction, because the constructor connects nothing.
 */
#include "editor/ai/ai_image_poll_loop.h"

#include "editor/ai/ai_image_generation.h"
#include "editor/ai/ai_image_service.h"
#include "editor/ai/ai_node_data.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"

#include <QTimer>

#include <stdexcept>

namespace ltt::editor::ai {

namespace {

// Null when the editor or the node is gone. The pointer leads into the document's node, so tick()
// fetches it again after waiting.
const Json* pollLoopAttributes(const QPointer<EditorState>& state, NodeId node)
{
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    return target ? &target->attributes() : nullptr;
}

} // namespace

AIImagePollLoop::AIImagePollLoop(QPointer<EditorState> state, NodeId node, std::shared_ptr<AIImageService> service,
                                 std::function<bool()> refreshPoints, QObject* parent)
    : QObject(parent), m_state(std::move(state)), m_node(node), m_service(std::move(service)),
      m_refreshPoints(std::move(refreshPoints))
{
}

AIImagePollLoop::~AIImagePollLoop()
{
    stopTimer();
}

void AIImagePollLoop::begin()
{
    if (!m_service)
        return;
    connect(m_service.get(), &AIImageService::nodeUpdated, this, &AIImagePollLoop::onNodeUpdated);
    // A block saved while its task ran polls again once its document is open.
    QTimer::singleShot(0, this, [this] {
        try {
            const Json* attributes = pollLoopAttributes(m_state, m_node);
            if (!attributes)
                return;
            if (parseAIImageStatus(jsonMember(*attributes, "status")) != AIImageStatus::generating)
                return;
            // A missing id alone does not prove an interruption: the service may still be creating
            // the task, and its later update starts the timer.
            if (!jsonString(*attributes, "id").isEmpty())
                startTimer();
            else if (!m_service->isCreatingTask(m_node))
                m_service->markImageNodeError(m_state, m_node, QString::fromUtf8(kImageInterruptedText));
        } catch (const std::exception& error) {
            aiConsole(QStringLiteral("初始化轮询时出错: ") + QString::fromUtf8(error.what()));
        }
    });
}

void AIImagePollLoop::onNodeUpdated(NodeId node, const Json& attributes)
{
    if (node != m_node)
        return;
    const bool generating = parseAIImageStatus(jsonMember(attributes, "status")) == AIImageStatus::generating;
    // A further generating update leaves a running timer and its poll count alone. The id is not
    // checked here; tick() stops the timer if it is missing.
    if (generating && !m_timer) {
        startTimer();
    } else if (!generating && m_timer) {
        stopTimer();
        if (parseAIImageStatus(jsonMember(attributes, "status")) == AIImageStatus::completed)
            refreshPointsAfterImage();
    }
}

void AIImagePollLoop::startTimer()
{
    stopTimer();
    m_polls = 0;
    m_timer = new QTimer(this);
    // Read at each start, so setInterval() does not touch a timer already running.
    m_timer->setInterval(m_intervalMs);
    // A tick while the previous poll still waits for its answer is skipped: the bound counts
    // polls that were asked, and every call ends within its own time-out.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_waiting)
            (void)tick();
    });
    m_timer->start();
    QTimer::singleShot(0, this, [this] { (void)tick(); });
}

void AIImagePollLoop::stopTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // stopTimer() can run inside the timer's own timeout signal, by way of tick(), so deleting it
    // directly would destroy the sender in mid-emit.
    m_timer->deleteLater();
    m_timer = nullptr;
}

QCoro::Task<> AIImagePollLoop::tick()
{
    const QPointer<AIImagePollLoop> self(this);
    try {
        const Json* attributes = pollLoopAttributes(m_state, m_node);
        if (!attributes || parseAIImageStatus(jsonMember(*attributes, "status")) != AIImageStatus::generating ||
            jsonString(*attributes, "id").isEmpty()) {
            stopTimer();
            co_return;
        }
        // A copy of its own keeps the service alive through the wait, even if this loop is
        // destroyed meanwhile.
        const std::shared_ptr<AIImageService> service = m_service;
        // With a limit of 100, ticks 1 to 100 ask and tick 101 marks the error.
        if (++m_polls > m_maxPolls) {
            aiConsole(QStringLiteral("轮询次数已达上限，停止轮询"));
            stopTimer();
            service->markImageNodeError(m_state, m_node, QString::fromUtf8(kImageTimedOutText));
            co_return;
        }
        m_waiting = true;
        co_await service->applyImagePollResult(m_state, m_node);
        if (!self)
            co_return;
        m_waiting = false;
        const Json* after = pollLoopAttributes(m_state, m_node);
        if (after && parseAIImageStatus(jsonMember(*after, "status")) == AIImageStatus::completed)
            refreshPointsAfterImage();
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("轮询任务状态出错: ") + QString::fromUtf8(error.what()));
    }
}

void AIImagePollLoop::refreshPointsAfterImage()
{
    // An empty function counts as a failed refresh.
    if (m_refreshPoints && m_refreshPoints())
        aiConsole(QStringLiteral("✅ 已刷新用户积分"));
    else
        aiConsole(QStringLiteral("❌ 刷新用户积分失败: no points holder"));
}

} // namespace ltt::editor::ai

#include "moc_ai_image_poll_loop.cpp"
