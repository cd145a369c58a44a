#pragma once

// The resumption of an AI assistant node that a stream no longer feeds (the document was
// reopened during a run, or its view was rebuilt): the task record is polled until the task
// has ended, then the text is rebuilt from the events the task streamed. One poller per
// running view; it stops when the view ends.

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

private:
    QTimer* m_timer = nullptr;
    int m_intervalMs = kPollIntervalMs;
};

} // namespace ltt::editor::ai
