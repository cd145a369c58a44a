#pragma once

#include "editor/core/path.h"

#include <compare>
#include <optional>

namespace ltt::editor {

// A place in the document: a node and an offset into its text (UTF-16 code units). Blocks
// without text use offset 0.
struct Position {
    Path path;
    int offset = 0;

    friend bool operator==(const Position&, const Position&) = default;
    friend std::strong_ordering operator<=>(const Position& a, const Position& b)
    {
        if (auto c = a.path <=> b.path; c != 0)
            return c;
        return a.offset <=> b.offset;
    }

    [[nodiscard]] Json toJson() const;
    // {"path": [..], "offset": n}; a missing offset reads as 0.
    [[nodiscard]] static std::optional<Position> fromJson(const Json& value);
};

// Where the caret is (start == end) or what is selected. `start` is where the selection began
// and may lie after `end` (a selection made backwards); normalized() puts them in order.
struct Selection {
    Position start;
    Position end;

    [[nodiscard]] static Selection collapsed(const Position& at) { return {at, at}; }
    [[nodiscard]] static Selection collapsed(const Path& path, int offset) { return collapsed(Position{path, offset}); }
    [[nodiscard]] static Selection single(const Path& path, int startOffset, int endOffset)
    {
        return {{path, startOffset}, {path, endOffset}};
    }

    [[nodiscard]] bool isCollapsed() const { return start == end; }
    [[nodiscard]] bool isBackward() const { return end < start; }
    [[nodiscard]] bool isWithinOneBlock() const { return start.path == end.path; }
    [[nodiscard]] Selection normalized() const { return isBackward() ? Selection{end, start} : *this; }

    friend bool operator==(const Selection&, const Selection&) = default;

    // {"start": {"path": [..], "offset": n}, "end": {…}}, the form blocks keep a selection in.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static std::optional<Selection> fromJson(const Json& value);
};

enum class SelectionType {
    normal,      // a caret or a text range
    wholeBlock,  // whole blocks are selected (a block's menu is open on them)
};

// Why the selection changed; the view and the toolbar react differently to each.
enum class SelectionReason {
    uiEvent,          // the user moved the caret or selected
    transaction,      // an applied transaction set or moved it
    undo,
    redo,
    searchHighlight,  // find and replace marks a match
};

// Extra information keys that travel with a selection update.
inline constexpr char kSelectionExtraInfoDisableToolbar[] = "selectionExtraInfoDisableToolbar";
inline constexpr char kSelectionExtraInfoDoNotAttachTextService[] = "selectionExtraInfoDoNotAttachTextService";

} // namespace ltt::editor
