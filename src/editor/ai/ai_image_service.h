#pragma once

// The service of the "ai_image_generator" blocks: turns a node's prompt, engine, size and
// super-resolution switch into a picture task on the back end, writes the task's progress into
// the node, polls the task, and runs the result actions (insert, download, regenerate) and the
// block's removal. Every write to a node is an editor transaction kept out of the history and
// is announced on nodeUpdated; putting the picture into the document or removing the block is
// one undo step.
//
// Nodes are named by the editor core's NodeId: a task keeps feeding its block wherever it goes.

#include "editor/ai/ai_image_generation.h"
#include "editor/core/node.h"
#include "models/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ltt::editor {
class EditorState;
}

namespace ltt::editor::ai {

class AIImageService : public QObject {
    Q_OBJECT
public:
    // Asks the user for a folder; empty when none was chosen.
    using FolderPicker = std::function<QString()>;
    using Clock = std::function<qint64()>;

    explicit AIImageService(QObject* parent = nullptr);

    void notifyNodeUpdated(NodeId node, const Json& attributes);

    // Creates the node's picture task; never throws. A blank prompt, a refused or failed create
    // and a missing task id end in the node's error state. Nothing while the node's task is
    // being created already: a second paid task would start.
    [[nodiscard]] QCoro::Task<> startImageGeneration(QPointer<EditorState> state, NodeId node);
    // Whether the node's task is being created: its block shows "generating" without a task id.
    [[nodiscard]] bool isCreatingTask(NodeId node) const { return m_creating.contains(node); }
    // Throws std::runtime_error without a signed-in user; every other failure is an error result.
    [[nodiscard]] QCoro::Task<AIImageTaskResult> createImageGenerationTask(AIImageRequest request);
    // Never throws: a refused poll keeps the task generating, a failed one is an error result.
    [[nodiscard]] QCoro::Task<AIImageTaskResult> pollImageGenerationTask(QString taskId);
    // One poll of the node's task written into the node.
    [[nodiscard]] QCoro::Task<> applyImagePollResult(QPointer<EditorState> state, NodeId node);

    // Merges the attributes into the node (other keys stay) and announces the node; a node
    // that is gone or a refused transaction writes a console line and nothing else.
    void updateImageNodeAttributes(EditorState* state, NodeId node, const Json& attributes);
    void markImageNodeError(EditorState* state, NodeId node, const QString& message);

    // "insert", "download" or "regenerate" on a completed node; toasts go to `context`.
    [[nodiscard]] QCoro::Task<> applyImageAction(QPointer<EditorState> state, NodeId node, QString action,
                                                 QPointer<QWidget> context = {});
    [[nodiscard]] QCoro::Task<> insertGeneratedImage(QPointer<EditorState> state, NodeId node, QString url,
                                                     QPointer<QWidget> context = {});
    [[nodiscard]] QCoro::Task<> downloadGeneratedImage(QString url, QPointer<QWidget> context = {});
    [[nodiscard]] QCoro::Task<> regenerateImage(QPointer<EditorState> state, NodeId node);

    void setFolderPicker(FolderPicker picker) { m_folderPicker = std::move(picker); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // The node's attributes after the change.
    void nodeUpdated(ltt::editor::NodeId node, const ltt::Json& attributes);

private:
    [[nodiscard]] qint64 nowMs() const;

    FolderPicker m_folderPicker;
    Clock m_clock;
    QSet<NodeId> m_creating;
};

// Removes the block in one undo step; a refusal is a console line.
void deleteImageGeneratorNode(EditorState* state, NodeId node);

// The address the inserted image block gets: a full web address as it is, else the storage
// domain, "/" and the key; none when a key meets no storage domain.
[[nodiscard]] std::optional<QString> insertedImageAddress(const QString& url, const std::optional<QString>& domain);

// One registry per process of the image services by engine and by node, with a default: the
// first service registered.
class AIImageServiceRegistry {
public:
    static AIImageServiceRegistry& instance();

    void registerImageService(const std::optional<QString>& engineName, const QString& nodeId,
                              std::shared_ptr<AIImageService> service);
    [[nodiscard]] std::shared_ptr<AIImageService> lookupImageService(const std::optional<QString>& engineName,
                                                                     const QString& nodeId) const;
    void releaseImageService(const QString& nodeId);
    [[nodiscard]] std::shared_ptr<AIImageService> serviceForNode(const Node& node) const;
    // The node's service; the first lookup in an empty registry makes and registers it.
    [[nodiscard]] std::shared_ptr<AIImageService> ensureImageService(const Node& node);

    [[nodiscard]] static QString nodeKey(const QString& nodeId) { return QStringLiteral("node:") + nodeId; }
    [[nodiscard]] static QString engineKey(const QString& name) { return QStringLiteral("engine:") + name; }
    [[nodiscard]] static QString nodeIdText(NodeId node) { return QString::number(node); }

    // Empties the registry; for tests.
    void reset();

private:
    QHash<QString, std::shared_ptr<AIImageService>> m_services;
    std::shared_ptr<AIImageService> m_default;
};

} // namespace ltt::editor::ai
