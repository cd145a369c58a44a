#pragma once

#include "editor/core/editor_state.h"
#include "editor/view/block_builder.h"
#include "editor/view/caret_navigator.h"
#include "editor/view/context_menu.h"
#include "editor/view/editor_clipboard.h"
#include "editor/view/editor_scroll_controller.h"
#include "editor/view/editor_style.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/shortcuts.h"
#include "editor/view/slash_menu.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ltt::editor {

class DocumentLayout;
struct UnchangedTail;
class LinkMenu;
class ColorMenu;

// Taps the application wants to keep from the editor while one of its popovers is open: a test
// answering false for a tap vetoes it.
class SelectionService {
public:
    using TapTest = std::function<bool(const QPointF& viewportPoint)>;
    void registerGestureInterceptor(const QString& key, TapTest canTap);
    void unregisterGestureInterceptor(const QString& key);
    [[nodiscard]] bool allowsTap(const QPointF& viewportPoint) const;
    [[nodiscard]] bool hasInterceptor(const QString& key) const { return m_interceptors.count(key) > 0; }

private:
    std::map<QString, TapTest> m_interceptors;
};

enum class ColorMenuMode { text, background };

// The block editor: lays out and paints the document of an editor state, and edits it with the
// keyboard (input methods included), the mouse, the clipboard, the slash menu and the floating
// toolbar. The state is the host's; the widget never outlives its need of it (the host keys
// the widget by the state).
//
// Only what is on screen is laid out and painted; a transaction re-lays out the blocks it names.
class EditorWidget : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit EditorWidget(EditorState* state, QWidget* parent = nullptr);
    ~EditorWidget() override;

    [[nodiscard]] EditorState& state() const { return *m_state; }
    [[nodiscard]] DocumentLayout& documentLayout() const { return *m_layout; }

    // ---- set-up -------------------------------------------------------------------------------
    void setEditorStyle(const EditorStyle& style);
    [[nodiscard]] const EditorStyle& editorStyle() const { return m_style; }
    void setBlockBuilders(const BlockBuilderRegistry& registry);
    [[nodiscard]] const BlockBuilderRegistry& blockBuilders() const;
    void setCharacterShortcuts(CharacterShortcutList list) { m_characterShortcuts = std::move(list); }
    [[nodiscard]] const CharacterShortcutList& characterShortcuts() const { return m_characterShortcuts; }
    void setCommandShortcuts(CommandShortcutList list) { m_commandShortcuts = std::move(list); }
    [[nodiscard]] const CommandShortcutList& commandShortcuts() const { return m_commandShortcuts; }
    void setContextMenu(ContextMenuGroups groups) { m_contextMenu = std::move(groups); }
    [[nodiscard]] const ContextMenuGroups& contextMenu() const { return m_contextMenu; }
    void setClipboardHooks(EditorClipboardHooks hooks) { m_clipboard = std::move(hooks); }
    [[nodiscard]] const EditorClipboardHooks& clipboardHooks() const { return m_clipboard; }
    void setFloatingToolbarItems(ToolbarItems items);
    [[nodiscard]] const ToolbarItems& floatingToolbarItems() const;
    void setFloatingToolbarStyle(const FloatingToolbarStyle& style);
    // The area below the document that takes taps (and lets them through to the editor).
    void setFooter(qreal height, std::function<void(EditorWidget& editor)> onTap);
    void setScrollController(EditorScrollController* controller);
    [[nodiscard]] EditorScrollController* scrollController() const { return m_scrollController; }
    // Put the caret at `selection` and take the keyboard when the widget is first shown.
    void setAutoFocus(bool autoFocus, std::optional<Selection> initialSelection = std::nullopt);
    // The width a block should take by default (a picture): the window's width.
    [[nodiscard]] qreal mediaWidth() const;

    [[nodiscard]] SelectionService& selectionService() { return m_selectionService; }

    // ---- editing, for shortcut handlers and menus ---------------------------------------------
    // Types text at the caret: it takes the carried-over attributes (and those toggled at the
    // caret) and passes through the character shortcuts when it is one character.
    void typeText(const QString& text);
    void insertText(const QString& text);
    void moveCaret(CaretMove move, bool extend);
    void toggleInlineAttribute(const QString& key);
    // Attributes toggled at a caret for the text typed next (ctrl+b with nothing selected).
    [[nodiscard]] const Json& pendingAttributes() const { return m_pendingAttributes; }
    // Kept until the caret moves; a member set to null stops that attribute from carrying over.
    void setPendingAttributes(const Json& attributes);
    void undo();
    void redo();
    bool copy();
    bool cut();
    bool paste();

    // ---- menus -------------------------------------------------------------------------------
    // Opens the slash menu at the caret; with insertSlash the "/" is typed first.
    void openSlashMenu(SlashMenuItems items, const SlashMenuStyle& style, bool insertSlash);
    [[nodiscard]] SlashMenu* slashMenu() const { return m_slashMenu; }
    void closeSlashMenu();
    [[nodiscard]] FloatingToolbar* floatingToolbar() const { return m_toolbar; }
    // Hides the floating toolbar until the selection changes: its work for this selection is
    // done (a link written, an AI block taking over) or the user went elsewhere.
    void dismissFloatingToolbar();
    void showColorMenu(ColorMenuMode mode);
    void showLinkMenu();
    void closePopups();
    [[nodiscard]] QWidget* openPopup() const;

    // ---- geometry and queries ------------------------------------------------------------------
    [[nodiscard]] QRectF documentToViewport(const QRectF& rect) const;
    [[nodiscard]] QPointF viewportToDocument(const QPointF& point) const;
    // The caret's rectangle in viewport coordinates.
    [[nodiscard]] std::optional<QRectF> caretRect() const;
    // The box around the selection in viewport coordinates (its first and last lines).
    [[nodiscard]] std::optional<QRectF> selectionRect() const;
    [[nodiscard]] bool hasSelectionOnScreen() const;
    [[nodiscard]] bool isEditorFocused() const;
    [[nodiscard]] qreal scrollOffset() const;
    void setScrollOffset(qreal offset);
    void scrollToBlock(int topLevelIndex);
    void ensureCaretVisible();
    void ensureDocumentRectVisible(const QRectF& rect, qreal margin = 24);
    // The part of the document on screen (document coordinates).
    [[nodiscard]] QRectF visibleDocumentRect() const;

    // Runs after the next frame is painted (work that needs the new layout: opening a menu at
    // a block that was just inserted).
    void afterNextFrame(std::function<void()> callback);

    // Lays out and repaints one block (and what moved below it).
    void refreshBlock(NodeId id);

    // The host's scroll area moved (the editor sits in it at its full height).
    void handleExternalScroll();

    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Whether the floating toolbar may show for the selection (types and extra information).
    [[nodiscard]] bool toolbarAllowed() const;

Q_SIGNALS:
    void selectionChanged();
    void linkActivated(const QString& href);
    void framePainted();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    [[nodiscard]] QSize sizeHint() const override;
    bool focusNextPrevChild(bool next) override;

private:
    void onTransaction(const TransactionEvent& event);
    // The top-level blocks of an unchanged tail that are on screen before a transaction is laid
    // out: their heights, and whether their views will be laid out again.
    struct TailBlockOnScreen {
        int index = 0;
        qreal height = 0;
        bool relaidOut = false;
    };
    [[nodiscard]] std::vector<TailBlockOnScreen> tailBlocksOnScreen(const UnchangedTail& tail) const;
    // Moves the pixels of an unchanged tail by how far it moved and asks for the changed blocks
    // from `changedFrom` alone to be painted; false when that would not show the document as
    // it now stands (the caller then paints everything from the change down).
    bool moveUnchangedTail(const UnchangedTail& tail, const std::vector<TailBlockOnScreen>& before,
                           qreal offsetBefore, qreal changedFrom, const std::vector<int>& dirty);
    void onSelectionChanged();
    void layoutVisible();
    void updateScrollRange();
    void updateSelectionArea(const std::optional<Selection>& selection);
    [[nodiscard]] QRectF selectionArea(const std::optional<Selection>& selection) const;
    // The line just above the selection's start, in viewport coordinates; null when there is none.
    [[nodiscard]] QRectF lineAboveSelection() const;
    void restartCaretBlink();
    void updateCaret();
    void refreshOverlays();
    void updateToolbar();
    void placeToolbar(const QRectF& selection);
    void updateSlashMenu();
    void updateHover(const QPointF& viewportPoint);
    void showBlockActions(BlockView* view);
    void hideBlockActions();
    void updateTableHandles(const QPointF& documentPoint);
    void placeHostedWidgets();
    void clearPreedit();
    void selectAtPoint(const QPointF& viewportPoint, int clickCount, bool extend);
    void extendDragSelection(const QPointF& viewportPoint);
    void autoScrollStep();
    [[nodiscard]] bool handleSpecialKeys(QKeyEvent* event);
    [[nodiscard]] bool usesOwnScrollBars() const;

    QPointer<EditorState> m_state;
    std::unique_ptr<DocumentLayout> m_layout;
    std::unique_ptr<CaretNavigator> m_navigator;
    EditorStyle m_style;
    CharacterShortcutList m_characterShortcuts;
    CommandShortcutList m_commandShortcuts;
    ContextMenuGroups m_contextMenu;
    EditorClipboardHooks m_clipboard;
    SelectionService m_selectionService;
    QPointer<EditorScrollController> m_scrollController;

    // caret
    QBasicTimer m_blinkTimer;
    bool m_caretOn = true;
    qreal m_goalX = -1;
    bool m_verticalMove = false;
    Json m_pendingAttributes;
    bool m_keepPendingAttributes = false;
    std::optional<Selection> m_paintedSelection;
    // The blocks of a paint are drawn on this transparent layer, kept between paints, and laid
    // over the page's background in one blend (see paintEvent).
    QImage m_blockLayer;

    // input method composition
    NodeId m_preeditNode = 0;
    int m_preeditOffset = 0;
    QString m_preeditText;
    int m_preeditCursor = 0;

    // mouse
    bool m_dragging = false;
    int m_clickCount = 0;
    QElapsedTimer m_lastClick;
    QPointF m_lastClickPoint;
    std::optional<Selection> m_dragOrigin;  // the word or block the drag began on
    QPointF m_dragPoint;
    QBasicTimer m_autoScrollTimer;

    // overlays
    QPointer<SlashMenu> m_slashMenu;
    QPointer<FloatingToolbar> m_toolbar;
    std::optional<Selection> m_toolbarDismissedFor;
    QPointer<QWidget> m_popup;
    bool m_popupKeepsFocus = false;
    QPointer<QWidget> m_actionWidget;
    std::unique_ptr<BlockActionState> m_actionState;
    NodeId m_actionNode = 0;
    QPointer<QWidget> m_rowHandle;
    QPointer<QWidget> m_columnHandle;
    NodeId m_handleTable = 0;
    int m_handleRow = -1;
    int m_handleColumn = -1;
    int m_handlesHeld = 0;
    const Node* m_hoveredNode = nullptr;

    // footer and focus
    qreal m_footerHeight = 0;
    std::function<void(EditorWidget&)> m_footerTap;
    bool m_autoFocus = false;
    std::optional<Selection> m_initialSelection;
    bool m_shownOnce = false;

    std::vector<std::function<void()>> m_frameCallbacks;
    bool m_inLayout = false;
};

} // namespace ltt::editor
