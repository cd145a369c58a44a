#pragma once

#include "editor/core/selection.h"
#include "editor/core/text_change.h"

#include <vector>

namespace ltt::editor {

// How positions of the document before a change find their place after it. Every applied
// transaction (and every undo and redo) yields one; the editor maps its selection through it,
// and so can anyone who keeps a position of their own (an AI block's stored selection).
class PositionMap {
public:
    void addInsertedNodes(const Path& parent, int index, int count);
    void addRemovedNodes(const Path& parent, int index, int count);
    // A node went from `from` to `to` (read after it was taken out): positions inside it follow it.
    void addMovedNode(const Path& from, const Path& to);
    void addTextChange(const Path& path, const TextChange& change);
    // The text of a node was replaced as a whole: offsets are kept, clamped to the new length.
    void addTextReplaced(const Path& path, int newLength);
    void append(const PositionMap& other);

    // A position inside a removed node lands at the start of the block now in its place;
    // Document::validPosition settles it if nothing is there.
    [[nodiscard]] Position map(const Position& position, int assoc = 1) const;
    [[nodiscard]] Selection map(const Selection& selection) const;
    [[nodiscard]] bool isEmpty() const { return m_steps.empty(); }

private:
    struct Step {
        enum class Kind { inserted, removed, moved, text, replaced };
        Kind kind = Kind::inserted;
        Path path;  // parent for node steps, the text's node for text steps
        int index = 0;
        int count = 0;
        TextChange change;
        Path to;  // moved: the node's path afterwards
    };
    std::vector<Step> m_steps;
};

} // namespace ltt::editor
