/*
 * Turns key presses, input method events and clipboard requests into edits and caret moves on the
 * editor state. A key press is offered in turn to the slash menu, a running composition, the plain
 * Enter handling, the command shortcuts and, last, typing; the first taker ends the walk. Typed
 * and committed text meet in typeText, which lets the character shortcuts try a single character
 * before insertText writes it with the attributes in force at the caret. A composition is drawn by
 * the block's text area and reaches the document when the input method commits it; a non-zero
 * m_preeditNode means one is being drawn.
 */
#include "editor/view/editor_widget.h"

#include "editor/core/document.h"
#include "editor/view/block_editing.h"
#include "editor/view/document_layout.h"
#include "editor/view/key_names.h"
#include "editor/view/text_area.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>

#include <algorithm>
#include <cstdlib>

namespace ltt::editor {

namespace {

// Tells typing from commands: Ctrl or Meta rules the event out unless Ctrl and Alt are held
// together, while Shift or Alt alone passes.
bool isTypedText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const Qt::KeyboardModifiers m = event.modifiers();
    // AltGr arrives as Ctrl+Alt on some systems and types characters.
    const bool altGr = (m & Qt::ControlModifier) && (m & Qt::AltModifier);
    if (((m & Qt::ControlModifier) || (m & Qt::MetaModifier)) && !altGr)
        return false;
    for (const QChar c : text) {
        // Keys such as Escape and Backspace can carry a control character as their text; one is
        // enough to refuse the event, which leaves the key to the shortcuts.
        if (c.category() == QChar::Other_Control || c == u'\x7f')
            return false;
    }
    return true;
}

// One character as the user sees it: a surrogate pair counts as one.
bool isSingleCharacter(const QString& text)
{
    // A letter followed by a combining accent has size 2 but no high surrogate, so it counts as
    // two characters here.
    return text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
}

} // namespace

// ---- editing ------------------------------------------------------------------------------------

void EditorWidget::setPendingAttributes(const Json& attributes)
{
    m_pendingAttributes = attributes;
}

void EditorWidget::typeText(const QString& text)
{
    if (!m_state || !state().isEditable() || !state().selection() || text.isEmpty())
        return;
    // The selection's extra info can switch typing off: the text is then dropped without an edit.
    // inputMethodQuery reads the same flag to report the input method as disabled.
    const Json& extra = state().selectionExtraInfo();
    if (extra.is_object() && extra.value(kSelectionExtraInfoDoNotAttachTextService, false))
        return;
    // A shortcut that reports the character as handled ends the call, or the character would be
    // inserted a second time. A commit of several characters skips the shortcuts.
    if (isSingleCharacter(text) && runCharacterShortcuts(m_characterShortcuts, text, *this))
        return;
    insertText(text);
}

// Leaves out the editable check and the character shortcuts of typeText, so a shortcut handler can
// insert text through it without setting off the shortcuts again.
void EditorWidget::insertText(const QString& text)
{
    if (!m_state || !state().selection())
        return;
    // Normalized, so that the attributes come from the earlier end of the selection even when it
    // was dragged backwards.
    const Selection sel = state().selection()->normalized();
    const Node* node = state().document().nodeAtPath(sel.start.path);
    Json attributes = node ? editing::carriedAttributes(*node, sel.start.offset) : Json();
    if (!attributes.is_object())
        attributes = Json::object();
    if (m_pendingAttributes.is_object()) {
        for (auto it = m_pendingAttributes.begin(); it != m_pendingAttributes.end(); ++it) {
            // Pending entries override the carried ones, and null removes. With {bold: true}
            // carried and {bold: null, italic: true} pending, the text gets {italic: true}.
            if (it.value().is_null())
                attributes.erase(it.key());
            else
                attributes[it.key()] = it.value();
        }
    }
    // Up just for the length of the edit, so the selection change caused by typing can be told
    // from a caret move by the user, which ends the pending attributes.
    m_keepPendingAttributes = true;
    editing::insertText(state(), text, attributes);
    m_keepPendingAttributes = false;
}

void EditorWidget::moveCaret(CaretMove move, bool extend)
{
    if (!m_state || !state().selection())
        return;
    const Selection sel = *state().selection();
    if (state().selectionType() == SelectionType::wholeBlock)
        state().setSelectionType(SelectionType::normal);
    if (!extend && !sel.isCollapsed() && (move == CaretMove::left || move == CaretMove::right)) {
        // Left or right on a selection only collapses it, to the side the arrow points at.
        const Selection n = sel.normalized();
        const Node* startNode = state().document().nodeAtPath(n.start.path);
        BlockView* view = startNode ? m_layout->viewFor(*startNode) : nullptr;
        const bool rtl = view && view->textDirection() == Qt::RightToLeft;
        // Left means the start in left-to-right text and the end in right-to-left text: with rtl
        // true, Left gives true != true, so the caret goes to n.end.
        const bool toStart = (move == CaretMove::left) != rtl;
        state().updateSelection(Selection::collapsed(toStart ? n.start : n.end));
        ensureCaretVisible();
        return;
    }
    // The goal column is passed by address so that it can last from one move to the next. The
    // height handed over is 40 less than the viewport's, 560 for a viewport of 600.
    const auto target = m_navigator->move(sel.end, move, &m_goalX, viewport()->height() - 40);
    if (!target)
        return;
    const bool vertical = move == CaretMove::up || move == CaretMove::down || move == CaretMove::pageUp
                          || move == CaretMove::pageDown;
    // Set just while updateSelection runs, so that whatever reacts to the selection change can
    // tell a vertical move from the others.
    m_verticalMove = vertical;
    // Extending keeps sel.start as the fixed end and moves the other, even past it. That is why
    // the selection is not normalized on this path.
    state().updateSelection(extend ? Selection{sel.start, *target} : Selection::collapsed(*target));
    m_verticalMove = false;
    ensureCaretVisible();
}

void EditorWidget::toggleInlineAttribute(const QString& key)
{
    if (!m_state || !state().selection())
        return;
    const Selection sel = *state().selection();
    if (!sel.isCollapsed()) {
        editing::toggleAttribute(state(), key);
        return;
    }
    // At a caret the toggle applies to what is typed next.
    const std::string k = key.toStdString();
    const Node* node = state().document().nodeAtPath(sel.end.path);
    bool current = false;
    // An earlier toggle at this caret wins over what the text before it would carry over, and a
    // null entry counts as off.
    if (m_pendingAttributes.is_object() && m_pendingAttributes.contains(k)) {
        current = !m_pendingAttributes[k].is_null();
    } else if (node) {
        const Json carried = editing::carriedAttributes(*node, sel.end.offset);
        current = carried.is_object() && carried.contains(k);
    }
    if (!m_pendingAttributes.is_object())
        m_pendingAttributes = Json::object();
    // Off is stored as null rather than by erasing the key, because a missing key would let
    // insertText bring the carried attribute back. After bold text the first toggle stores null
    // and the second stores true.
    m_pendingAttributes[k] = current ? Json() : Json(true);
}

void EditorWidget::undo()
{
    // The composition is taken down first, since it is drawn at an offset in a block that the undo
    // may change or remove. redo keeps the same order.
    clearPreedit();
    state().undo();
    ensureCaretVisible();
}

void EditorWidget::redo()
{
    clearPreedit();
    state().redo();
    ensureCaretVisible();
}

bool EditorWidget::copy()
{
    // A hook from the host replaces the built-in action altogether, and its answer is the result.
    // cut and paste follow the same pattern.
    if (m_clipboard.copy)
        return m_clipboard.copy(*this);
    return clipboard::copySelection(*this);
}

bool EditorWidget::cut()
{
    if (m_clipboard.cut)
        return m_clipboard.cut(*this);
    return clipboard::cutSelection(*this);
}

bool EditorWidget::paste()
{
    if (m_clipboard.paste)
        return m_clipboard.paste(*this);
    return clipboard::paste(*this);
}

// ---- keyboard and input method ------------------------------------------------------------------

bool EditorWidget::event(QEvent* event)
{
    // QWidget::event tries Tab as a focus move before it calls keyPressEvent, so both Tab keys are
    // handed over directly and can reach the shortcuts.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    // Qt sends ShortcutOverride before it triggers an application shortcut. Accepting it makes the
    // key arrive as a normal key press, so typed characters, the editor's own commands and the
    // Escape and Return of an open slash menu win over the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && m_state) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination combination = eventCombination(*key);
        bool ours = isTypedText(*key) || (m_slashMenu && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return));
        for (const auto& entry : m_commandShortcuts) {
            if (!ours && entry && entry->matches(combination))
                ours = true;
        }
        if (ours) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool EditorWidget::focusNextPrevChild(bool next)
{
    // Refusing the move keeps Tab inside the editor while it has the focus.
    if (hasFocus())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool EditorWidget::handleSpecialKeys(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier; without masking it, that key would not count as
    // unmodified.
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m == Qt::NoModifier) {
        if (!state().isEditable())
            return false;
        // Enter reaches the character shortcuts as "\n" first: a code block takes it as a line
        // break; only when none does, the command list splits the block.
        return runCharacterShortcuts(m_characterShortcuts, QStringLiteral("\n"), *this);
    }
    return false;
}

void EditorWidget::keyPressEvent(QKeyEvent* event)
{
    if (!m_state || !m_layout) {
        event->ignore();
        return;
    }
    if (m_slashMenu && m_slashMenu->handleKey(event)) {
        event->accept();
        return;
    }
    if (m_preeditNode) {
        // Keys that reach the editor while a composition is drawn belong to the input method.
        event->accept();
        return;
    }
    if (handleSpecialKeys(event)) {
        event->accept();
        return;
    }
    if (runCommandShortcuts(m_commandShortcuts, eventCombination(*event), *this)) {
        event->accept();
        return;
    }
    // Typing comes last, so a command shortcut bound to a plain character takes it before it can
    // be inserted.
    if (isTypedText(*event) && state().selection() && state().isEditable()) {
        typeText(event->text());
        event->accept();
        return;
    }
    event->ignore();
}

void EditorWidget::clearPreedit()
{
    if (!m_preeditNode)
        return;
    // The id is copied and the member zeroed before the relayout, so that code called from there
    // finds no composition running.
    const NodeId id = m_preeditNode;
    m_preeditNode = 0;
    m_preeditText.clear();
    if (BlockView* view = m_layout ? m_layout->existingView(id) : nullptr; view && view->textArea()) {
        view->textArea()->clearPreedit();
        view->markNeedsLayout();
        refreshBlock(id);
    }
}

void EditorWidget::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_state || !m_layout || !state().isEditable() || !state().selection()) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    // One event can both commit text and carry a new composition. The commit goes first, so that
    // the composition starts at the caret behind it.
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        clearPreedit();
        const Selection sel = *state().selection();
        if (event->replacementLength() > 0 && sel.isCollapsed()) {
            if (const Node* node = state().document().nodeAtPath(sel.end.path); node && node->hasText()) {
                // The replacement start counts from the caret: caret 5, start -3 and length 3
                // delete offsets 2 to 4 and leave the caret at 2, where the commit then lands.
                // Clamping keeps the range inside the block's text.
                const int from = std::clamp(sel.end.offset + event->replacementStart(), 0, node->textLength());
                const int length = std::clamp(event->replacementLength(), 0, node->textLength() - from);
                if (length > 0) {
                    Transaction t = state().transaction();
                    t.deleteText(*node, from, length);
                    t.setSelectionAfter(Selection::collapsed(sel.end.path, from));
                    state().apply(std::move(t));
                }
            }
        }
        if (!commit.isEmpty())
            typeText(commit);
    }
    if (!preedit.isEmpty()) {
        // A composition is drawn at a single offset, so selected text is deleted first and the
        // selection is read again afterwards.
        if (!state().selection()->isCollapsed())
            editing::deleteSelection(state());
        const Selection sel = *state().selection();
        const Node* node = state().document().nodeAtPath(sel.end.path);
        BlockView* view = node ? m_layout->viewFor(*node) : nullptr;
        if (view && view->textArea()) {
            // The composition's cursor sits at its end unless a Cursor attribute places it
            // elsewhere.
            int cursor = int(preedit.size());
            QList<QTextLayout::FormatRange> formats;
            for (const auto& a : event->attributes()) {
                if (a.type == QInputMethodEvent::Cursor) {
                    cursor = a.start;
                } else if (a.type == QInputMethodEvent::TextFormat) {
                    const QTextCharFormat f = a.value.value<QTextFormat>().toCharFormat();
                    if (f.isValid() && a.length > 0)
                        formats.append({a.start, a.length, f});
                }
            }
            // Kept beyond this event so that onTransaction can draw the composition again when an
            // edit rebuilds or shifts its block.
            m_preeditNode = node->id();
            m_preeditOffset = sel.end.offset;
            m_preeditText = preedit;
            m_preeditCursor = cursor;
            view->textArea()->setPreedit(m_preeditOffset, preedit, cursor, formats);
            view->markNeedsLayout();
            refreshBlock(node->id());
            restartCaretBlink();
        }
    } else if (m_preeditNode) {
        // An empty composition with no commit means that the input method cancelled it; after a
        // commit the id is already zero.
        clearPreedit();
    }
    event->accept();
    ensureCaretVisible();
    // Asked for after the scrolling above, so that the input method reads the caret's final place
    // for its candidate window.
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

QVariant EditorWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (!m_state || !m_layout)
        return QAbstractScrollArea::inputMethodQuery(query);
    const auto& sel = state().selection();
    const Node* node = sel ? state().document().nodeAtPath(sel->end.path) : nullptr;
    const QString text = node ? node->plainText() : QString();
    const int cursor = sel ? sel->end.offset : 0;
    // The input method sees just the block that holds the selection's end. An offset from another
    // block would mean nothing in that text, so the anchor then falls back to the cursor.
    const int anchor = sel && sel->start.path == sel->end.path ? sel->start.offset : cursor;
    switch (query) {
    case Qt::ImEnabled: {
        const Json& extra = state().selectionExtraInfo();
        const bool detached = extra.is_object() && extra.value(kSelectionExtraInfoDoNotAttachTextService, false);
        return state().isEditable() && sel.has_value() && node && node->hasText() && !detached;
    }
    case Qt::ImCursorRectangle: {
        const auto rect = caretRect();
        if (!rect)
            return QRect();
        // caretRect answers in viewport coordinates while Qt expects widget coordinates, hence the
        // viewport's position is added.
        return rect->translated(viewport()->pos()).toAlignedRect();
    }
    case Qt::ImAnchorRectangle: {
        if (!sel)
            return QRect();
        const auto rect = m_layout->caretRect(sel->start);
        return rect ? documentToViewport(*rect).translated(viewport()->pos()).toAlignedRect() : QRect();
    }
    case Qt::ImFont: {
        // The editor's normal text style is the fallback; a block that already has a view with a
        // text area adds its own style to it.
        QFont f = m_style.text.normal.font(m_style.textScale);
        if (node) {
            if (BlockView* view = m_layout->existingView(node->id()); view && view->textArea())
                f = m_style.text.normal.mergedWith(view->textArea()->options().blockStyle).font(m_style.textScale);
        }
        return f;
    }
    case Qt::ImCursorPosition:
    // The absolute position is the offset in the block too, matching the surrounding text, which
    // is that block's text alone.
    case Qt::ImAbsolutePosition:
        return cursor;
    case Qt::ImAnchorPosition:
        return anchor;
    case Qt::ImSurroundingText:
        return text;
    case Qt::ImCurrentSelection:
        // The selection may run backwards: anchor 7 and cursor 3 give the 4 characters from offset
        // 3.
        return sel && sel->isWithinOneBlock() ? text.mid(std::min(anchor, cursor), std::abs(cursor - anchor)) : QString();
    case Qt::ImTextBeforeCursor:
        return text.left(cursor);
    case Qt::ImTextAfterCursor:
        return text.mid(cursor);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace ltt::editor
