/*
 * Supplies the key handlers, node building and Markdown reading of code blocks. The two shortcut
 * lists bind characters and key combinations to handlers; each command handler first looks for a
 * code block at the selection and reports ignored without one. An edit is built as a transaction
 * that carries both the text change and the caret to set afterwards, then applied to the editor
 * state. Offsets are counted in QString units from the start of the block's text, line breaks
 * included.
 */
#include "editor/code_block.h"

#include "editor/clipboard_service.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/editor_paste.h"
#include "editor/view/editor_widget.h"

namespace ltt::editor {

namespace {

// One name shared by the entries of all the characters in codeBlockCharacterEvents.
const QString kCodeCharacterKey = QStringLiteral("press enter in code block");

CommandShortcutPtr codeCommand(const char* key, const char* command, const char* macCommand, const char* description,
                               CommandShortcut::Handler handler)
{
    return CommandShortcut::make(QString::fromLatin1(key), QString::fromLatin1(command), std::move(handler),
                                 [text = QString::fromLatin1(description)] { return text; },
                                 QString::fromLatin1(macCommand));
}

// The line holding `offset`: the first whose start s and length n have s <= offset <= s + n.
std::optional<int> lineStartAt(const QString& text, int offset)
{
    // For "ab", a line break and "cd" the lines start at 0 and 3: offset 2, just before the break,
    // gives 0, offset 3 gives 3, and offset 6 lies past the text and gives nothing.
    int start = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (start <= offset && offset <= start + line.size())
            return start;
        // split drops the line break, so one is added back to keep the offsets those of the whole
        // text.
        start += int(line.size()) + 1;
    }
    return std::nullopt;
}

const Node* collapsedCodeBlock(const EditorState& state)
{
    // A found block implies a selection, which is why the next line may dereference it without a
    // test of its own.
    const Node* code = codeBlockAtSelection(state);
    return code && state.selection()->isCollapsed() ? code : nullptr;
}

} // namespace

const QStringList& codeBlockLanguages()
{
    // The language picker hands back an index into this list, so its labels must keep the same
    // order and length.
    static const QStringList languages = {
        QStringLiteral("auto"),   QStringLiteral("bash"),   QStringLiteral("c"),          QStringLiteral("cpp"),
        QStringLiteral("go"),     QStringLiteral("java"),   QStringLiteral("javascript"), QStringLiteral("json"),
        QStringLiteral("kotlin"), QStringLiteral("php"),    QStringLiteral("python"),     QStringLiteral("swift"),
        QStringLiteral("typescript")};
    return languages;
}

const QStringList& highlightedCodeLanguages()
{
    // Derived from the picker's list, so a language added there also counts as highlighted unless
    // it is removed here.
    static const QStringList languages = [] {
        QStringList list = codeBlockLanguages();
        list.removeAll(QStringLiteral("auto"));
        list.removeAll(QStringLiteral("c"));
        return list;
    }();
    return languages;
}

QString capitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

std::optional<QString> codeBlockLanguage(const Node& node)
{
    const QString language = node.stringAttribute(attrs::kLanguage);
    if (language.isEmpty())
        return std::nullopt;
    return language;
}

NodePtr buildCodeBlockNode(const std::optional<QString>& content, const std::optional<QString>& language)
{
    return codeNode(content.value_or(QString()), language);
}

bool setCodeLanguage(EditorState& state, const Node& code, const QString& language)
{
    Transaction transaction = state.transaction();
    // "auto" is written as an explicit null, which codeBlockLanguage reads back as no language.
    transaction.updateNode(code, Json {{attrs::kLanguage, language == QLatin1String("auto") ? Json(nullptr)
                                                                                              : Json(language.toStdString())}});
    // Only an attribute changes, so the path and text length of the node as it is now still hold
    // after the transaction.
    transaction.setSelectionAfter(Selection::collapsed(code.path(), code.textLength()));
    return state.apply(std::move(transaction)).isApplied();
}

bool insertTextAtCursor(EditorState& state, const QString& text)
{
    const std::optional<Selection>& selection = state.selection();
    if (!selection || !selection->isCollapsed())
        return false;
    const Node* block = state.document().nodeAtPath(selection->end.path);
    // A selection can end in a block that has no text, where there is no offset to insert at.
    if (!block || !block->hasText())
        return false;
    const int offset = selection->normalized().start.offset;
    Transaction transaction = state.transaction();
    transaction.insertText(*block, offset, text);
    // The caret lands behind the inserted text: two characters at offset 4 put it at 6.
    transaction.setSelectionAfter(Selection::collapsed(block->path(), offset + int(text.size())));
    return state.apply(std::move(transaction)).isApplied();
}

// Only the selection's end is looked at, so a range that starts in another block also finds the
// code block here. Callers that need more test isCollapsed or isWithinOneBlock themselves.
const Node* codeBlockAtSelection(const EditorState& state)
{
    const std::optional<Selection>& selection = state.selection();
    if (!selection)
        return nullptr;
    const Node* node = state.document().nodeAtPath(selection->end.path);
    return node && node->hasText() && node->type() == blocks::kCode ? node : nullptr;
}

CharacterShortcutList codeBlockCharacterEvents()
{
    CharacterShortcutList list;
    for (const char* character : {"\n", " ", "/", "_", "*", "~"}) {
        const QString text = QString::fromLatin1(character);
        list.emplace_back(kCodeCharacterKey, text, [text](EditorWidget& editor) {
            // Over a range or outside a code block the entry declines by returning false and
            // changes nothing.
            if (!collapsedCodeBlock(editor.state()))
                return false;
            // No indentation is carried over to the new line.
            return insertTextAtCursor(editor.state(), text);
        });
    }
    return list;
}

CommandShortcutList codeBlockCommands()
{
    // The handlers check for the code block themselves, so the entries need no condition here and
    // can stand in a list used for the whole editor.
    return {codeCommand("insert a new paragraph next to the code block", "shift+enter", "",
                        "Insert a new paragraph next to the code block", leaveCodeBlock),
            codeCommand("paste in codeblock", "ctrl+v", "cmd+v", "Paste text in codeblock", pasteInCodeBlock),
            codeCommand("ctrl + a to select all content inside a code block", "ctrl+a", "meta+a",
                        "Select all content inside a code block", selectAllInCodeBlock),
            codeCommand("tab to insert two spaces at the line start in code block", "tab", "",
                        "Insert two spaces at the line start in code block", indentCodeLine),
            codeCommand("shift + tab to delete two spaces at the line start in code block", "shift+tab", "",
                        "Delete two spaces at the line start in code block", outdentCodeLine)};
}

// Splits the block at the caret: the text behind it moves into a new paragraph right after the
// block. With the caret at 3 in "foobar" the block keeps "foo" and the paragraph gets "bar"; at
// the end of the text the paragraph is empty.
CommandResult leaveCodeBlock(EditorWidget& editor)
{
    EditorState& state = editor.state();
    const Node* code = collapsedCodeBlock(state);
    if (!code)
        return CommandResult::ignored;
    const int offset = state.selection()->end.offset;
    // Taken before the deletion, because the new paragraph is built from it.
    const Delta rest = code->delta()->slice(offset);
    Transaction transaction = state.transaction();
    if (!rest.isEmpty())
        transaction.deleteText(*code, offset, rest.length());
    // Deleting text moves no block, so the path after the code block is still right when the
    // paragraph is inserted there.
    const Path next = code->path().next();
    transaction.insertNode(next, paragraphNode(rest));
    transaction.setSelectionAfter(Selection::collapsed(next, 0));
    state.apply(std::move(transaction));
    return CommandResult::handled;
}

namespace {

// Shared by both ways to paste. The caller chooses the history grouping: pasteIntoCodeBlock starts
// a new entry, while replaceSelectionWith supplies its own.
ApplyResult insertIntoCodeBlock(EditorState& state, const QString& plainText, HistoryGrouping grouping)
{
    // Looked up from the state at the time of the call, so the insertion follows the selection as
    // it then stands and not one the caller saw earlier.
    const Node* code = codeBlockAtSelection(state);
    if (!code)
        return ApplyResult::failure(QStringLiteral("the selection is not in a code block"));
    const int offset = state.selection()->end.offset;
    Transaction transaction = state.transaction();
    transaction.insertText(*code, offset, plainText);
    transaction.setSelectionAfter(Selection::collapsed(code->path(), offset + int(plainText.size())));
    transaction.setHistoryGrouping(grouping);
    return state.apply(std::move(transaction));
}

} // namespace

CommandResult pasteInCodeBlock(EditorWidget& editor)
{
    EditorState& state = editor.state();
    // A range reaching over several blocks is not handled here, even when it ends in a code block.
    if (!codeBlockAtSelection(state) || !state.selection()->isWithinOneBlock())
        return CommandResult::ignored;
    // Read first: a clipboard without text (a picture, nothing) must leave the selection standing.
    const QString text = clipboardService()->getData(ClipboardPart::plainText).plainText.value_or(QString());
    // Still reported as handled, although nothing is inserted.
    if (text.isEmpty())
        return CommandResult::handled;
    replaceSelectionWith(state, [&text](EditorState& target, HistoryGrouping grouping) {
        return insertIntoCodeBlock(target, text, grouping);
    });
    return CommandResult::handled;
}

bool pasteIntoCodeBlock(EditorState& state, const QString& plainText)
{
    // Empty text returns false before any transaction is built.
    return !plainText.isEmpty() && insertIntoCodeBlock(state, plainText, HistoryGrouping::startNew).isApplied();
}

CommandResult selectAllInCodeBlock(EditorWidget& editor)
{
    EditorState& state = editor.state();
    const Node* code = codeBlockAtSelection(state);
    if (!code || !state.selection()->isWithinOneBlock())
        return CommandResult::ignored;
    // Selects this block's text only, not the document, and needs no transaction as the content
    // stays the same.
    state.updateSelection(Selection::single(code->path(), 0, code->textLength()));
    return CommandResult::handled;
}

CommandResult indentCodeLine(EditorWidget& editor)
{
    EditorState& state = editor.state();
    const Node* code = collapsedCodeBlock(state);
    if (!code)
        return CommandResult::ignored;
    const int offset = state.selection()->end.offset;
    // The spaces go to the start of the line wherever in it the caret stands, and the caret moves
    // along with its text, from 5 to 7 for example. If no line is found the key is still handled,
    // without an edit.
    if (const std::optional<int> start = lineStartAt(code->plainText(), offset)) {
        Transaction transaction = state.transaction();
        transaction.insertText(*code, *start, QStringLiteral("  "));
        transaction.setSelectionAfter(Selection::collapsed(code->path(), offset + 2));
        state.apply(std::move(transaction));
    }
    return CommandResult::handled;
}

CommandResult outdentCodeLine(EditorWidget& editor)
{
    EditorState& state = editor.state();
    const Node* code = collapsedCodeBlock(state);
    if (!code)
        return CommandResult::ignored;
    const int offset = state.selection()->end.offset;
    const QString text = code->plainText();
    const std::optional<int> start = lineStartAt(text, offset);
    // Removes exactly two leading spaces or nothing: a line that starts with a single space or a
    // tab stays as it is.
    if (start && QStringView(text).mid(*start).startsWith(QLatin1String("  "))) {
        Transaction transaction = state.transaction();
        transaction.deleteText(*code, *start, 2);
        // Keeps the caret from slipping into the previous line: with the line starting at 4, a
        // caret at 8 goes to 6, but one at 5 stops at 4 instead of 3.
        transaction.setSelectionAfter(Selection::collapsed(code->path(), std::max(*start, offset - 2)));
        state.apply(std::move(transaction));
    }
    return CommandResult::handled;
}

HtmlDecoder::ElementReader codeBlockMarkdownParser()
{
    return [](const HtmlNode& element, const HtmlDecoder&) -> std::optional<std::vector<NodePtr>> {
        // A "pre" element whose first child is not "code" is declined with no result, which
        // differs from returning an empty list of nodes.
        if (!element.isElement(u"pre") || element.children.empty() || !element.children.front().isElement(u"code"))
            return std::nullopt;
        const HtmlNode& code = element.children.front();
        std::optional<QString> language;
        for (const QString& part : code.attribute(u"class").split(QLatin1Char(' '))) {
            if (part.startsWith(QLatin1String("language-"))) {
                // 9 is the length of "language-", so the class "language-cpp" gives "cpp". Later
                // classes are not looked at.
                language = part.mid(9);
                break;
            }
        }
        // A bare "language-" names nothing and is treated like a missing class.
        if (language && language->isEmpty())
            language.reset();
        QString text = code.textContent();
        qsizetype end = text.size();
        // Markdown converters usually end the code with a line break that is not part of it. Only
        // the end is trimmed, since leading white space is indentation.
        while (end > 0 && text[end - 1].isSpace())
            --end;
        text.truncate(end);
        std::vector<NodePtr> nodes;
        nodes.push_back(buildCodeBlockNode(text, language));
        return nodes;
    };
}

} // namespace ltt::editor
