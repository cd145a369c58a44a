/*
 * Builds the editor's two standard shortcut tables: commands bound to key combinations, and
 * character shortcuts that reformat text as a character is typed. Small factories wrap an editing
 * operation, a caret move or an attribute in a handler that checks the editor's state first and
 * then tells its caller whether it took the input. The typing handlers share one path: read the
 * text before the caret, match a marker in it, then apply a single transaction that removes the
 * marker, formats, and places the caret. Both tables are built once, on first use, and handed out
 * by const reference.
 */
#include "editor/view/standard_shortcuts.h"

#include "editor/core/block_types.h"
#include "editor/core/table_editing.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_widget.h"
#include "editor/view/slash_menu.h"

#include <QRegularExpression>

namespace ltt::editor {

namespace {

using Result = CommandResult;

// Packs string literals into a shortcut. One entry may carry several alternatives separated by
// commas, as in "ctrl+y,ctrl+shift+z", and macKeys is given only where the binding differs there.
// The literals are read as Latin-1, so a character outside that set would come out wrong. The
// description is passed as a callable returning a copied string, not as plain text.
CommandShortcutPtr command(const char* key, const char* keys, const char* description, CommandShortcut::Handler handler,
                           const char* macKeys = "")
{
    return CommandShortcut::make(QString::fromLatin1(key), QString::fromLatin1(keys), std::move(handler),
                                 [d = QString::fromLatin1(description)] { return d; }, QString::fromLatin1(macKeys));
}

// Wraps an operation on the state alone. It takes a plain function pointer, so the lambdas passed
// to it must not capture anything; they exist to fix extra arguments, such as the word flag of
// deleteBackward.
CommandShortcut::Handler editingHandler(bool (*operation)(EditorState&))
{
    return [operation](EditorWidget& editor) {
        // Both conditions are needed before the operation runs: the document may be changed and
        // there is a place to change it. Otherwise the key is reported as ignored.
        if (!editor.state().isEditable() || !editor.state().selection())
            return Result::ignored;
        // The operation's bool is dropped on purpose of the return below: the key counts as
        // handled even when the operation changed nothing.
        operation(editor.state());
        editor.ensureCaretVisible();
        return Result::handled;
    };
}

// Unlike the editing handlers, this one asks only for a selection and not for an editable state,
// so the caret can be moved and a selection extended in a read-only document too.
CommandShortcut::Handler moveHandler(CaretMove move, bool extend)
{
    return [move, extend](EditorWidget& editor) {
        if (!editor.state().selection())
            return Result::ignored;
        editor.moveCaret(move, extend);
        return Result::handled;
    };
}

// The attribute name is copied into the handler as a QString. The toggle goes through the widget,
// not through an operation on the state, so editingHandler cannot be used for it.
CommandShortcut::Handler toggleHandler(const char* key)
{
    return [k = QString::fromLatin1(key)](EditorWidget& editor) {
        if (!editor.state().selection() || !editor.state().isEditable())
            return Result::ignored;
        editor.toggleInlineAttribute(k);
        return Result::handled;
    };
}

// Tab and Shift+Tab in a table cell that cannot indent walk the cells row by row.
bool moveToAdjacentCell(EditorWidget& editor, int direction)
{
    // The cell is found from the end of the selection. That node may be the cell itself or lie at
    // some depth inside it, so the search goes up to the nearest cell and takes its parent as the
    // table. A selection outside a table, or a cell without a position, gives false and leaves the
    // selection alone.
    const auto& sel = editor.state().selection();
    if (!sel)
        return false;
    const Node* node = editor.state().document().nodeAtPath(sel->end.path);
    const Node* cell = node ? (node->type() == blocks::kTableCell ? node : node->ancestorOfType(blocks::kTableCell)) : nullptr;
    const Node* table = cell ? cell->parent() : nullptr;
    const auto place = cell ? cellPosition(*cell) : std::nullopt;
    if (!table || !place)
        return false;
    const int rows = tableRowCount(*table);
    const int columns = tableColumnCount(*table);
    // Cells are numbered row by row, so stepping by one wraps between rows by itself. With 3
    // columns, the cell in row 0, column 2 has index 2; direction 1 gives 3, which is row 1,
    // column 0.
    int index = place->first * columns + place->second + direction;
    // The walk stops at either end of the table without wrapping round. The bound also keeps the
    // divisions below from running when the table has no columns, since rows * columns is then 0.
    for (; index >= 0 && index < rows * columns; index += direction) {
        const Node* next = tableCell(*table, index / columns, index % columns);
        // A cell that is missing or has no child offers no block for the caret, so the walk goes
        // on past it in the same direction.
        if (next && next->firstChild()) {
            editor.state().updateSelection(Selection::collapsed(next->firstChild()->path(), 0));
            editor.ensureCaretVisible();
            return true;
        }
    }
    return false;
}

// Builds the whole command table. Handlers that change the document check that it is editable
// themselves or leave the decision to a widget call; a result of ignored means that the command
// did not take the key. The first string of an entry is the key standardCommandShortcut() searches
// for, so renaming one breaks lookups by the old name.
CommandShortcutList buildCommands()
{
    CommandShortcutList list;
    // Undo and redo need an editable state but no selection. They report the key as handled
    // whether or not there was anything to undo or redo.
    list.push_back(command("undo", "ctrl+z", "Undo the last change",
                           [](EditorWidget& e) {
                               if (!e.state().isEditable())
                                   return Result::ignored;
                               e.undo();
                               return Result::handled;
                           },
                           "cmd+z"));
    list.push_back(command("redo", "ctrl+y,ctrl+shift+z", "Redo the change undone last",
                           [](EditorWidget& e) {
                               if (!e.state().isEditable())
                                   return Result::ignored;
                               e.redo();
                               return Result::handled;
                           },
                           "cmd+shift+z"));
    // Has no condition at all: it works without an earlier selection and in a read-only document.
    list.push_back(command("select all", "ctrl+a", "Select the whole document",
                           [](EditorWidget& e) {
                               editing::selectAll(e.state());
                               return Result::handled;
                           },
                           "cmd+a"));
    list.push_back(command("split the block", "enter", "Start a new block at the caret",
                           editingHandler([](EditorState& s) { return editing::splitBlock(s); })));
    list.push_back(command("insert a line break", "shift+enter", "Break the line inside the block",
                           editingHandler([](EditorState& s) { return editing::insertLineBreak(s); })));
    // The second argument of deleteBackward and deleteForward picks the unit: false for a
    // character, true for a word. Shift+backspace is listed as an alternative, so holding shift
    // while deleting makes no difference.
    list.push_back(command("delete the character before the caret", "backspace,shift+backspace",
                           "Delete the selection or the character before the caret",
                           editingHandler([](EditorState& s) { return editing::deleteBackward(s, false); })));
    list.push_back(command("delete the word before the caret", "ctrl+backspace", "Delete the word before the caret",
                           editingHandler([](EditorState& s) { return editing::deleteBackward(s, true); }),
                           "alt+backspace"));
    list.push_back(command("delete the character after the caret", "delete",
                           "Delete the selection or the character after the caret",
                           editingHandler([](EditorState& s) { return editing::deleteForward(s, false); })));
    list.push_back(command("delete the word after the caret", "ctrl+delete", "Delete the word after the caret",
                           editingHandler([](EditorState& s) { return editing::deleteForward(s, true); }),
                           "alt+delete"));
    // Tab never leaves the editor: what cannot indent still takes the key.
    list.push_back(command("indent the block", "tab", "Move the block under the one before it",
                           [](EditorWidget& e) {
                               if (!e.state().isEditable() || !e.state().selection())
                                   return Result::ignored;
                               // Indenting is tried first, also inside a table cell. Only when it
                               // reports false does the key move to the next cell, and outside a
                               // table that second attempt does nothing.
                               if (!editing::indent(e.state()))
                                   moveToAdjacentCell(e, 1);
                               return Result::handled;
                           }));
    list.push_back(command("outdent the block", "shift+tab", "Move the block out of its parent",
                           [](EditorWidget& e) {
                               if (!e.state().isEditable() || !e.state().selection())
                                   return Result::ignored;
                               const auto& sel = e.state().selection();
                               const Node* node = e.state().document().nodeAtPath(sel->end.path);
                               // A block directly under a cell must not be outdented, because its
                               // parent is the cell and it would leave the table's structure. The
                               // test comes first in the condition below, so outdent() is not even
                               // called for it and the key goes to the previous cell. A block
                               // nested deeper in the cell is still outdented normally.
                               const bool inCellTop = node && node->parent() && node->parent()->type() == blocks::kTableCell;
                               if (inCellTop || !editing::outdent(e.state()))
                                   moveToAdjacentCell(e, -1);
                               return Result::handled;
                           }));

    // The plain caret moves. Each has a counterpart with extend set to true in the next group.
    list.push_back(command("move the caret left", "arrow left", "Move the caret one character left",
                           moveHandler(CaretMove::left, false)));
    list.push_back(command("move the caret right", "arrow right", "Move the caret one character right",
                           moveHandler(CaretMove::right, false)));
    list.push_back(command("move the caret up", "arrow up", "Move the caret one line up", moveHandler(CaretMove::up, false)));
    list.push_back(command("move the caret down", "arrow down", "Move the caret one line down",
                           moveHandler(CaretMove::down, false)));
    list.push_back(command("move the caret one word left", "ctrl+arrow left", "Move the caret to the previous word",
                           moveHandler(CaretMove::wordLeft, false), "alt+arrow left"));
    list.push_back(command("move the caret one word right", "ctrl+arrow right", "Move the caret to the next word",
                           moveHandler(CaretMove::wordRight, false), "alt+arrow right"));
    list.push_back(command("move the caret to the start of the line", "home", "Move the caret to the start of the line",
                           moveHandler(CaretMove::lineStart, false), "cmd+arrow left"));
    list.push_back(command("move the caret to the end of the line", "end", "Move the caret to the end of the line",
                           moveHandler(CaretMove::lineEnd, false), "cmd+arrow right"));
    list.push_back(command("move the caret to the start of the document", "ctrl+home",
                           "Move the caret to the start of the document", moveHandler(CaretMove::documentStart, false),
                           "cmd+arrow up"));
    list.push_back(command("move the caret to the end of the document", "ctrl+end",
                           "Move the caret to the end of the document", moveHandler(CaretMove::documentEnd, false),
                           "cmd+arrow down"));
    list.push_back(command("move the caret one page up", "page up", "Move the caret one screen up",
                           moveHandler(CaretMove::pageUp, false)));
    list.push_back(command("move the caret one page down", "page down", "Move the caret one screen down",
                           moveHandler(CaretMove::pageDown, false)));

    // The same moves as in the group above with extend set to true, and with shift added to the
    // keys of both layouts. When a binding changes in one group, change its counterpart in the
    // other as well, or moving and extending will no longer match.
    list.push_back(command("extend the selection left", "shift+arrow left", "Extend the selection one character left",
                           moveHandler(CaretMove::left, true)));
    list.push_back(command("extend the selection right", "shift+arrow right",
                           "Extend the selection one character right", moveHandler(CaretMove::right, true)));
    list.push_back(command("extend the selection up", "shift+arrow up", "Extend the selection one line up",
                           moveHandler(CaretMove::up, true)));
    list.push_back(command("extend the selection down", "shift+arrow down", "Extend the selection one line down",
                           moveHandler(CaretMove::down, true)));
    list.push_back(command("extend the selection one word left", "ctrl+shift+arrow left",
                           "Extend the selection to the previous word", moveHandler(CaretMove::wordLeft, true),
                           "alt+shift+arrow left"));
    list.push_back(command("extend the selection one word right", "ctrl+shift+arrow right",
                           "Extend the selection to the next word", moveHandler(CaretMove::wordRight, true),
                           "alt+shift+arrow right"));
    list.push_back(command("extend the selection to the start of the line", "shift+home",
                           "Extend the selection to the start of the line", moveHandler(CaretMove::lineStart, true),
                           "cmd+shift+arrow left"));
    list.push_back(command("extend the selection to the end of the line", "shift+end",
                           "Extend the selection to the end of the line", moveHandler(CaretMove::lineEnd, true),
                           "cmd+shift+arrow right"));
    list.push_back(command("extend the selection to the start of the document", "ctrl+shift+home",
                           "Extend the selection to the start of the document",
                           moveHandler(CaretMove::documentStart, true), "cmd+shift+arrow up"));
    list.push_back(command("extend the selection to the end of the document", "ctrl+shift+end",
                           "Extend the selection to the end of the document", moveHandler(CaretMove::documentEnd, true),
                           "cmd+shift+arrow down"));
    list.push_back(command("extend the selection one page up", "shift+page up", "Extend the selection one screen up",
                           moveHandler(CaretMove::pageUp, true)));
    list.push_back(command("extend the selection one page down", "shift+page down",
                           "Extend the selection one screen down", moveHandler(CaretMove::pageDown, true)));

    // The inline toggles share one handler and differ only in the attribute they name, so a
    // further on/off attribute needs just one more entry here.
    list.push_back(command("toggle bold", "ctrl+b", "Make the selected text bold, or plain again",
                           toggleHandler(attrs::kBold), "cmd+b"));
    list.push_back(command("toggle italic", "ctrl+i", "Make the selected text italic, or upright again",
                           toggleHandler(attrs::kItalic), "cmd+i"));
    list.push_back(command("toggle underline", "ctrl+u", "Underline the selected text, or remove the line",
                           toggleHandler(attrs::kUnderline), "cmd+u"));
    list.push_back(command("toggle strikethrough", "ctrl+shift+s", "Strike the selected text through, or not",
                           toggleHandler(attrs::kStrikethrough), "cmd+shift+s"));
    list.push_back(command("toggle inline code", "ctrl+e", "Mark the selected text as code, or not",
                           toggleHandler(attrs::kCode), "cmd+e"));
    list.push_back(command("open the link menu", "ctrl+k", "Add, change or remove the link of the selected text",
                           [](EditorWidget& e) {
                               const auto& sel = e.state().selection();
                               // A link needs some text to sit on, so a bare caret is refused, and
                               // so is a range that runs over several blocks or a document that
                               // cannot be edited.
                               if (!sel || sel->isCollapsed() || !sel->isWithinOneBlock() || !e.state().isEditable())
                                   return Result::ignored;
                               e.showLinkMenu();
                               return Result::handled;
                           },
                           "cmd+k"));
    list.push_back(command("toggle the to-do item", "ctrl+enter", "Check or uncheck the to-do item at the caret",
                           [](EditorWidget& e) {
                               const auto& sel = e.state().selection();
                               if (!sel || !e.state().isEditable())
                                   return Result::ignored;
                               const Node* node = e.state().document().nodeAtPath(sel->end.path);
                               if (!node || node->type() != blocks::kTodoList)
                                   return Result::ignored;
                               // Anything but a boolean true counts as unchecked, including a
                               // missing attribute or one of another type. The first press
                               // therefore always writes true in such a case, and the value is a
                               // proper boolean from then on.
                               const Json& checked = node->attribute(attrs::kChecked);
                               Json update = Json::object();
                               update[attrs::kChecked] = !(checked.is_boolean() && checked.get<bool>());
                               Transaction t = e.state().transaction();
                               t.updateNode(*node, update);
                               e.state().apply(std::move(t));
                               return Result::handled;
                           },
                           "cmd+enter"));
    // Copy, cut and paste make no check of their own here. The widget's bool decides whether the
    // key counts as handled.
    list.push_back(command("copy the selection", "ctrl+c,ctrl+insert", "Copy the selected content",
                           [](EditorWidget& e) { return e.copy() ? Result::handled : Result::ignored; }, "cmd+c"));
    list.push_back(command("cut the selection", "ctrl+x,shift+delete", "Cut the selected content",
                           [](EditorWidget& e) { return e.cut() ? Result::handled : Result::ignored; }, "cmd+x"));
    list.push_back(command("paste from the clipboard", "ctrl+v,shift+insert", "Paste the clipboard's content",
                           [](EditorWidget& e) { return e.paste() ? Result::handled : Result::ignored; }, "cmd+v"));
    list.push_back(command("exit editing", "escape", "Collapse the selection, or close the open menu",
                           [](EditorWidget& e) {
                               // Escape undoes one layer with each press. Open popups and the
                               // slash menu go first, then a whole-block selection becomes a
                               // normal one, then a range collapses to its end. With a menu open
                               // over a selected range, the first press closes the menu and keeps
                               // the range; the second collapses it. A bare caret with nothing
                               // open leaves the key ignored.
                               if (e.openPopup() || e.slashMenu()) {
                                   e.closePopups();
                                   e.closeSlashMenu();
                                   return Result::handled;
                               }
                               const auto& sel = e.state().selection();
                               if (e.state().selectionType() == SelectionType::wholeBlock) {
                                   e.state().setSelectionType(SelectionType::normal);
                                   return Result::handled;
                               }
                               if (!sel || sel->isCollapsed())
                                   return Result::ignored;
                               e.state().updateSelection(Selection::collapsed(sel->end));
                               return Result::handled;
                           }));
    return list;
}

// ---- formatting while typing ------------------------------------------------------------------

// The caret's paragraph and its text before the caret, when the caret is collapsed in a
// paragraph-like block that formatting while typing may change.
struct TypingContext {
    // Points into the current document and is not owned. The handlers read it, and take its path,
    // before they apply their transaction; keep that order when adding one.
    const Node* node = nullptr;
    QString before;
    int offset = 0;
};

// The common gate of the typing handlers. With paragraphOnly set, just a plain paragraph passes,
// so a marker typed in a heading or a list item does not convert it again; without it, any text
// block type passes. A range selection, a read-only state or a node without text gives nothing.
std::optional<TypingContext> typingContext(EditorWidget& editor, bool paragraphOnly)
{
    const auto& sel = editor.state().selection();
    if (!sel || !sel->isCollapsed() || !editor.state().isEditable())
        return std::nullopt;
    const Node* node = editor.state().document().nodeAtPath(sel->end.path);
    if (!node || !node->hasText())
        return std::nullopt;
    if (paragraphOnly && node->type() != blocks::kParagraph)
        return std::nullopt;
    if (!paragraphOnly && !isTextBlockType(node->type()))
        return std::nullopt;
    return TypingContext{node, node->plainText().left(sel->end.offset), sel->end.offset};
}

// "- " and the like: the marker typed at the start of a paragraph turns it into a block type.
CharacterShortcut::Handler blockMarker(const QRegularExpression& marker, std::function<QString(const QString&)> type,
                                       std::function<Json(const QString&)> attributes)
{
    // The marker and both callbacks are captured by value, because the handler lives on in the
    // table after this function returns.
    return [marker, type, attributes](EditorWidget& editor) {
        const auto ctx = typingContext(editor, true);
        if (!ctx)
            return false;
        // The patterns are anchored at both ends and see only the text before the caret, so the
        // marker must be all that precedes it. Text after the caret does not matter: a space typed
        // after "#" in "#Title" still makes a heading.
        const auto match = marker.match(ctx->before);
        if (!match.hasMatch())
            return false;
        const QString m = match.captured(0);
        Transaction t = editor.state().transaction();
        // Removes just the marker and keeps what follows the caret. The character that triggered
        // the shortcut is not in the text yet and is not inserted here, which is why the caret
        // goes to offset 0.
        t.deleteText(*ctx->node, 0, ctx->offset);
        Json a = attributes ? attributes(m) : Json::object();
        t.formatNode(*ctx->node, type(m), a);
        t.setSelectionAfter(Selection::collapsed(ctx->node->path(), 0));
        editor.state().apply(std::move(t));
        return true;
    };
}

// Text between a pair of markers becomes formatted once the closing marker is typed.
CharacterShortcut::Handler inlineMarker(const QString& open, const QString& closeBeforeTyped, const char* attribute)
{
    // closeBeforeTyped is the part of the closing marker that must already stand in the text; the
    // typed character completes it. For bold it is one star, since the second is the one being
    // typed. One-character markers have no such part, so their content runs up to the caret.
    return [open, closeBeforeTyped, key = std::string(attribute)](EditorWidget& editor) {
        const auto ctx = typingContext(editor, false);
        // In a code block the markers are ordinary characters and stay as typed.
        if (!ctx || ctx->node->type() == blocks::kCode)
            return false;
        const QString& before = ctx->before;
        if (!closeBeforeTyped.isEmpty() && !before.endsWith(closeBeforeTyped))
            return false;
        const int contentEnd = int(before.size() - closeBeforeTyped.size());
        // Searches backwards from the last content character, so the nearest opening marker wins
        // over an earlier one in the same block.
        const int openAt = int(before.lastIndexOf(open, contentEnd - 1));
        // Refuses a missing opening marker and empty content. With "**" before the caret and a
        // third star typed, bold finds openAt 0 and contentEnd 1; 0 + 2 is past 1, so nothing is
        // formatted.
        if (openAt < 0 || openAt + open.size() >= contentEnd)
            return false;
        const QString content = before.mid(openAt + open.size(), contentEnd - openAt - open.size());
        // "**" must not also close "*", and the content may not start or end with a space.
        if (content.trimmed() != content || content.contains(open.at(0)))
            return false;
        // With "**bold" before the caret and a star typed, the italic search finds the second star
        // at 1, sees another at 0 and declines. The star can then become the first half of the
        // bold closing marker.
        if (open.size() == 1 && openAt > 0 && before.at(openAt - 1) == open.at(0))
            return false;
        Json format = Json::object();
        format[key] = true;
        Transaction t = editor.state().transaction();
        // The offsets all come from the text as it was, so the steps run from the end backwards;
        // removing the opening marker first would shift the others. For "a **bold*" plus a typed
        // star, openAt is 2 and contentEnd 8: format 4 characters at 4, delete 1 at 8, delete 2 at
        // 2. The caret goes from 9 to 9 - 2 - 1 = 6, just after "a bold".
        t.formatText(*ctx->node, openAt + int(open.size()), int(content.size()), format);
        if (!closeBeforeTyped.isEmpty())
            t.deleteText(*ctx->node, contentEnd, int(closeBeforeTyped.size()));
        t.deleteText(*ctx->node, openAt, int(open.size()));
        const int caret = ctx->offset - int(open.size()) - int(closeBeforeTyped.size());
        t.setSelectionAfter(Selection::collapsed(ctx->node->path(), caret));
        editor.state().apply(std::move(t));
        // What is typed next is plain again.
        Json pending = Json::object();
        // Only the attribute just applied is named, with null as its value; other attributes are
        // not mentioned in the pending set.
        pending[key] = nullptr;
        editor.setPendingAttributes(pending);
        return true;
    };
}

// Several entries wait for the same typed character, so their conditions must not overlap. The
// patterns tried on a space each begin with different characters, and the star, underscore and
// tilde entries are told apart by the text before the caret.
CharacterShortcutList buildCharacterShortcuts()
{
    static const QRegularExpression bullet(QStringLiteral("^[-*+]$"));
    static const QRegularExpression number(QStringLiteral("^\\d+[.)]$"));
    // Accepts empty brackets as well as a space or an x between them, so "[]" followed by a space
    // already makes an unchecked item.
    static const QRegularExpression todo(QStringLiteral("^\\[( |x|X)?\\]$"));
    static const QRegularExpression heading(QStringLiteral("^#{1,6}$"));
    static const QRegularExpression quote(QStringLiteral("^[>\"“]$"));
    CharacterShortcutList list;
    list.emplace_back(QStringLiteral("format unordered list"), QStringLiteral(" "),
                      blockMarker(bullet, [](const QString&) { return blocks::kBulletedList; }, nullptr));
    list.emplace_back(QStringLiteral("format number list"), QStringLiteral(" "),
                      blockMarker(
                          number, [](const QString&) { return blocks::kNumberedList; },
                          [](const QString& m) {
                              Json a = Json::object();
                              const int n = m.left(m.size() - 1).toInt();
                              // The number is stored only when the list starts above 1: "3." gives
                              // 3, while "1." adds no attribute. A run of digits too long for an
                              // int converts to 0 and is left out in the same way.
                              if (n > 1)
                                  a["number"] = n;
                              return a;
                          }));
    list.emplace_back(QStringLiteral("format todo list"), QStringLiteral(" "),
                      blockMarker(
                          todo, [](const QString&) { return blocks::kTodoList; },
                          [](const QString& m) {
                              Json a = Json::object();
                              a[attrs::kChecked] = m.contains(u'x', Qt::CaseInsensitive);
                              return a;
                          }));
    list.emplace_back(QStringLiteral("format heading"), QStringLiteral(" "),
                      blockMarker(
                          heading, [](const QString&) { return blocks::kHeading; },
                          [](const QString& m) {
                              Json a = Json::object();
                              // One hash for each level, so "###" gives 3. The pattern stops at
                              // six, and a longer run stays text.
                              a[attrs::kLevel] = int(m.size());
                              return a;
                          }));
    list.emplace_back(QStringLiteral("format quote"), QStringLiteral(" "),
                      blockMarker(quote, [](const QString&) { return blocks::kQuote; }, nullptr));
    list.emplace_back(QStringLiteral("format divider"), QStringLiteral("-"), [](EditorWidget& editor) {
        const auto ctx = typingContext(editor, true);
        // The third dash makes a divider only when the two before it are the paragraph's whole
        // text; the length check refuses "--" with more text after the caret.
        if (!ctx || ctx->before != QLatin1String("--") || ctx->node->textLength() != 2)
            return false;
        const Path path = ctx->node->path();
        Transaction t = editor.state().transaction();
        t.deleteText(*ctx->node, 0, 2);
        // The divider takes the paragraph's place and pushes the emptied paragraph one position
        // down, so the caret goes to path.next(), where typing can continue below the line.
        t.insertNode(path, dividerNode());
        t.setSelectionAfter(Selection::collapsed(path.next(), 0));
        editor.state().apply(std::move(t));
        return true;
    });
    // Bold and italic both wait for a star but cannot both fire. Bold needs a star right before
    // the caret, and in that case italic finds that same star as its opening marker, with no
    // content after it, and declines.
    list.emplace_back(QStringLiteral("format bold"), QStringLiteral("*"),
                      inlineMarker(QStringLiteral("**"), QStringLiteral("*"), attrs::kBold));
    list.emplace_back(QStringLiteral("format italic"), QStringLiteral("*"),
                      inlineMarker(QStringLiteral("*"), QString(), attrs::kItalic));
    list.emplace_back(QStringLiteral("format bold"), QStringLiteral("_"),
                      inlineMarker(QStringLiteral("__"), QStringLiteral("_"), attrs::kBold));
    list.emplace_back(QStringLiteral("format italic"), QStringLiteral("_"),
                      inlineMarker(QStringLiteral("_"), QString(), attrs::kItalic));
    list.emplace_back(QStringLiteral("format strikethrough"), QStringLiteral("~"),
                      inlineMarker(QStringLiteral("~~"), QStringLiteral("~"), attrs::kStrikethrough));
    list.emplace_back(QStringLiteral("format code"), QStringLiteral("`"),
                      inlineMarker(QStringLiteral("`"), QString(), attrs::kCode));
    list.push_back(standardSlashCommand());
    return list;
}

} // namespace

// Built on the first call and kept for the life of the program; a local static is initialised once
// even when several threads call it. Callers share the list and should copy it to make changes.
const CommandShortcutList& standardCommandShortcuts()
{
    static const CommandShortcutList list = buildCommands();
    return list;
}

// A linear search by the entry's key, which is its name and not its key combination. It returns
// the pointer held in the shared list, or null for an unknown name, so callers must check the
// result.
CommandShortcutPtr standardCommandShortcut(const QString& key)
{
    for (const auto& entry : standardCommandShortcuts()) {
        if (entry->key() == key)
            return entry;
    }
    return nullptr;
}

// Follows the same build-once pattern as the command table. Names are not unique here: "format
// bold" and "format italic" each appear twice, for the star and for the underscore, so replacing
// one by name has to consider both.
const CharacterShortcutList& standardCharacterShortcuts()
{
    static const CharacterShortcutList list = buildCharacterShortcuts();
    return list;
}

} // namespace ltt::editor
