#pragma once

#include "editor/core/document.h"

#include <QString>

#include <functional>

class QMimeData;

namespace ltt::editor {

class EditorWidget;

// How the editor's standard copy, cut and paste talk to the system clipboard. An application
// that writes its own clipboard rules puts its command shortcuts before the standard ones and
// may also set these hooks, so the context menu and the editor's own commands follow the rules.
struct EditorClipboardHooks {
    // The MIME type of the in-app format: the JSON of a document holding the copied blocks.
    QString inAppMimeType = QStringLiteral("application/x-ltt-editor-document");
    // Document → HTML for the copy's HTML representation; the model's encoder when unset.
    std::function<QString(const Document& copy)> toHtml;
    // HTML → document for pasting HTML; the model's reader when unset.
    std::function<Document(const QString& html)> fromHtml;
    // Replaces the standard command entirely; answers whether it handled the key.
    std::function<bool(EditorWidget& editor)> copy;
    std::function<bool(EditorWidget& editor)> cut;
    std::function<bool(EditorWidget& editor)> paste;
};

namespace clipboard {

// The clipboard representations of the current selection: plain text, HTML and the in-app JSON.
// Null for no selection or a caret.
[[nodiscard]] QMimeData* mimeDataForSelection(EditorWidget& editor);
bool copySelection(EditorWidget& editor);
bool cutSelection(EditorWidget& editor);
// Pastes what the clipboard holds: the in-app JSON first, then HTML, then plain text.
bool paste(EditorWidget& editor);
bool pasteMimeData(EditorWidget& editor, const QMimeData& data);

} // namespace clipboard
} // namespace ltt::editor
