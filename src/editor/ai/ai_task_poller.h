#pragma once

// The resumption of an AI assistant node that a stream no longer feeds (the document was
// reopened during a run, or its view was rebuilt): the task record is polled until the task
// has ended, then the text is rebuilt from the events the task streamed. A task that failed, a
// record whose events cannot be read and a task still not ended after kMaxPolls polls end the
// node as failed, so that its block offers the retry. One poller per running view; it stops
// when the view ends.

#include "editor/core/node.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcorotask.h>

class QTimer;

namespace ltt::editor {
class EditorState;
}

namespace ltt::editor::ai {

class AIService;
struct QdwIMAiCardCallRecord;

class AIAssistantPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 5000;
    // Five minutes at the interval.
    static constexpr int kMaxPolls = 60;
    static constexpr const char* kTimedOutText = "生成结果查询超时，请重试";
    static constexpr const char* kUnreadableText = "生成结果无法读取，请重试";

    explicit AIAssistantPoller(QObject* parent = nullptr);
    ~AIAssistantPoller() override;

    // Polls the node's task at once and then every interval. Nothing when the service still
    // streams into the node (the stream will complete it, and the node's task id may still be
    // the one of an earlier run) or when the node has no task id.
    void startAIAssistantPolling(QPointer<EditorState> state, NodeId node, const AIService* service);
    void cancelPollTimer();
    [[nodiscard]] bool isPolling() const;

    [[nodiscard]] QCoro::Task<> pollAIAssistantTask(QString taskId, QPointer<EditorState> state, NodeId node);
    // Writes an ended task into the node unless the node has completed already.
    void applyTaskRecord(EditorState& state, NodeId node, const QdwIMAiCardCallRecord& record);

    void setInterval(int milliseconds) { m_intervalMs = milliseconds; }
    void setMaxPolls(int polls) { m_maxPolls = polls; }

private:
    // Ends the node's run as failed unless it has completed already, and stops polling.
    void failResumedRun(EditorState& state, NodeId node, const QString& message);

    QTimer* m_timer = nullptr;
    int m_intervalMs = kPollIntervalMs;
    int m_maxPolls = kMaxPolls;
    int m_polls = 0;
    bool m_waiting = false;
};

} // namespace ltt::editor::ai
