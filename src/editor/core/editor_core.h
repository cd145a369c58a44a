#pragma once

// The block editor's model, for the widget that draws and edits it.
//
// Node      One block: a type ("paragraph", "heading", "table/cell", anything else a document
//           holds), attributes (the stored "data" object, key order and nulls kept), an
//           optional text (a Delta) and ordered children. Every node has an id (NodeId) that
//           stays the same for as long as the program runs, through undo and redo: key views
//           by it. A node's text is node.delta(); node.plainText() is cached with it.
// Document  The tree under a root of type "page", stored as {"document": root}; load and save
//           are lossless. Look nodes up by path or by id; forEachNode walks in document order.
// Path      Child indexes from the root: [2] is the third top-level block, [2, 0] its first
//           child. Paths compare in document order.
// Delta     A text as a list of inserts with inline attributes (bold, italic, underline,
//           strikethrough, code, href, font_color, bg_color, font_family, …). All offsets,
//           lengths and selections count UTF-16 code units, as QString does.
// Selection Two Positions {path, offset}: start (where the user began) and end. A caret is a
//           collapsed selection; normalized() orders the two.
// Transaction
//           A list of changes (insert, delete, move, update, format nodes; insert, delete, format
//           text) plus the selection to show afterwards. Changes run in order, each seeing the
//           document as the ones before it left it; address nodes by reference where you can.
//           EditorState::apply runs it all or nothing, refuses a transaction made before the
//           document last changed, records it for undo (typing in one block within 500 ms is
//           one step) and emits transactionApplied with a TransactionEvent: the ids of the
//           nodes whose content changed (re-lay out only those), inserted, removed and moved
//           subtrees, parents whose children changed, and a PositionMap that carries any
//           stored position over the change. undo() and redo() emit the same event and restore the selection; the
//           view binds them to Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y.
// EditorState
//           Owns the document (read-only from outside), the selection with the reason of its
//           last change, the selection type, the editable flag and the keep-focus counter.
//
// Codecs: documentToHtml / htmlToDocument, documentToMarkdown / markdownToDocument, and
// Document::toJson / fromJson. Tables: table_editing.h. Paste: paste_operations.h.

#include "editor/core/apply_result.h"
#include "editor/core/block_types.h"
#include "editor/core/delta.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/core/html_decoder.h"
#include "editor/core/html_encoder.h"
#include "editor/core/markdown_decoder.h"
#include "editor/core/markdown_encoder.h"
#include "editor/core/node.h"
#include "editor/core/paste_operations.h"
#include "editor/core/path.h"
#include "editor/core/position_map.h"
#include "editor/core/selection.h"
#include "editor/core/table_editing.h"
#include "editor/core/text_change.h"
#include "editor/core/transaction.h"
#include "editor/core/transaction_event.h"
