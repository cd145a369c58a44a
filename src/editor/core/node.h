#pragma once

#include "editor/core/delta.h"
#include "editor/core/node_list.h"
#include "editor/core/path.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ltt::editor {

struct DocumentData;
// Identifies a node for as long as the program runs (never saved). Undo and redo bring back
// the same node with the same id; a copy gets a new one.
using NodeId = quint64;

// One block of a document: a type ("paragraph", "heading", …), attributes (the stored "data"
// object, in its key order, nulls kept), an optional text (the "delta" member of the data,
// held as a Delta) and children. Nodes of a document that an editor state holds change only
// through transactions; a node that is in no document, or in a document of its own (a copy),
// may be written directly.
class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // `data` is the stored data object; a readable "delta" member becomes the node's text.
    [[nodiscard]] static NodePtr create(const QString& type, Json data = Json::object(),
                                        std::vector<NodePtr> children = {});
    [[nodiscard]] static NodePtr create(const QString& type, Delta text, Json attributes = Json::object(),
                                        std::vector<NodePtr> children = {});
    // {"type": …, "data": {…}, "children": […]}; any other members are kept as they are.
    [[nodiscard]] static NodePtr fromJson(const Json& value, QString* error = nullptr);
    [[nodiscard]] Json toJson() const;
    // A deep copy (or one without the children) with fresh ids and the same extra information.
    [[nodiscard]] NodePtr clone(bool withChildren = true) const;

    [[nodiscard]] NodeId id() const { return m_id; }
    [[nodiscard]] const QString& type() const { return m_type; }

    // The data without its "delta" member.
    [[nodiscard]] const Json& attributes() const { return m_attributes.is_null() ? emptyAttributes() : m_attributes; }
    [[nodiscard]] const Json& attribute(std::string_view key) const;
    // A text attribute; empty when absent or of another kind.
    [[nodiscard]] QString stringAttribute(std::string_view key) const;
    [[nodiscard]] bool hasAttribute(std::string_view key) const;
    // The data as stored: the attributes with the text under "delta", in the stored key order.
    [[nodiscard]] Json data() const;

    // The text, or nullptr for a block that carries none (a divider, an image, a table).
    [[nodiscard]] const Delta* delta() const { return m_delta ? &*m_delta : nullptr; }
    [[nodiscard]] bool hasText() const { return m_delta.has_value(); }
    [[nodiscard]] QString plainText() const { return m_delta ? m_delta->plainText() : QString(); }
    [[nodiscard]] int textLength() const { return m_delta ? m_delta->length() : 0; }
    // The highest offset a position in the node takes: the text's length, or 1 for a block
    // without text, where 0 is before the box and 1 after it.
    [[nodiscard]] int endOffset() const { return m_delta ? m_delta->length() : 1; }

    [[nodiscard]] const Node* parent() const { return m_parent; }
    [[nodiscard]] Node* parent() { return m_parent; }
    [[nodiscard]] int index() const;
    [[nodiscard]] const NodeList& children() const { return m_children; }
    [[nodiscard]] int childCount() const { return int(m_children.size()); }
    [[nodiscard]] const Node* child(int index) const;
    [[nodiscard]] Node* child(int index);
    [[nodiscard]] const Node* firstChild() const { return child(0); }
    [[nodiscard]] const Node* lastChild() const { return child(childCount() - 1); }
    [[nodiscard]] const Node* nextSibling() const;
    [[nodiscard]] const Node* previousSibling() const;
    // Follows the last child down to a node without children (the node itself when it has none).
    [[nodiscard]] const Node* deepestLastDescendant() const;
    // The next node in document order (depth first), or nullptr at the end.
    [[nodiscard]] const Node* nextInDocument() const;

    [[nodiscard]] Path path() const;
    [[nodiscard]] int depth() const;
    // The parent, its parent, … up to the root.
    [[nodiscard]] std::vector<const Node*> ancestors() const;
    [[nodiscard]] const Node* ancestorOfType(const QString& type) const;
    [[nodiscard]] bool isAncestorOf(const Node& other) const;

    [[nodiscard]] bool isInDocument() const { return m_owner != nullptr; }
    // True while the node belongs to the document of an editor state.
    [[nodiscard]] bool isLive() const;

    // Information for the running program only (a placeholder's widget key, …): never saved,
    // not part of content equality, free to write at any time.
    [[nodiscard]] QVariantMap& extraInfo() { return m_extraInfo; }
    [[nodiscard]] const QVariantMap& extraInfo() const { return m_extraInfo; }

    // Direct writes, for nodes that are not live. They refuse (false, with a warning) on a node
    // of an editor state's document: those change through transactions.
    bool setType(const QString& type);
    bool setAttribute(std::string_view key, const Json& value);
    bool updateAttributes(const Json& attributes);
    bool setDelta(std::optional<Delta> delta);
    bool insertChild(int index, NodePtr child);
    bool appendChild(NodePtr child);
    NodePtr takeChild(int index);

    // The one write allowed on a live node: for a field that mirrors its text into an attribute
    // on every key press. It is not recorded for undo and announced to nobody; the value is
    // saved with the node. "delta" cannot be written this way.
    void writeAttributeUntracked(std::string_view key, const Json& value);

    // Same type, data and children (ids and extra information aside).
    [[nodiscard]] bool contentEquals(const Node& other) const;

private:
    // `create` hands in a null to assign the attributes itself, so that no object is made
    // only to be replaced.
    explicit Node(Json attributes = Json());
    static const Json& emptyAttributes();
    static NodePtr read(const Json& value, QString* error, int depth);
    friend class Document;
    friend class NodeList;
    friend class StepRunner;

    bool refuseLiveWrite(const char* what) const;
    void attach(DocumentData* owner);
    void detach();
    // Unchecked structure changes: the caller keeps the document valid.
    void insertChildren(int index, std::vector<NodePtr> nodes);
    std::vector<NodePtr> takeChildren(int index, int count);
    void assignData(Json data);
    void putAttribute(const std::string& key, const Json& value);

    NodeId m_id;
    QString m_type;
    // Null while the node has none, as most blocks do: an empty object would cost each of
    // them an allocation. `attributes()` hands out an empty object then.
    Json m_attributes;
    std::optional<Delta> m_delta;
    int m_deltaKey = 0;  // where "delta" stands among the data's keys
    NodeList m_children;
    Node* m_parent = nullptr;
    NodeList::Chunk* m_chunk = nullptr;  // where the node stands among its parent's children
    int m_slot = 0;
    DocumentData* m_owner = nullptr;
    QVariantMap m_extraInfo;
    // The stored shape, so that writing gives back what was read.
    Json m_extraMembers;                 // members other than type, data and children
    std::vector<std::string> m_keyOrder; // empty when the members came in the usual order
    bool m_writeData = true;
    bool m_writeChildren = false;
};

} // namespace ltt::editor
