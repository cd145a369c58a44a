#pragma once

// The closed set of changes a transaction is made of. Each carries what it needs to be undone
// without looking at anything else: removed nodes travel inside the step, attribute writes keep
// the old values, text edits keep the exact ops they replaced. Internal to the editor core.

#include "editor/core/document.h"
#include "editor/core/position_map.h"
#include "editor/core/transaction_event.h"

#include <optional>
#include <vector>

namespace ltt::editor {

struct AttributeWrite {
    std::string key;
    std::optional<Json> before;  // none: the key was absent
    Json after;
};

struct NodeContent {
    QString type;
    Json attributes = Json::object();
    std::optional<Delta> delta;
    int deltaKey = 0;
};

struct Step {
    enum class Kind { insertNodes, removeNodes, moveNode, setAttributes, replaceContent, editText };

    Kind kind = Kind::setAttributes;
    NodeId target = 0;  // the parent for node steps, else the node itself

    // insertNodes / removeNodes
    int index = 0;
    std::vector<NodeId> ids;
    std::vector<NodePtr> held;  // the nodes while they are out of the document

    // moveNode: `target` goes from child `fromIndex` of `fromParent` to child `index` of
    // `toParent`; until the first run only `toPath` is known.
    NodeId fromParent = 0;
    int fromIndex = 0;
    NodeId toParent = 0;
    Path toPath;

    // setAttributes
    std::vector<AttributeWrite> writes;

    // replaceContent
    NodeContent before;
    NodeContent after;

    // editText
    DeltaSplice splice;
    TextChange change;
    TextChange inverse;

    // A step that writes nothing new (an update without values) still counts as a change.
    [[nodiscard]] bool isNoop() const;
    // The nodes whose content or place the step touches (for folding history writes).
    [[nodiscard]] std::vector<NodeId> touchedNodes() const;
};

// Runs steps forward (apply, redo) and backward (undo) on a document, reporting what moved.
class StepRunner {
public:
    StepRunner(Document& document, PositionMap& map, DocumentChange& change)
        : m_document(document), m_map(map), m_change(change)
    {
    }

    // False, with the document untouched, when the step does not fit the document.
    bool forward(Step& step, QString* error);
    bool backward(Step& step, QString* error);

    [[nodiscard]] static NodeContent contentOf(const Node& node);

private:
    bool insert(Step& step, QString* error);
    bool remove(Step& step, QString* error);
    bool move(Step& step, bool undo, QString* error);
    bool writeAttributes(Step& step, bool undo, QString* error);
    bool replaceContent(Step& step, bool undo, QString* error);
    bool editText(Step& step, bool undo, QString* error);
    Node* nodeFor(NodeId id, QString* error, const char* what);

    Document& m_document;
    PositionMap& m_map;
    DocumentChange& m_change;
};

} // namespace ltt::editor
