/*
 * Ties an EditorState, its DocumentLayout and the viewport together: set-up, coordinates,
 * scrolling, selection and focus. The layout works in document coordinates, and scrollOffset is
 * the shift to the viewport, which is zero when a host area scrolls the editor. Changes of the
 * state arrive through its signals; style, size and scroll changes lay out the visible blocks, ask
 * for a repaint and refresh the overlays. The layout is dropped when the state is destroyed, which
 * is why several methods test m_layout and m_state before using them.
 */
#include "editor/view/editor_widget.h"

#include "editor/core/document.h"
#include "editor/view/document_layout.h"
#include "editor/view/document_scroll_bar.h"
#include "editor/view/editor_scroll_controller.h"
#include "editor/view/standard_shortcuts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ltt::editor {

// ---- SelectionService ---------------------------------------------------------------------------

void SelectionService::registerGestureInterceptor(const QString& key, TapTest canTap)
{
    // Registering a key again replaces its earlier test.
    m_interceptors[key] = std::move(canTap);
}

void SelectionService::unregisterGestureInterceptor(const QString& key)
{
    m_interceptors.erase(key);
}

bool SelectionService::allowsTap(const QPointF& point) const
{
    for (const auto& [key, test] : m_interceptors) {
        // One refusal is enough to block the tap. Empty tests are passed over, and with no
        // interceptors the tap is allowed.
        if (test && !test(point))
            return false;
    }
    return true;
}

// ---- construction and set-up --------------------------------------------------------------------

EditorWidget::EditorWidget(EditorState* state, QWidget* parent)
    : QAbstractScrollArea(parent), m_state(state), m_style(EditorStyle::light())
{
    Q_ASSERT(state);
    m_layout = std::make_unique<DocumentLayout>(*state, this, m_style);
    // Built over the layout, so the layout has to exist first.
    m_navigator = std::make_unique<CaretNavigator>(*m_layout);
    m_characterShortcuts = standardCharacterShortcuts();
    m_commandShortcuts = standardCommandShortcuts();
    m_contextMenu = standardContextMenu();

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the new bar and deletes the one it had.
    setVerticalScrollBar(new DocumentScrollBar);
    verticalScrollBar()->setSingleStep(40);
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt no longer clears the viewport before painting, so painting has to cover every pixel of
    // the area it is given, background included.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);

    m_toolbar = new FloatingToolbar(*this, viewport());
    m_toolbar->setItems(toolbar_items::standardItems());
    m_toolbar->hide();

    connect(state, &EditorState::transactionApplied, this, &EditorWidget::onTransaction);
    connect(state, &EditorState::selectionChanged, this, &EditorWidget::onSelectionChanged);
    // isEditorFocused also counts the keep-focus state, so the caret and toolbar may have to
    // change without any focus event.
    connect(state, &EditorState::keepFocusChanged, this, [this] {
        updateCaret();
        updateToolbar();
    });
    connect(state, &EditorState::editableChanged, this, [this] { viewport()->update(); });
    // The layout was built over the state by reference and must not stay in use after it.
    connect(state, &QObject::destroyed, this, [this] { m_layout.reset(); });
}

EditorWidget::~EditorWidget()
{
    // Done first, so the controller stops forwarding scrolls to an editor that is being taken
    // apart.
    if (m_scrollController)
        m_scrollController->detach(this);
    // The state can outlive this editor; without this it would still count the closed popup as
    // holding focus.
    if (m_popupKeepsFocus && m_state)
        state().lowerKeepFocus();
    // Views may hold widgets parented to the viewport; they go before the viewport does.
    m_layout.reset();
    // So does every other widget on the viewport (hosted block widgets the views let go of later,
    // handles, menus): their close steps reach this editor, which still stands only here.
    const QList<QWidget*> placed = viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deleting one widget can delete another in the list. The guarded pointers turn null then, and
    // deleting null does nothing.
    std::vector<QPointer<QWidget>> guarded(placed.begin(), placed.end());
    for (const QPointer<QWidget>& widget : guarded)
        delete widget.data();
}

void EditorWidget::setEditorStyle(const EditorStyle& style)
{
    m_style = style;
    clearPreedit();
    m_layout->setStyle(style);
    // The visible blocks are laid out in the new style before the overlays are refreshed, since
    // those follow the block positions.
    layoutVisible();
    viewport()->update();
    refreshOverlays();
}

void EditorWidget::setBlockBuilders(const BlockBuilderRegistry& registry)
{
    clearPreedit();
    hideBlockActions();
    m_layout->setRegistry(registry);
    layoutVisible();
    viewport()->update();
    refreshOverlays();
}

const BlockBuilderRegistry& EditorWidget::blockBuilders() const
{
    return m_layout->registry();
}

void EditorWidget::setFloatingToolbarItems(ToolbarItems items)
{
    m_toolbar->setItems(std::move(items));
    updateToolbar();
}

const ToolbarItems& EditorWidget::floatingToolbarItems() const
{
    return m_toolbar->items();
}

void EditorWidget::setFloatingToolbarStyle(const FloatingToolbarStyle& style)
{
    m_toolbar->setToolbarStyle(style);
    updateToolbar();
}

void EditorWidget::setFooter(qreal height, std::function<void(EditorWidget&)> onTap)
{
    m_footerHeight = height;
    m_footerTap = std::move(onTap);
    m_layout->setFooterHeight(height);
    updateScrollRange();
}

void EditorWidget::setScrollController(EditorScrollController* controller)
{
    if (m_scrollController == controller)
        return;
    if (m_scrollController)
        m_scrollController->detach(this);
    // Stored before attach and before usesOwnScrollBars, which reads it to choose the bar policy
    // below.
    m_scrollController = controller;
    if (controller)
        controller->attach(this);
    setVerticalScrollBarPolicy(usesOwnScrollBars() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateScrollRange();
    // sizeHint changes between the usual scroll area size and the full document height, so the
    // parent layout has to ask again.
    updateGeometry();
}

bool EditorWidget::usesOwnScrollBars() const
{
    // A controller without an area, or one whose area is this editor, still means the editor
    // scrolls itself.
    return !m_scrollController || !m_scrollController->scrollArea() || m_scrollController->scrollArea() == this;
}

void EditorWidget::setAutoFocus(bool autoFocus, std::optional<Selection> initialSelection)
{
    m_autoFocus = autoFocus;
    m_initialSelection = std::move(initialSelection);
    // Before the first show the values are just stored and showEvent applies them; afterwards they
    // take effect at once.
    if (m_shownOnce && autoFocus) {
        if (m_initialSelection)
            state().updateSelection(m_initialSelection);
        setFocus(Qt::OtherFocusReason);
    }
}

qreal EditorWidget::mediaWidth() const
{
    return window() ? window()->width() : width();
}

QSize EditorWidget::sizeHint() const
{
    if (usesOwnScrollBars())
        return QAbstractScrollArea::sizeHint();
    // Inside a host area the editor asks for its whole document height. Rounding up keeps the last
    // row whole: 1200.3 becomes 1201.
    return QSize(QAbstractScrollArea::sizeHint().width(), int(std::ceil(m_layout->totalHeight())));
}

// ---- geometry -----------------------------------------------------------------------------------

qreal EditorWidget::scrollOffset() const
{
    return usesOwnScrollBars() ? verticalScrollBar()->value() : 0;
}

void EditorWidget::setScrollOffset(qreal offset)
{
    if (usesOwnScrollBars())
        verticalScrollBar()->setValue(qRound(offset));
    else if (m_scrollController)
        m_scrollController->setOffset(offset);
}

QRectF EditorWidget::visibleDocumentRect() const
{
    if (usesOwnScrollBars())
        return QRectF(0, scrollOffset(), viewport()->width(), viewport()->height());
    // The visible region leaves out what parent widgets clip, so it yields the slice the host area
    // shows. It is empty while the editor is hidden; then up to 800 pixels from the top are used,
    // so layout still has a bounded part to work on.
    QRect visible = viewport()->visibleRegion().boundingRect();
    if (visible.isEmpty())
        visible = QRect(0, 0, viewport()->width(), std::min(viewport()->height(), 800));
    return QRectF(visible);
}

QRectF EditorWidget::documentToViewport(const QRectF& rect) const
{
    // With the offset at 300, document y 340 becomes viewport y 40. viewportToDocument is the
    // inverse.
    return rect.translated(0, -scrollOffset());
}

QPointF EditorWidget::viewportToDocument(const QPointF& point) const
{
    return point + QPointF(0, scrollOffset());
}

std::optional<QRectF> EditorWidget::caretRect() const
{
    if (!m_state || !state().selection() || !m_layout)
        return std::nullopt;
    // Takes the end as stored, not the normalized one, so a selection made backwards gives the
    // caret at the side being moved.
    const auto rect = m_layout->caretRect(state().selection()->end);
    if (!rect)
        return std::nullopt;
    return documentToViewport(*rect);
}

std::optional<QRectF> EditorWidget::selectionRect() const
{
    if (!m_state || !state().selection() || !m_layout)
        return std::nullopt;
    const Selection n = state().selection()->normalized();
    const auto a = m_layout->caretRect(n.start);
    const auto b = m_layout->caretRect(n.end);
    if (!a || !b)
        return std::nullopt;
    QRectF r = a->united(*b);
    if (!n.isWithinOneBlock() || a->top() != b->top()) {
        // Over several lines the selection spans the text's width.
        if (const Node* node = state().document().nodeAtPath(n.start.path)) {
            // Shrinks the content rectangle to one line at its top while keeping its full width.
            // With content 90 high and a caret 24 high, the bottom moves by -90 + 24 = -66,
            // leaving a strip of 24.
            if (BlockView* view = m_layout->viewFor(*node))
                r = r.united(view->localToEditor(view->contentRect()).adjusted(0, 0, 0, -view->contentRect().height() + a->height()));
        }
    }
    return documentToViewport(r);
}

QRectF EditorWidget::lineAboveSelection() const
{
    if (!m_state || !state().selection() || !m_layout)
        return {};
    const Selection n = state().selection()->normalized();
    const auto start = m_layout->caretRect(n.start);
    if (!start)
        return {};
    // The line above is the nearest line of text over a point just above the start's line, or
    // (when that point is still in the block's own padding) just above the block.
    const auto lineAt = [&](qreal y) -> std::optional<QRectF> {
        if (y < 0)
            return std::nullopt;
        const auto above = m_layout->positionAt(QPointF(start->left(), y));
        const auto line = above ? m_layout->caretRect(*above) : std::nullopt;
        // Refuses a hit on the start's own line or below it, with half a pixel of slack for
        // rounding. For a start at 100, a line ending at 100.3 passes and one ending at 124 does
        // not.
        if (!line || line->bottom() > start->top() + 0.5)
            return std::nullopt;
        return line;
    };
    auto line = lineAt(start->top() - 2);
    if (!line) {
        if (const Node* node = state().document().nodeAtPath(n.start.path))
            if (BlockView* view = m_layout->viewFor(*node))
                line = lineAt(view->localToEditor(view->localRect()).top() - 1);
    }
    // An empty rectangle means no line was found above, as on the first line of the document.
    return line ? documentToViewport(*line) : QRectF();
}

bool EditorWidget::hasSelectionOnScreen() const
{
    const auto rect = caretRect();
    return rect && QRectF(viewport()->rect()).intersects(*rect) && isVisible();
}

bool EditorWidget::isEditorFocused() const
{
    if (!m_state)
        return false;
    if (hasFocus() || state().keepsFocus())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    // Focus inside the editor's own popup counts as focus in the editor, so opening a menu does
    // not make it look inactive.
    return focus && m_popup && (focus == m_popup || m_popup->isAncestorOf(focus));
}

// ---- showing, resizing and scrolling ------------------------------------------------------------

void EditorWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible();
    viewport()->update();
    refreshOverlays();
}

void EditorWidget::scrollContentsBy(int, int)
{
    // The base class is not called and no pixels are shifted; the whole viewport is repainted at
    // the new offset.
    viewport()->update();
    layoutVisible();
    if (m_layout) {
        const QRectF visible = visibleDocumentRect();
        // Runs after layoutVisible, so views are let go by the new visible range and not the old
        // one.
        m_layout->releaseViewsOutside(visible.top(), visible.bottom());
    }
    refreshOverlays();
    // Keeps the input method's candidate window next to the caret as the text moves.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    // Covers the editor's own bar; for a host area the controller emits the signal itself after
    // handleExternalScroll.
    if (m_scrollController)
        Q_EMIT m_scrollController->scrolled();
}

void EditorWidget::handleExternalScroll()
{
    // The editor's own bar does not move when the host scrolls, so scrollContentsBy does not run
    // and its layout and repaint happen here.
    layoutVisible();
    viewport()->update();
    refreshOverlays();
}

void EditorWidget::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Show events come again after each hide. Stopping here keeps the initial selection from
    // replacing the user's later one.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    layoutVisible();
    refreshOverlays();
    if (m_autoFocus) {
        if (m_initialSelection)
            state().updateSelection(m_initialSelection);
        setFocus(Qt::OtherFocusReason);
    }
}

// ---- timers, selection and focus ----------------------------------------------------------------

void EditorWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretOn = !m_caretOn;
        // Only a collapsed selection has a blinking caret to redraw; a range needs no repaint on
        // this tick.
        if (m_state && state().selection() && state().selection()->isCollapsed())
            updateSelectionArea(state().selection());
        return;
    }
    if (event->timerId() == m_autoScrollTimer.timerId()) {
        autoScrollStep();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void EditorWidget::onSelectionChanged()
{
    if (!m_layout)
        return;
    // Repaints the area last drawn and then the new one; without the first the old highlight would
    // stay on screen.
    updateSelectionArea(m_paintedSelection);
    updateSelectionArea(state().selection());
    if (!m_keepPendingAttributes)
        m_pendingAttributes = Json();
    // -1 means no column is remembered. Vertical moves keep it, so the caret can return to its
    // column after crossing a short line.
    if (!m_verticalMove)
        m_goalX = -1;
    if (m_preeditNode) {
        const auto& sel = state().selection();
        const Node* node = state().document().nodeById(m_preeditNode);
        // The pre-edit belongs to one block. It is dropped when the selection or that block is
        // gone, or when the selection's end moves to another block.
        if (!sel || !node || sel->end.path != node->path())
            clearPreedit();
    }
    restartCaretBlink();
    // The toolbar is left alone while a drag is still changing the selection.
    if (!m_dragging)
        updateToolbar();
    updateSlashMenu();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    Q_EMIT selectionChanged();
}

void EditorWidget::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    updateCaret();
    updateToolbar();
}

void EditorWidget::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_preeditNode) {
        // The input method is asked to hand over its composed text first; clearing the pre-edit
        // before that could lose what the user typed.
        QGuiApplication::inputMethod()->commit();
        clearPreedit();
    }
    restartCaretBlink();
    updateCaret();
    // A menu of the editor's own (or one the host opened with the keep-focus counter raised)
    // keeps the toolbar; anything else takes it away.
    if (!isEditorFocused() && event->reason() != Qt::PopupFocusReason)
        m_toolbar->hide();
}

} // namespace ltt::editor

#include "moc_editor_widget.cpp"
