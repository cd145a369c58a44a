#pragma once

// The poll loop of a generating picture block: while the node is "generating" with a task id,
// its task is polled at once and then every interval, until the node leaves "generating", the
// id goes missing or the loop ends with its card. A block reopened while generating resumes;
// one reopened while its task was still being created (it has no id, and nobody creates it
// now) shows that it was interrupted. A task still running after kMaxPolls polls ends in the
// block's error, from which the user generates again. A completed picture refreshes the points
// balance.

#include "editor/core/node.h"
#include "models/json.h"

#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <functional>
#include <memory>

class QTimer;

namespace ltt::editor {
class EditorState;
}

namespace ltt::editor::ai {

class AIImageService;

class AIImagePollLoop : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 3000;
    // Five minutes at the interval.
    static constexpr int kMaxPolls = 100;

    // `refreshPoints` answers whether the balance could be asked to refresh.
    AIImagePollLoop(QPointer<EditorState> state, NodeId node, std::shared_ptr<AIImageService> service,
                    std::function<bool()> refreshPoints, QObject* parent = nullptr);
    ~AIImagePollLoop() override;

    // Listens to the service and, after the current work, starts polling a node that is
    // generating with a task id.
    void begin();
    [[nodiscard]] bool isPolling() const { return m_timer != nullptr; }
    void setInterval(int milliseconds) { m_intervalMs = milliseconds; }
    void setMaxPolls(int polls) { m_maxPolls = polls; }

private:
    void onNodeUpdated(NodeId node, const Json& attributes);
    void startTimer();
    void stopTimer();
    QCoro::Task<> tick();
    void refreshPointsAfterImage();

    QPointer<EditorState> m_state;
    NodeId m_node;
    std::shared_ptr<AIImageService> m_service;
    std::function<bool()> m_refreshPoints;
    QTimer* m_timer = nullptr;
    int m_intervalMs = kPollIntervalMs;
    int m_maxPolls = kMaxPolls;
    int m_polls = 0;
    bool m_waiting = false;
};

} // namespace ltt::editor::ai
