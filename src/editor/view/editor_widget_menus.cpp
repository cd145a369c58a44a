/*
 * Opens, places and closes the editor's transient menus: the context menu, the floating selection
 * toolbar, the slash menu, and the colour and link popups. One popup at a time is held in m_popup;
 * both popup openers close the previous one first and anchor to the toolbar when it is visible,
 * otherwise to the selection. The context menu and the link popup hold the state's keep-focus
 * count while they are up, and each raise must be paired with one lower. The toolbar is judged
 * afresh from the selection on each update, and a remembered selection keeps it hidden after a
 * dismissal.
 */
#include "editor/view/editor_widget.h"

#include "editor/core/document.h"
#include "editor/view/block_editing.h"
#include "editor/view/color_menu.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/link_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>

namespace ltt::editor {

namespace {

// Under the anchor, kept inside the viewport; above it when there is no room below.
void placePopupBelow(QWidget* popup, const QRectF& anchor)
{
    const QWidget* area = popup->parentWidget();
    const QSize s = popup->sizeHint();
    popup->resize(s);
    int x = int(anchor.left());
    int y = int(anchor.bottom()) + 4;
    if (area) {
        // The inner max keeps the upper bound from falling below 4, since std::clamp needs ordered
        // bounds: with an area 200 wide and a popup 300 wide both bounds are 4, so x becomes 4.
        x = std::clamp(x, 4, std::max(4, area->width() - s.width() - 4));
        // With an area 400 high, a popup 120 high and an anchor from 330 to 350, y starts at 354
        // and 474 overruns the area; 330 - 120 - 4 = 206 still fits, so the popup goes above, at
        // 206.
        if (y + s.height() > area->height() && anchor.top() - s.height() - 4 >= 0)
            y = int(anchor.top()) - s.height() - 4;
    }
    popup->move(x, y);
}

} // namespace

void EditorWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_contextMenu.empty())
        return;
    QMenu menu(this);
    bool first = true;
    for (const auto& group : m_contextMenu) {
        if (group.empty())
            continue;
        // Only a group that follows another non-empty one gets a separator, so empty groups leave
        // no leading or doubled lines.
        if (!first)
            menu.addSeparator();
        first = false;
        for (const auto& item : group) {
            QAction* action = menu.addAction(item.title ? item.title() : QString());
            auto handler = item.handler;
            connect(action, &QAction::triggered, this, [this, handler] {
                if (handler)
                    handler(*this);
            });
        }
    }
    // exec() runs its own event loop and returns when the menu closes, so the hold covers the
    // whole time the menu is up.
    state().raiseKeepFocus();
    menu.exec(event->globalPos());
    state().lowerKeepFocus();
}

bool EditorWidget::toolbarAllowed() const
{
    if (!m_state || !state().selection() || state().selection()->isCollapsed())
        return false;
    if (state().selectionType() != SelectionType::normal)
        return false;
    const Json& extra = state().selectionExtraInfo();
    if (extra.is_object() && extra.value(kSelectionExtraInfoDisableToolbar, false))
        return false;
    const Selection n = state().selection()->normalized();
    // One text block in the selection is enough; a selection made up only of other block types
    // gets no toolbar.
    for (const Node* node : state().document().nodesInSelection(n)) {
        if (isInTextBlockTypes(node->type()))
            return true;
    }
    return false;
}

void EditorWidget::updateToolbar()
{
    if (!m_toolbar)
        return;
    // A dismissal lasts while the selection stays equal to the one it was made for; the first
    // different selection lifts it.
    if (m_toolbarDismissedFor && (!m_state || state().selection() != m_toolbarDismissedFor))
        m_toolbarDismissedFor.reset();
    if (m_dragging || !isEditorFocused() || !toolbarAllowed() || m_toolbarDismissedFor) {
        // A visible popup keeps the toolbar up even when the other conditions fail, unless the
        // toolbar was dismissed.
        if (!(m_popup && m_popup->isVisible()) || m_toolbarDismissedFor)
            m_toolbar->hide();
        return;
    }
    if (!m_toolbar->rebuild()) {
        m_toolbar->hide();
        return;
    }
    if (const auto rect = selectionRect()) {
        m_toolbar->show();
        placeToolbar(*rect);
        m_toolbar->raise();
    }
}

void EditorWidget::placeToolbar(const QRectF& selection)
{
    const auto caret = caretRect();
    m_toolbar->placeAt(selection, lineAboveSelection(), caret ? caret->adjusted(0, 0, 1, 0) : QRectF());
}

void EditorWidget::dismissFloatingToolbar()
{
    if (!m_toolbar || !m_state)
        return;
    m_toolbarDismissedFor = state().selection();
    m_toolbar->hide();
}

void EditorWidget::openSlashMenu(SlashMenuItems items, const SlashMenuStyle& style, bool insertSlash)
{
    if (!m_state || !state().selection() || !state().isEditable())
        return;
    if (!state().selection()->isCollapsed())
        editing::deleteSelection(state());
    const Selection sel = *state().selection();
    const Node* node = state().document().nodeAtPath(sel.end.path);
    if (!node || !node->hasText())
        return;
    closeSlashMenu();
    // Taken before the slash is inserted, so the menu is given the position in front of it.
    Position start = sel.end;
    if (insertSlash) {
        insertText(QStringLiteral("/"));
    }
    m_slashMenu = new SlashMenu(*this, std::move(items), style, start, insertSlash);
    connect(m_slashMenu, &SlashMenu::dismissed, this, [this] {
        // The signal comes from the menu itself, so deletion waits until its emission is over.
        if (m_slashMenu)
            m_slashMenu->deleteLater();
        m_slashMenu = nullptr;
    });
    m_slashMenu->refresh();
    m_slashMenu->show();
    m_slashMenu->reposition();
    m_slashMenu->raise();
}

void EditorWidget::closeSlashMenu()
{
    if (!m_slashMenu)
        return;
    SlashMenu* menu = m_slashMenu;
    // Cleared before hide(), so that code reacting to the hide finds no slash menu open.
    m_slashMenu = nullptr;
    menu->hide();
    menu->deleteLater();
}

void EditorWidget::updateSlashMenu()
{
    if (m_slashMenu && !m_slashMenu->refresh())
        closeSlashMenu();
}

void EditorWidget::showColorMenu(ColorMenuMode mode)
{
    if (!m_state || !state().selection() || state().selection()->isCollapsed())
        return;
    closePopups();
    auto* menu = new ColorMenu(*this, mode, viewport());
    m_popup = menu;
    menu->adjustSize();
    const QRectF anchor = m_toolbar->isVisible() ? QRectF(m_toolbar->geometry()) : selectionRect().value_or(QRectF());
    placePopupBelow(menu, anchor);
    menu->show();
    menu->raise();
}

void EditorWidget::showLinkMenu()
{
    if (!m_state || !state().selection() || state().selection()->isCollapsed())
        return;
    closePopups();
    auto* menu = new LinkMenu(*this, viewport());
    m_popup = menu;
    // The field takes the keyboard; the editor keeps its selection and toolbar meanwhile.
    state().raiseKeepFocus();
    // Records the hold taken above, so that closePopups gives it back once and only for a popup
    // that took one.
    m_popupKeepsFocus = true;
    menu->adjustSize();
    const QRectF anchor = m_toolbar->isVisible() ? QRectF(m_toolbar->geometry()) : selectionRect().value_or(QRectF());
    placePopupBelow(menu, anchor);
    menu->show();
    menu->raise();
    menu->focusField();
}

void EditorWidget::closePopups()
{
    if (m_popup) {
        QWidget* popup = m_popup;
        m_popup = nullptr;
        // Read before hide(), which can itself move the focus off the popup's field.
        const bool hadKeyboard = popup->isAncestorOf(QApplication::focusWidget());
        popup->hide();
        popup->deleteLater();
        if (m_state && (hadKeyboard || !hasFocus()) && isVisible())
            setFocus(Qt::OtherFocusReason);
    }
    if (m_popupKeepsFocus) {
        m_popupKeepsFocus = false;
        if (m_state)
            state().lowerKeepFocus();
    }
}

QWidget* EditorWidget::openPopup() const
{
    return m_popup;
}

} // namespace ltt::editor
