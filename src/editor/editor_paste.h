#pragma once

// The application's copy, cut and paste in the editor. Paste tries the clipboard's kinds in
// order, in-app JSON, HTML, a picture, plain text, and takes the first that inserts something.
// Each kind gets everything ready first (pictures uploaded, HTML converted off the UI thread);
// only then is the selection deleted, together with the insertion in one undo step. A kind that
// fails changes nothing, so when every kind fails the selection is still there.

#include "editor/clipboard_service.h"
#include "editor/core/apply_result.h"
#include "editor/core/node.h"
#include "editor/core/transaction.h"
#include "editor/view/shortcuts.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace ltt::editor {

class EditorState;
class EditorWidget;
struct EditorClipboardHooks;

// Deletes a non-collapsed selection and runs `insert` as the same undo step; when `insert`
// refuses, the deletion is taken back. Refused without a selection.
bool replaceSelectionWith(EditorState& state, const std::function<ApplyResult(EditorState&, HistoryGrouping)>& insert);
// One block as a single node, more as a node list.
ApplyResult pasteBlocks(EditorState& state, std::vector<NodePtr> nodes, HistoryGrouping grouping);

// The command handlers: copy and cut ignore a caret; paste ignores an editor without a
// selection and otherwise runs in the background.
CommandResult copySelectionToClipboard(EditorWidget& editor);
CommandResult cutSelectionToClipboard(EditorWidget& editor);
CommandResult pasteFromClipboard(EditorWidget& editor);

// The kinds, each answering whether it inserted something.
QCoro::Task<bool> pasteClipboardContent(QPointer<EditorWidget> editor);
QCoro::Task<bool> pasteInAppJson(QPointer<EditorWidget> editor, QString json);
QCoro::Task<bool> pasteHtml(QPointer<EditorWidget> editor, QString html);
QCoro::Task<bool> pasteImageBytes(QPointer<EditorWidget> editor, QString format, QByteArray bytes);
bool pastePlainText(EditorWidget& editor, const QString& text);
// Over a selection within one block, a pasted text that is exactly one web address links it.
bool linkSelectionWithPastedText(EditorState& state, const QString& text);

// The hooks that make the editor's own commands and menus follow these rules.
[[nodiscard]] EditorClipboardHooks applicationClipboardHooks();

} // namespace ltt::editor
