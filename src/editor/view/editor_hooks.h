#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ltt::editor {

// Process-wide settings of the editor component that a host installs once when its first editor
// page starts; they hold for every editor of the run.

// The host's translation lookup for the component's own texts, asked with "editor." + name; it
// answers none for a key it has no text for, and the component then uses its built-in English.
using EditorTranslator = std::function<std::optional<QString>(const QString& key)>;
void setEditorTranslator(EditorTranslator translator);

// The text of one of the component's names ("image", "heading1", "fontColorRed", …). Read each
// time a text is shown, so a language switch shows at once.
[[nodiscard]] QString editorText(const QString& name);
// The built-in English text of a name; empty for a name the component does not know.
[[nodiscard]] QString builtInEditorText(const QString& name);
// Every name with a built-in text (a host checks its translation files against it).
[[nodiscard]] QStringList builtInEditorTextNames();

// The block types over whose selected text the floating toolbar appears and that count as text
// blocks for the toolbar items' tests. Starts as "paragraph", "numbered_list", "bulleted_list",
// "quote", "todo_list", "heading".
[[nodiscard]] QStringList& textBlockTypes();
void addTextBlockType(const QString& type);
[[nodiscard]] bool isInTextBlockTypes(const QString& type);

// The inline attributes that typed text takes over from the text before the caret. Starts as
// "bold", "italic", "underline", "strikethrough", "font_color", "bg_color", "code".
[[nodiscard]] QStringList& carriedOverInlineAttributes();

} // namespace ltt::editor
