/*
 * Writes a selection to the clipboard as plain text, HTML and in-app JSON, and turns clipboard
 * content back into blocks. The slow paste paths are coroutines: decoding and file work run on a
 * worker, uploads are awaited, and the code then resumes to edit the state. Because the editor can
 * close or change during a wait, it is held by QPointer and tested again before the edit.
 * Insertions end in replaceSelectionWith(), while linking only formats the selected text.
 */
#include "editor/editor_paste.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "editor/clipboard_service.h"
#include "editor/code_block.h"
#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/core/html_decoder.h"
#include "editor/core/html_encoder.h"
#include "editor/core/paste_operations.h"
#include "editor/image_hosting.h"
#include "editor/paste_text.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_clipboard.h"
#include "editor/view/editor_widget.h"
#include "kit/toasts.h"
#include "workspace/cloud_storage_service.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace ltt::editor {

namespace {

using Blocks = std::shared_ptr<std::vector<NodePtr>>;

// An empty error means success. The blocks sit behind a shared pointer so they can be moved out
// even though the awaited result is held as const.
struct DecodedBlocks {
    Blocks blocks = std::make_shared<std::vector<NodePtr>>();
    QString error;
};

// A pasted picture written into the image cache: its size, or why it is not there.
struct StoredPicture {
    // Empty when the bytes could not be measured; nothing is written then and error stays empty,
    // so this must be checked first.
    std::optional<QSize> size;
    QString error;
};

std::vector<NodePtr> topLevelCopies(const Document& document)
{
    std::vector<NodePtr> nodes;
    for (const NodePtr& child : document.root().children())
        nodes.push_back(child->clone(true));
    return nodes;
}

// Pages set empty lines around what was copied from them.
void dropEmptyEndBlocks(std::vector<NodePtr>& nodes)
{
    // Blocks that hold no text at all are kept. Text blocks "", "a", "", "b", "" become "a", "",
    // "b": gaps inside the content stay.
    const auto empty = [](const NodePtr& node) { return node->hasText() && node->textLength() == 0; };
    while (!nodes.empty() && empty(nodes.front()))
        nodes.erase(nodes.begin());
    while (!nodes.empty() && empty(nodes.back()))
        nodes.pop_back();
}

// Asked before the work and again after the waits, because the selection can go or the editor turn
// read-only in between.
bool canPasteInto(const EditorWidget& editor)
{
    return editor.state().isEditable() && editor.state().selection().has_value();
}

bool insertBlocks(EditorWidget& editor, std::vector<NodePtr> nodes)
{
    // A by-value capture is const inside the lambda; behind a shared pointer the nodes can still
    // be moved out. They are gone after one call, so the lambda must not run twice.
    auto shared = std::make_shared<std::vector<NodePtr>>(std::move(nodes));
    const bool inserted = replaceSelectionWith(editor.state(), [shared](EditorState& state, HistoryGrouping grouping) {
        return pasteBlocks(state, std::move(*shared), grouping);
    });
    if (inserted)
        editor.ensureCaretVisible();
    return inserted;
}

// Downloads the picture into the local cache, then uploads that copy and returns its new address.
// A missing storage, a failed download and a failed upload all give none, so the caller can drop
// one picture and keep the rest.
QCoro::Task<std::optional<QString>> rehostPicture(std::shared_ptr<workspace::CloudStorageService> storage, QString address)
{
    if (!storage)
        co_return std::nullopt;
    const Result<QString> cached = co_await storage->cacheRemoteImage(address);
    if (!cached.ok()) {
        logError(QStringLiteral("[EditorPaste] pasted picture not fetched: ") + address, cached.error().message);
        co_return std::nullopt;
    }
    const std::optional<QString> url = co_await uploadFileAndGetUrl(storage, cached.value());
    if (!url)
        logError(QStringLiteral("[EditorPaste] pasted picture not uploaded: ") + address);
    co_return url;
}

NodePtr rehostedImageNode(const QString& url)
{
    // Only the address comes from the paste. Size and alignment of the pasted node are not carried
    // over: width and height are null, alignment is centre.
    Json attributes = Json::object();
    attributes[attrs::kUrl] = url.toStdString();
    attributes[attrs::kAlign] = "center";
    attributes[attrs::kHeight] = nullptr;
    attributes[attrs::kWidth] = nullptr;
    return Node::create(blocks::kImage, attributes);
}

} // namespace

bool replaceSelectionWith(EditorState& state, const std::function<ApplyResult(EditorState&, HistoryGrouping)>& insert)
{
    const std::optional<Selection> selection = state.selection();
    if (!selection)
        return false;
    bool deleted = false;
    if (!selection->isCollapsed()) {
        Transaction deletion = state.transaction();
        deletion.deleteSelection(*selection);
        // A new step keeps the deletion apart from earlier typing, so the undo below takes back
        // the deletion alone.
        deletion.setHistoryGrouping(HistoryGrouping::startNew);
        if (!state.apply(std::move(deletion)).isApplied())
            return false;
        deleted = true;
    }
    // Pasting over a selection takes two transactions but one undo step; at a caret nothing was
    // deleted, and merging would join the paste to the user's previous edit.
    const ApplyResult result = insert(state, deleted ? HistoryGrouping::mergeWithPrevious : HistoryGrouping::startNew);
    if (!result.isApplied()) {
        // Without a deletion there is nothing to take back, and an undo would revert the user's
        // own last edit.
        if (deleted)
            state.undo();
        logWarn(QStringLiteral("[EditorPaste] nothing pasted: ") + result.error());
        return false;
    }
    return true;
}

ApplyResult pasteBlocks(EditorState& state, std::vector<NodePtr> nodes, HistoryGrouping grouping)
{
    if (nodes.size() == 1)
        return pasteSingleNode(state, std::move(nodes.front()), grouping);
    return pasteNodes(state, std::move(nodes), grouping);
}

CommandResult copySelectionToClipboard(EditorWidget& editor)
{
    const std::optional<Selection>& selection = editor.state().selection();
    if (!selection || selection->isCollapsed())
        return CommandResult::ignored;
    const Document& document = editor.state().document();
    const Document copy = editing::copySelection(document, *selection);
    ClipboardServiceData data;
    data.plainText = editing::selectedPlainText(document, *selection);
    data.html = documentToHtml(copy);
    data.inAppJson = QString::fromUtf8(copy.toJsonText());
    const Status written = clipboardService()->setData(data);
    if (!written.ok())
        logError(QStringLiteral("[EditorPaste] copy not written"), written.error().message);
    return CommandResult::handled;
}

CommandResult cutSelectionToClipboard(EditorWidget& editor)
{
    // In a read-only editor cutting only copies.
    if (copySelectionToClipboard(editor) == CommandResult::handled && editor.state().isEditable())
        deleteSelectionIfNeeded(editor.state());
    return CommandResult::handled;
}

CommandResult pasteFromClipboard(EditorWidget& editor)
{
    if (!canPasteInto(editor))
        return CommandResult::ignored;
    // Formatted content never goes into a code block, whichever way the paste was asked for.
    if (pasteInCodeBlock(editor) != CommandResult::ignored)
        return CommandResult::handled;
    // Not awaited: handled tells that the paste was taken on, not that something was inserted.
    pasteClipboardContent(&editor);
    return CommandResult::handled;
}

QCoro::Task<bool> pasteClipboardContent(QPointer<EditorWidget> editor)
{
    // Each kind is read only when the ones before it inserted nothing: a picture's bytes are not
    // copied out for a paste the in-app JSON or the HTML serves.
    const std::shared_ptr<ClipboardService> clipboard = clipboardService();
    if (const ClipboardServiceData data = clipboard->getData(ClipboardPart::inAppJson);
        data.inAppJson && !data.inAppJson->isEmpty()) {
        const bool pasted = co_await pasteInAppJson(editor, *data.inAppJson);
        // A false result moves on to the next kind, but a closed editor ends the search, since no
        // kind could insert any more.
        if (pasted || !editor)
            co_return pasted;
    }
    if (const ClipboardServiceData data = clipboard->getData(ClipboardPart::html); data.html && !data.html->trimmed().isEmpty()) {
        const bool pasted = co_await pasteHtml(editor, *data.html);
        if (pasted || !editor)
            co_return pasted;
    }
    if (const ClipboardServiceData data = clipboard->getData(ClipboardPart::image);
        data.image && data.image->bytes && !data.image->bytes->isEmpty()) {
        const bool pasted = co_await pasteImageBytes(editor, data.image->format, *data.image->bytes);
        if (pasted || !editor)
            co_return pasted;
    }
    const ClipboardServiceData data = clipboard->getData(ClipboardPart::plainText);
    if (data.plainText && !data.plainText->isEmpty() && editor)
        co_return pastePlainText(*editor, *data.plainText);
    co_return false;
}

QCoro::Task<bool> pasteInAppJson(QPointer<EditorWidget> editor, QString json)
{
    // Named first: GCC 12 destroys a capturing lambda temporary of a co_await expression twice.
    const auto decode = [json] {
        DecodedBlocks result;
        if (auto document = Document::fromJsonText(json, &result.error))
            *result.blocks = topLevelCopies(*document);
        return result;
    };
    QFuture<DecodedBlocks> decoding = QtConcurrent::run(decode);
    const DecodedBlocks decoded = co_await decoding;
    if (!decoded.error.isEmpty()) {
        logError(QStringLiteral("Failed to paste in app json: ") + json + QStringLiteral(", error: ") + decoded.error);
        co_return false;
    }
    // The null test comes first because canPasteInto() needs a live editor to look at.
    if (!editor || decoded.blocks->empty() || !canPasteInto(*editor))
        co_return false;
    co_return insertBlocks(*editor, std::move(*decoded.blocks));
}

QCoro::Task<bool> pasteHtml(QPointer<EditorWidget> editor, QString html)
{
    const auto convert = [html] {
        auto nodes = std::make_shared<std::vector<NodePtr>>(topLevelCopies(htmlToDocument(html)));
        dropEmptyEndBlocks(*nodes);
        return nodes;
    };
    QFuture<Blocks> converting = QtConcurrent::run(convert);
    const Blocks converted = co_await converting;
    if (converted->empty())
        co_return false;

    std::shared_ptr<workspace::CloudStorageService> storage;
    bool dropped = false;
    std::vector<NodePtr> ready;
    for (NodePtr& node : *converted) {
        const Json& url = node->attribute(attrs::kUrl);
        // Images without a usable address pass through unchanged, like the other blocks.
        if (node->type() != blocks::kImage || !url.is_string() || url.get<std::string>().empty()) {
            ready.push_back(std::move(node));
            continue;
        }
        // Looked up at the first picture, so HTML without pictures works with no storage at all.
        if (!storage)
            storage = cloudStorage();
        auto rehosting = rehostPicture(storage, QString::fromStdString(url.get<std::string>()));
        const std::optional<QString> hosted = co_await std::move(rehosting);
        if (hosted)
            ready.push_back(rehostedImageNode(*hosted));
        else
            dropped = true;
    }
    // A paragraph and a picture that fails leave one block in ready, which is pasted with the
    // toast below. A lone failing picture leaves none, so the answer is false and the clipboard's
    // image is tried next.
    if (!editor || ready.empty() || !canPasteInto(*editor))
        co_return false;
    if (!insertBlocks(*editor, std::move(ready)))
        co_return false;
    if (dropped)
        showErrorToast(editor, QStringLiteral("部分图片上传失败，已跳过"));
    co_return true;
}

QCoro::Task<bool> pasteImageBytes(QPointer<EditorWidget> editor, QString format, QByteArray bytes)
{
    // The format becomes the file extension below, so unknown ones are refused before a path is
    // built.
    if (!isClipboardImageFormat(format))
        co_return false;
    const auto storage = cloudStorage();
    if (!storage) {
        logError(QStringLiteral("cannot copy image file"), QStringLiteral("no cloud storage"));
        co_return false;
    }
    const QString folder = storage->imageCacheFolder();
    // The random name keeps pasted pictures from overwriting one another.
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + format;
    // Measuring may decode the picture and the file may be many megabytes: both on a worker.
    const auto store = [bytes, folder, path] {
        StoredPicture stored;
        // Measured before writing, so bytes that cannot be measured never reach the cache.
        stored.size = probeImageBytesSize(bytes);
        if (!stored.size)
            return stored;
        QFile file(path);
        // Evaluated left to right: folder, open, write. A write of fewer bytes than given, say
        // 4096 of 10000, counts as failed. The file closes when the lambda returns, before the
        // upload reads it.
        if (!makeOwnerOnlyFolder(folder) || !file.open(QIODevice::WriteOnly, kOwnerOnlyFile) || file.write(bytes) != bytes.size())
            stored.error = path + QStringLiteral(": ") + file.errorString();
        return stored;
    };
    QFuture<StoredPicture> storing = QtConcurrent::run(store);
    const StoredPicture stored = co_await storing;
    if (!stored.size) {
        logError(QStringLiteral("获取图片分辨率失败"));
        co_return false;
    }
    if (!stored.error.isEmpty()) {
        logError(QStringLiteral("cannot copy image file"), stored.error);
        co_return false;
    }
    const std::optional<QSize> size = stored.size;
    const std::optional<QString> url = co_await uploadFileAndGetUrl(storage, path);
    if (!url) {
        logError(QStringLiteral("cannot copy image file"), QStringLiteral("the upload gave no address"));
        co_return false;
    }
    if (!editor || !canPasteInto(*editor))
        co_return false;
    const int width = size->width();
    const QString address = *url;
    const bool inserted = replaceSelectionWith(editor->state(), [&](EditorState& state, HistoryGrouping grouping) {
        return insertImageNode(state, address, width, grouping);
    });
    if (inserted)
        editor->ensureCaretVisible();
    co_return inserted;
}

bool pastePlainText(EditorWidget& editor, const QString& text)
{
    if (!canPasteInto(editor))
        return false;
    // Linking goes first because it keeps the selected text; plain insertion would replace it with
    // the address. When linking does not apply, the text goes in as paragraphs.
    if (linkSelectionWithPastedText(editor.state(), text))
        return true;
    return insertBlocks(editor, plainTextParagraphs(text));
}

bool linkSelectionWithPastedText(EditorState& state, const QString& text)
{
    const std::optional<Selection> selection = state.selection();
    if (!selection || selection->isCollapsed() || selection->start.path != selection->end.path || !isSingleWebAddress(text))
        return false;
    const Node* block = state.document().nodeAtPath(selection->start.path);
    if (!block || !block->hasText())
        return false;
    // A selection dragged backwards has its start after its end. Offsets 9 to 4 normalize to 4 and
    // 9, so the length is 5 instead of -5.
    const Selection range = selection->normalized();
    Transaction transaction = state.transaction();
    // The link value is trimmed so that whitespace around the copied address stays out of it.
    transaction.formatText(*block, range.start.offset, range.end.offset - range.start.offset,
                           Json {{attrs::kHref, text.trimmed().toStdString()}});
    return state.apply(std::move(transaction)).isApplied();
}

EditorClipboardHooks applicationClipboardHooks()
{
    EditorClipboardHooks hooks;
    hooks.inAppMimeType = QString::fromLatin1(kInAppJsonMimeType);
    hooks.copy = [](EditorWidget& editor) { return copySelectionToClipboard(editor) == CommandResult::handled; };
    hooks.cut = [](EditorWidget& editor) {
        // Answers false at a caret before anything is copied, so the component sees the cut as not
        // handled.
        if (!editor.state().selection() || editor.state().selection()->isCollapsed())
            return false;
        return cutSelectionToClipboard(editor) == CommandResult::handled;
    };
    hooks.paste = [](EditorWidget& editor) { return pasteFromClipboard(editor) == CommandResult::handled; };
    return hooks;
}

} // namespace ltt::editor
