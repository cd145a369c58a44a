#pragma once

// The fixed toolbar's items, when each is enabled or active for the selection, and what each
// does: the core of the toolbar, free of widgets so it is tested on editor states alone.

#include "editor/core/delta.h"
#include "editor/core/selection.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::editor {

class Document;
class EditorState;

struct ToolbarButtonItem {
    QString id;
    QString glyph;           // asset of the stock icon, used without an editor icon
    QString editorIconName;  // one of the component's icons; empty for none
    QString key;
    QString label;
};

struct ToolbarButtonGroup {
    QString name;
    std::vector<ToolbarButtonItem> items;
};

struct ToolbarItemState {
    bool isActive = false;
    bool isEnabled = true;
    friend bool operator==(const ToolbarItemState&, const ToolbarItemState&) = default;
};

// headingButtons, formatButtons, alignButtons, listButtons, colorButtons, insertButtons.
[[nodiscard]] std::vector<ToolbarButtonGroup> toolbarButtonGroups();

// "paragraph", "numbered_list", "bulleted_list", "quote", "todo_list", "heading".
[[nodiscard]] bool isToolbarTextType(const QString& type);
[[nodiscard]] bool isTextSelection(const Document& document, const std::optional<Selection>& selection);
[[nodiscard]] bool isSingleTextBlock(const Document& document, const std::optional<Selection>& selection);
[[nodiscard]] bool isSingleTextBlockOutsideTable(const Document& document, const std::optional<Selection>& selection);
// Whether every run of the selected text passes; false for a caret and for an empty cut of one
// block. Over several blocks those without text are skipped.
[[nodiscard]] bool allRunsInSelection(const Document& document, const std::optional<Selection>& selection,
                                      const std::function<bool(const TextRun&)>& test);

[[nodiscard]] ToolbarItemState computeToolbarItemState(const ToolbarButtonItem& item, const Document& document,
                                                       const std::optional<Selection>& selection);

// The actions that are transactions of the state; each answers whether it changed anything.
bool toggleHeading(EditorState& state, int level);
bool toggleBlockAlign(EditorState& state, const QString& align);
// Each touched block becomes `type`, or a paragraph when it already is one.
bool toggleBlockType(EditorState& state, const QString& type);
bool insertDivider(EditorState& state);
bool insertTable(EditorState& state);

} // namespace ltt::editor
