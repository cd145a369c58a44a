#pragma once

// The process-wide settings the editor pages make in the block-editor component when they start.
// They stay for the rest of the run; a later page makes them again, which changes nothing.

#include <QColor>
#include <QString>

#include <optional>

namespace ltt::editor {

class Node;

// The component takes its own texts (item names, the empty-line hint, toolbar and menu labels)
// from the application's translation files: name x is the key "editor." + x. A key the files do
// not carry keeps the component's built-in English.
void installEditorTranslations();

// The colour of a theme colour id stored in a block's "bgColor" or a table cell's background:
// "them_color_tint1" … "them_color_tint9", "theme_default_color" (the callout background for a
// callout, transparent for any other block) and the table-cell default id. Any other text is no
// theme colour (none), and the component reads it as a colour value.
[[nodiscard]] std::optional<QColor> resolveThemeColor(const Node& node, const QString& colorId);

// What the article page registers when it starts: translations, "callout" and "table" as text
// block types, "font_family" carried over to typed text, and resolveThemeColor as the block
// colour hook.
void installArticleEditorRegistrations();

} // namespace ltt::editor
