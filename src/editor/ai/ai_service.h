#pragma once

// The runs of AI writing operations on "ai_assistant" nodes. A service keeps, per node, the
// back end's task id of the current run and the hold on its streamed request, and announces
// every change it makes to a node (nodeUpdated). Every streamed write to a node stays out of
// the undo history; taking the result into the document is one undo step.
//
// Nodes are named by the editor core's NodeId, which stays the same through undo and moves,
// so a run keeps feeding its block wherever the block goes.

#include "core/api_client.h"
#include "editor/core/node.h"
#include "models/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace ltt {
class UserBloc;
}

namespace ltt::editor {
class Document;
class EditorState;
}

namespace ltt::editor::ai {

// The plain text every request carries: each top-level block's non-empty text followed by a
// line feed, all trimmed.
[[nodiscard]] QString editorDocumentText(const Document& document);

class AIService : public QObject {
    Q_OBJECT
public:
    explicit AIService(QObject* parent = nullptr);
    ~AIService() override;

    // The back end's task id of the node's run, from "workflow_started" until the run ends.
    [[nodiscard]] std::optional<QString> runningTask(NodeId node) const;
    // Whether a stream still feeds the node: a view then follows the stream and does not poll.
    [[nodiscard]] bool hasLiveSubscription(NodeId node) const;

    // Starts a run of the node's operation; nothing while the node has a running task.
    [[nodiscard]] QCoro::Task<> runAIOperation(QPointer<EditorState> state, NodeId node);
    // Asks the back end to stop the node's task (only once its reasoning block has closed).
    [[nodiscard]] QCoro::Task<> stopAIGeneration(QPointer<EditorState> state, NodeId node,
                                                  QPointer<QWidget> toastContext = {});
    // Puts the node back before its run and runs it again with the same attributes.
    [[nodiscard]] QCoro::Task<> retryAIRun(QPointer<EditorState> state, NodeId node);
    // "replace" puts the result in place of the block's selection, "append" after the block;
    // either removes the block, all in one undo step.
    [[nodiscard]] QCoro::Task<> applyAIResult(QPointer<EditorState> state, NodeId node, QString mode, QString text,
                                               QPointer<QWidget> toastContext = {});

    // The one way a run writes its node: an update kept out of the history, then announced.
    void applyNodeAttributes(EditorState* state, NodeId node, const Json& attributes);
    void failAIRun(EditorState* state, NodeId node, const QString& message);
    // Cancels the node's stream and drops its entries.
    void forgetNode(NodeId node);

    void notifyNodeUpdated(NodeId node, const Json& attributes);

Q_SIGNALS:
    // The node's attributes after the change.
    void nodeUpdated(ltt::editor::NodeId node, const ltt::Json& attributes);

private:
    struct RunContext;
    void handleAIStreamLine(RunContext& context, const QString& block);
    void handleDataBlock(RunContext& context, const QString& payload);
    void endRun(RunContext& context, const StreamStatus& status);
    [[nodiscard]] bool isCurrent(const RunContext& context) const;

    QHash<NodeId, QString> m_runningTasks;
    QHash<NodeId, StreamHandle> m_subscriptions;
    // Which run of a node is current: a superseded stream's late blocks touch nothing.
    QHash<NodeId, quint64> m_runSerials;
    quint64 m_nextSerial = 1;
};

// One process-wide registry of services by node and by operation, with a default service:
// the first one registered.
class AIServiceRegistry {
public:
    static AIServiceRegistry& instance();

    void registerAIService(const QString& nodeId, const std::optional<QString>& operationType,
                           std::shared_ptr<AIService> service);
    [[nodiscard]] std::shared_ptr<AIService> lookupAIService(const QString& nodeId,
                                                             const std::optional<QString>& operationType) const;
    [[nodiscard]] std::shared_ptr<AIService> findNodeService(const Node& node) const;
    [[nodiscard]] std::shared_ptr<AIService> getOrCreateAIService(const Node& node);
    void releaseAIService(const QString& nodeId);

    [[nodiscard]] static QString nodeKey(const QString& nodeId) { return QStringLiteral("node:") + nodeId; }
    [[nodiscard]] static QString operationKey(const QString& type) { return QStringLiteral("operation:") + type; }
    [[nodiscard]] static QString nodeIdText(NodeId node) { return QString::number(node); }

    // Empties the registry; for tests.
    void reset();

private:
    QHash<QString, std::shared_ptr<AIService>> m_services;
    std::shared_ptr<AIService> m_default;
};

// What an AI assistant block's view holds of its service: the attachment, the announcements of
// its own node, and the refresh of the points balance when a run completes. The view asks
// `shown` whether it is still on screen and rebuilds on rebuildRequested.
class AIServiceAttachment : public QObject {
    Q_OBJECT
public:
    AIServiceAttachment(NodeId node, std::function<bool()> shown, QPointer<UserBloc> points, QObject* parent = nullptr);
    ~AIServiceAttachment() override;

    void attachAIService(const Node& node);
    [[nodiscard]] const std::shared_ptr<AIService>& service() const { return m_service; }

Q_SIGNALS:
    void rebuildRequested();

private:
    void listenToAIService();
    void onNodeUpdated(NodeId node, const Json& attributes);

    NodeId m_node;
    std::function<bool()> m_shown;
    QPointer<UserBloc> m_points;
    std::shared_ptr<AIService> m_service;
    QMetaObject::Connection m_subscription;
};

} // namespace ltt::editor::ai
