/*
 * Turns the editor's selection into clipboard data and clipboard data back into blocks. One
 * selection is written out as plain text, HTML and, when a type name is set for it, a JSON
 * document; cutting is that copy followed by a deletion. Pasting tries JSON, then HTML, then plain
 * text, and goes on to the next when one is absent or inserts nothing. Whatever the format, the
 * content becomes a list of nodes for pasteBlocks, whose result decides whether the next format
 * gets its turn.
 */
#include "editor/view/editor_clipboard.h"

#include "editor/core/block_types.h"

#include "editor/core/html_decoder.h"
#include "editor/core/html_encoder.h"
#include "editor/core/paste_operations.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_widget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>

namespace ltt::editor::clipboard {

namespace {

Q_LOGGING_CATEGORY(lcClipboard, "ltt.editor.clipboard")

bool pasteBlocks(EditorState& state, std::vector<NodePtr> nodes)
{
    // False here, as for an operation that was not applied, lets pasteMimeData try the next
    // format.
    if (nodes.empty())
        return false;
    if (nodes.size() == 1)
        return pasteSingleNode(state, std::move(nodes.front())).isApplied();
    return pasteNodes(state, std::move(nodes)).isApplied();
}

std::vector<NodePtr> childrenOf(const Document& document)
{
    std::vector<NodePtr> nodes;
    // The list holds clones, so it can be changed and moved into the editor's state independently
    // of the document it came from.
    for (const auto& child : document.root().children())
        nodes.push_back(child->clone(true));
    return nodes;
}

// Pasted HTML often starts or ends with empty lines the page had around its content.
void trimEmptyTextBlocks(std::vector<NodePtr>& nodes)
{
    // A node without text of its own, or with children, is not empty and stops the trimming. Empty
    // blocks between others stay: empty, "a", empty, "b", empty becomes "a", empty, "b".
    const auto empty = [](const NodePtr& n) { return n->hasText() && n->textLength() == 0 && n->childCount() == 0; };
    while (!nodes.empty() && empty(nodes.front()))
        nodes.erase(nodes.begin());
    while (!nodes.empty() && empty(nodes.back()))
        nodes.pop_back();
}

} // namespace

QMimeData* mimeDataForSelection(EditorWidget& editor)
{
    const auto& sel = editor.state().selection();
    if (!sel || sel->isCollapsed())
        return nullptr;
    const Document& document = editor.state().document();
    const Document copy = editing::copySelection(document, *sel);
    const EditorClipboardHooks& hooks = editor.clipboardHooks();
    // The caller owns the result; copySelection passes it on to the clipboard, which takes
    // ownership in setMimeData.
    auto* data = new QMimeData;
    data->setText(editing::selectedPlainText(document, *sel));
    data->setHtml(hooks.toHtml ? hooks.toHtml(copy) : documentToHtml(copy));
    if (!hooks.inAppMimeType.isEmpty())
        data->setData(hooks.inAppMimeType, copy.toJsonText());
    return data;
}

bool copySelection(EditorWidget& editor)
{
    QMimeData* data = mimeDataForSelection(editor);
    if (!data)
        return false;
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool cutSelection(EditorWidget& editor)
{
    // Both checks come before the deletion: a read-only editor leaves the clipboard as it was, and
    // nothing is deleted unless it was copied first.
    if (!editor.state().isEditable() || !copySelection(editor))
        return false;
    editing::deleteSelection(editor.state());
    return true;
}

bool pasteMimeData(EditorWidget& editor, const QMimeData& data)
{
    EditorState& state = editor.state();
    if (!state.selection() || !state.isEditable())
        return false;
    const EditorClipboardHooks& hooks = editor.clipboardHooks();
    if (!hooks.inAppMimeType.isEmpty() && data.hasFormat(hooks.inAppMimeType)) {
        const QByteArray json = data.data(hooks.inAppMimeType);
        QString error;
        // A document that parses but has no blocks takes the warning branch too, and the HTML is
        // tried next.
        if (auto document = Document::fromJsonText(json, &error); document && document->root().childCount() > 0) {
            if (pasteBlocks(state, childrenOf(*document)))
                return true;
        } else {
            qCWarning(lcClipboard) << "unreadable in-app clipboard content:" << error;
        }
    }
    if (data.hasHtml() && !data.html().trimmed().isEmpty()) {
        const Document document = hooks.fromHtml ? hooks.fromHtml(data.html()) : htmlToDocument(data.html());
        std::vector<NodePtr> nodes = childrenOf(document);
        trimEmptyTextBlocks(nodes);
        if (pasteBlocks(state, std::move(nodes)))
            return true;
    }
    const QString text = data.text();
    if (text.isEmpty())
        return false;
    std::vector<NodePtr> lines;
    // Each line becomes a paragraph, empty ones included: "a\r\n\r\nb" gives "a", an empty
    // paragraph and "b".
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.push_back(paragraphNode(line));
    }
    return pasteBlocks(state, std::move(lines));
}

bool paste(EditorWidget& editor)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !editor.state().selection())
        return false;
    // The answer below means that there was clipboard data and a selection, not that something was
    // inserted.
    pasteMimeData(editor, *data);
    editor.ensureCaretVisible();
    return true;
}

} // namespace ltt::editor::clipboard
