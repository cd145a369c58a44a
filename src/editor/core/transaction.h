#pragma once

#include "editor/core/document.h"
#include "editor/core/text_change.h"

#include <optional>
#include <string>
#include <vector>

namespace ltt::editor {

enum class HistoryGrouping {
    automatic,          // typing into one block within a short time joins the previous undo step
    startNew,           // always a step of its own
    mergeWithPrevious,  // always joins the previous undo step
};

// A list of changes to make to a document, applied at once by EditorState::apply.
//
// Changes run in the order they were added; a path refers to the document as the changes
// before it left it, and text offsets to the node's text as the changes before it left it.
// Changes addressed to a node (deleteNode, updateNode, text edits) follow that node wherever
// earlier changes moved it. The selection helpers (formatSelection, toggleAttribute,
// deleteSelection) read the document as it was when the transaction was made: add them before
// other changes to the same blocks.
//
// A transaction belongs to the document it was made for and to that document's state at the
// time: once anything else changed the document, applying it is refused.
class Transaction {
public:
    explicit Transaction(const Document& document);
    ~Transaction();
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) noexcept;

    [[nodiscard]] const Document& document() const { return *m_document; }

    Transaction& insertNode(const Path& path, NodePtr node);
    // Inserts the nodes one after the other, the first at `path`; later siblings move down.
    Transaction& insertNodes(const Path& path, std::vector<NodePtr> nodes);
    // Removes the node with its children.
    Transaction& deleteNode(const Node& node);
    Transaction& deleteNodes(const std::vector<const Node*>& nodes);
    Transaction& deleteNodesAt(const Path& path, int count = 1);
    // Moves the node with its children to `toPath`, read in the document with the node already
    // taken out. The node keeps its id, so whatever is keyed by it (an AI block's state) stays.
    Transaction& moveNode(const Node& node, const Path& toPath);
    // Merges the values into the node's attributes; a null value is stored as null. A "delta"
    // value replaces the node's text. An update without any value still counts as a change
    // (it is saved and redrawn).
    Transaction& updateNode(const Node& node, const Json& attributes);
    // Turns the node into one of `type` whose attributes are exactly `attributes`, keeping its
    // children. A "delta" in the attributes replaces the text; without one the text stays.
    Transaction& formatNode(const Node& node, const QString& type, const Json& attributes);

    Transaction& insertText(const Node& node, int offset, const QString& text, const Json& attributes = Json());
    Transaction& insertDelta(const Node& node, int offset, const Delta& delta);
    Transaction& deleteText(const Node& node, int offset, int length);
    // Replaces a range by a text; without attributes the new text takes those of the range's
    // first character.
    Transaction& replaceText(const Node& node, int offset, int length, const QString& text,
                             const std::optional<Json>& attributes = std::nullopt);
    // Sets inline attributes on a range; a null value removes the attribute.
    Transaction& formatText(const Node& node, int offset, int length, const Json& attributes);
    Transaction& applyTextChange(const Node& node, const TextChange& change);

    // Formats the text of every block the selection touches, each within the selection.
    Transaction& formatSelection(const Selection& selection, const Json& attributes);
    // Removes an inline attribute from the selected text when every selected character has it
    // set to true, and sets it to true everywhere otherwise. A caret changes nothing.
    Transaction& toggleAttribute(const Selection& selection, const std::string& key);
    // Deletes the selected content; across blocks the first block keeps its text before the
    // selection followed by the last block's text after it, and what followed the selection
    // inside removed blocks moves under the first block. The caret goes to the start.
    Transaction& deleteSelection(const Selection& selection);

    // The selection once the transaction is applied (in the document as it will then be).
    // Without either call the current selection is carried through the changes.
    Transaction& setSelectionAfter(const Selection& selection);
    Transaction& clearSelectionAfter();
    Transaction& setSelectionExtraInfo(const Json& extraInfo);
    [[nodiscard]] const std::optional<std::optional<Selection>>& selectionAfter() const { return m_selectionAfter; }
    [[nodiscard]] const Json& selectionExtraInfo() const { return m_selectionExtraInfo; }

    // Transactions that stay out of the history (an AI block writing each streamed chunk) are
    // not undone on their own; their attribute writes join the next recorded change of the
    // same node, so undoing that change takes the node back to before the stream.
    Transaction& setRecordInHistory(bool record);
    Transaction& setHistoryGrouping(HistoryGrouping grouping);
    [[nodiscard]] bool recordsInHistory() const { return m_recordInHistory; }
    [[nodiscard]] HistoryGrouping historyGrouping() const { return m_grouping; }

    // True when nothing but (maybe) the selection changes.
    [[nodiscard]] bool isEmpty() const { return m_commands.empty(); }
    [[nodiscard]] int size() const { return int(m_commands.size()); }

    struct Command {
        enum class Kind { insertNodes, deleteNode, deleteAt, move, update, format, text };
        Kind kind = Kind::update;
        Path path;
        int count = 0;
        NodeId node = 0;
        std::vector<NodePtr> nodes;
        Json attributes;
        QString type;
        TextChange change;
    };

private:
    friend class EditorState;
    Command& add(Command::Kind kind);

    const Document* m_document;
    quint64 m_version;
    std::vector<Command> m_commands;
    std::optional<std::optional<Selection>> m_selectionAfter;
    Json m_selectionExtraInfo;
    bool m_recordInHistory = true;
    HistoryGrouping m_grouping = HistoryGrouping::automatic;
};

} // namespace ltt::editor
