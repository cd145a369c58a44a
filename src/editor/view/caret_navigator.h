#pragma once

#include "editor/core/selection.h"

#include <optional>

namespace ltt::editor {

class BlockView;
class DocumentLayout;
class Node;

enum class CaretMove {
    left,
    right,
    wordLeft,
    wordRight,
    up,
    down,
    lineStart,
    lineEnd,
    documentStart,
    documentEnd,
    pageUp,
    pageDown,
};

// Where the caret goes for a movement key, read from the laid-out blocks: by grapheme and word
// inside a text, across block boundaries in reading order, by line at a kept x, and by page.
class CaretNavigator {
public:
    explicit CaretNavigator(DocumentLayout& layout) : m_layout(layout) {}

    // `goalX` (document x) is what up and down keep between presses; it is read and updated.
    [[nodiscard]] std::optional<Position> move(const Position& from, CaretMove move, qreal* goalX, qreal pageHeight);

    // The nearest selectable block before or after a node in reading order.
    [[nodiscard]] BlockView* previousSelectable(const Node& node);
    [[nodiscard]] BlockView* nextSelectable(const Node& node);

private:
    std::optional<Position> horizontal(const Position& from, bool forward, bool byWord);
    std::optional<Position> vertical(const Position& from, int direction, qreal* goalX);

    DocumentLayout& m_layout;
};

} // namespace ltt::editor
