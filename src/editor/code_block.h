#pragma once

// The "code" block's data and editing: its node, the languages its picker offers, the keys that
// behave differently inside it (Enter breaks the line, Tab indents, formatting characters are
// typed as they are) and the reading of Markdown's fenced code.

#include "editor/core/html_decoder.h"
#include "editor/core/node.h"
#include "editor/view/shortcuts.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ltt::editor {

class EditorState;
class EditorWidget;

// The picker's entries, in this order: "auto", "bash", "c", "cpp", "go", "java", "javascript",
// "json", "kotlin", "php", "python", "swift", "typescript". "auto" stands for no language.
[[nodiscard]] const QStringList& codeBlockLanguages();
// The entries the highlighter colours and detects among: the list without "auto" and "c".
[[nodiscard]] const QStringList& highlightedCodeLanguages();
// "python" → "Python"; the rest of the text unchanged.
[[nodiscard]] QString capitalizeFirst(const QString& text);
// The block's "language" text; none when it is absent, null or empty.
[[nodiscard]] std::optional<QString> codeBlockLanguage(const Node& node);

// A new "code" node; no language is stored as null (automatic detection).
[[nodiscard]] NodePtr buildCodeBlockNode(const std::optional<QString>& content = std::nullopt,
                                         const std::optional<QString>& language = std::nullopt);

// Stores the language ("auto" stores null) and puts the caret at the end of the block's text.
bool setCodeLanguage(EditorState& state, const Node& code, const QString& language);

// Inserts the text at a collapsed selection; does nothing over a range or without a selection.
bool insertTextAtCursor(EditorState& state, const QString& text);

// The code block a selection's end lies in, with the selection; none outside code blocks.
[[nodiscard]] const Node* codeBlockAtSelection(const EditorState& state);

// The character entries that lead the article page's list: "\n", " ", "/", "_", "*", "~" are
// inserted literally at a caret inside a code block.
[[nodiscard]] CharacterShortcutList codeBlockCharacterEvents();
// Shift+Enter, Ctrl+V, Ctrl+A, Tab and Shift+Tab inside a code block.
[[nodiscard]] CommandShortcutList codeBlockCommands();

// The command handlers, for their tests and the context menu.
CommandResult leaveCodeBlock(EditorWidget& editor);
CommandResult pasteInCodeBlock(EditorWidget& editor);
CommandResult selectAllInCodeBlock(EditorWidget& editor);
CommandResult indentCodeLine(EditorWidget& editor);
CommandResult outdentCodeLine(EditorWidget& editor);

// Inserts the clipboard's plain text, unchanged, at the selection's end in the code block.
bool pasteIntoCodeBlock(EditorState& state, const QString& plainText);

// Markdown's <pre><code class="language-x">: one "code" node whose text has its trailing white
// space removed; the language is the first "language-" class, none without one.
[[nodiscard]] HtmlDecoder::ElementReader codeBlockMarkdownParser();

} // namespace ltt::editor
