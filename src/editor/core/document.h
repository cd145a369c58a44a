#pragma once

#include "editor/core/node.h"
#include "editor/core/selection.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::editor {

// What a document shares with its nodes; internal.
struct DocumentData {
    NodePtr root;
    // Every node of the tree, the root included, from the first lookup on: a document that is
    // only read, converted or saved never pays for the index.
    QHash<NodeId, Node*> nodes;
    bool indexed = false;
    Json extraMembers;            // members of the stored object other than "document"
    std::vector<std::string> keyOrder;
    bool live = false;            // held by an editor state: changes only through transactions
    quint64 version = 0;          // raised by every change
};

// A tree of nodes under one root, normally of type "page". Stored as {"document": root}.
class Document {
public:
    // An empty page (no children), the container copies are built in.
    Document();
    explicit Document(NodePtr root);
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    [[nodiscard]] static std::optional<Document> fromJson(const Json& value, QString* error = nullptr);
    [[nodiscard]] static std::optional<Document> fromJsonText(const QByteArray& utf8, QString* error = nullptr);
    [[nodiscard]] static std::optional<Document> fromJsonText(const QString& text, QString* error = nullptr);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QByteArray toJsonText(int indent = -1) const;
    // A deep copy with fresh node ids, free to be written directly.
    [[nodiscard]] Document clone() const;

    [[nodiscard]] const Node& root() const { return *d->root; }
    [[nodiscard]] Node& root() { return *d->root; }
    [[nodiscard]] const NodeList& topLevelBlocks() const { return d->root->children(); }
    // The node at a path (the root for the empty path), or nullptr.
    [[nodiscard]] const Node* nodeAtPath(const Path& path) const;
    [[nodiscard]] Node* nodeAtPath(const Path& path);
    [[nodiscard]] const Node* nodeById(NodeId id) const;
    [[nodiscard]] Node* nodeById(NodeId id);
    [[nodiscard]] int nodeCount() const;

    // Every node below the root, depth first in document order.
    void forEachNode(const std::function<void(const Node&)>& visit) const;
    // The nodes from the one at `from` to the one at `to`, in document order, both included.
    [[nodiscard]] std::vector<const Node*> nodesBetween(const Path& from, const Path& to) const;
    // Every node the selection touches, nested ones included, in document order.
    [[nodiscard]] std::vector<const Node*> nodesInSelection(const Selection& selection) const;
    // The touched nodes without those whose parent is touched too (they travel with it).
    [[nodiscard]] std::vector<const Node*> selectedBlocks(const Selection& selection) const;

    // The position itself when it exists, else the nearest one that does (offsets are clamped to
    // the text, or to 0..1 in a block without text); none only for a document without blocks.
    [[nodiscard]] std::optional<Position> validPosition(const Position& position) const;
    [[nodiscard]] std::optional<Selection> validSelection(const Selection& selection) const;

    [[nodiscard]] bool contentEquals(const Document& other) const;
    [[nodiscard]] quint64 version() const { return d->version; }
    [[nodiscard]] bool isLive() const { return d->live; }

private:
    friend class EditorState;
    friend class StepRunner;
    friend class Transaction;
    [[nodiscard]] DocumentData* data() const { return d.get(); }
    // Builds the index of nodes by id, unless an earlier lookup did.
    void index() const;

    std::unique_ptr<DocumentData> d;
};

// A page with one empty paragraph: the content of a new document.
[[nodiscard]] Document blankDocument();

} // namespace ltt::editor
