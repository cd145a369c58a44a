/*
 * Records what a change did to the tree and to texts as a list of steps, and replays them on a
 * position to find its new place. Each step's paths are those of the document as the steps before
 * it left it, so steps must be added in the order they were applied. Mapping a selection maps its
 * ends one by one.
 */
#include "editor/core/position_map.h"

namespace ltt::editor {

void PositionMap::addInsertedNodes(const Path& parent, int index, int count)
{
    m_steps.push_back({Step::Kind::inserted, parent, index, count, {}, {}});
}

void PositionMap::addRemovedNodes(const Path& parent, int index, int count)
{
    m_steps.push_back({Step::Kind::removed, parent, index, count, {}, {}});
}

void PositionMap::addMovedNode(const Path& from, const Path& to)
{
    Step step{Step::Kind::moved, from, 0, 0, {}, {}};
    step.to = to;
    m_steps.push_back(std::move(step));
}

void PositionMap::addTextChange(const Path& path, const TextChange& change)
{
    m_steps.push_back({Step::Kind::text, path, 0, 0, change, {}});
}

void PositionMap::addTextReplaced(const Path& path, int newLength)
{
    // For this kind `count` holds the new text length, not a number of nodes.
    m_steps.push_back({Step::Kind::replaced, path, 0, newLength, {}, {}});
}

void PositionMap::append(const PositionMap& other)
{
    // The other map's steps run after these, so it must describe the later change.
    m_steps.insert(m_steps.end(), other.m_steps.begin(), other.m_steps.end());
}

Position PositionMap::map(const Position& position, int assoc) const
{
    Position result = position;
    for (const Step& step : m_steps) {
        switch (step.kind) {
        case Step::Kind::inserted:
        case Step::Kind::removed: {
            // The parent's depth is the place of the child index in a deeper path, and only that
            // index shifts. Three nodes inserted at index 2 under [1] turn [1, 4, 0] into [1, 7,
            // 0].
            const int level = step.path.size();
            if (!step.path.isAncestorOf(result.path))
                break;
            const int at = result.path[level];
            std::vector<int> indexes = result.path.indexes();
            if (step.kind == Step::Kind::inserted) {
                if (at >= step.index)
                    indexes[size_t(level)] += step.count;
                result.path = Path(std::move(indexes));
            } else if (at >= step.index + step.count) {
                // With two nodes removed at index 1 of the root, [3] becomes [1]; [1], [2] and
                // whatever lies in them fall to the next branch and become [1] at offset 0.
                indexes[size_t(level)] -= step.count;
                result.path = Path(std::move(indexes));
            } else if (at >= step.index) {
                result = Position{step.path.child(step.index), 0};
            }
            break;
        }
        case Step::Kind::moved: {
            if (step.path == result.path || step.path.isAncestorOf(result.path)) {
                // The moved node's old path is swapped for the new one and the rest is kept: after
                // a move from [2] to [0, 1], [2, 3] is [0, 1, 3].
                std::vector<int> indexes = step.to.indexes();
                const std::vector<int>& own = result.path.indexes();
                indexes.insert(indexes.end(), own.begin() + step.path.size(), own.end());
                result.path = Path(std::move(indexes));
                break;
            }
            // For other positions a move is a removal followed by an insertion, in that order
            // because `to` counts without the node. Moving [0] to [2] takes [1] to [0], while [3]
            // goes to [2] and back to [3].
            PositionMap around;
            around.addRemovedNodes(step.path.parent(), step.path.last(), 1);
            around.addInsertedNodes(step.to.parent(), step.to.last(), 1);
            result = around.map(result, assoc);
            break;
        }
        case Step::Kind::text:
            if (result.path == step.path)
                result.offset = step.change.mapOffset(result.offset, assoc);
            break;
        case Step::Kind::replaced:
            if (result.path == step.path)
                result.offset = std::min(result.offset, step.count);
            break;
        }
    }
    return result;
}

Selection PositionMap::map(const Selection& selection) const
{
    if (selection.isCollapsed()) {
        // Mapped once and used for both ends, so a caret stays a caret.
        const Position at = map(selection.start);
        return {at, at};
    }
    // A range keeps text inserted at its edges outside of it.
    const bool backward = selection.isBackward();
    // The sides depend on document order, so a backward selection is put in order for mapping and
    // turned back afterwards.
    const Position first = map(backward ? selection.end : selection.start, 1);
    const Position last = map(backward ? selection.start : selection.end, -1);
    return backward ? Selection{last, first} : Selection{first, last};
}

} // namespace ltt::editor
