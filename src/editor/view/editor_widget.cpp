#include "editor/view/editor_widget.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/transaction_event.h"
#include "editor/view/block_editing.h"
#include "editor/view/color_menu.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_scroll_controller.h"
#include "editor/view/key_names.h"
#include "editor/view/link_menu.h"
#include "editor/view/standard_shortcuts.h"
#include "editor/view/table_block.h"
#include "editor/view/table_handle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleHints>
#include <QTextCharFormat>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ltt::editor {

namespace {

constexpr int kAutoScrollInterval = 16;
constexpr qreal kLayoutMargin = 300;
// Past this many rectangles a paint's region is painted as its bounding rectangle.
constexpr int kPaintedAreasApart = 4;

// Every split or join of a block changes the document's height and so the bar's range, most
// often without moving its handle by a pixel in a long document: the bar is painted again only
// when what it shows changed.
class DocumentScrollBar : public QScrollBar {
public:
    DocumentScrollBar() : QScrollBar(Qt::Vertical) {}

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderRangeChange && m_painted && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
            const Look now = look();
            if (now == *m_painted)
                return;
            // Only the handle moved or changed its length: the groove around it stays as drawn.
            if (now.atStart == m_painted->atStart && now.atEnd == m_painted->atEnd) {
                update(now.handle.united(m_painted->handle).adjusted(-2, -2, 2, 2));
                return;
            }
        }
        QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent* event) override
    {
        m_painted = look();
        // The style fills the groove and the handle with gradients, which the raster engine hands
        // to worker threads: waking them cost more than the rest of an Enter and its Backspace. A
        // bar at rest shows one of a few looks again and again (a split adds a pixel to the
        // handle, the join takes it away), so those are drawn once and then copied. Under the
        // pointer or dragged, the bar shows hover and press states this picture does not know.
        if (isSliderDown() || underMouse() || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        const PictureKey key {*m_painted, size(), devicePixelRatioF(), option.state, palette().cacheKey(), style()};
        auto picture = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& p) { return p.key == key; });
        if (picture == m_pictures.end()) {
            QPixmap pixmap(size() * key.ratio);
            pixmap.setDevicePixelRatio(key.ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
            painter.end();
            if (m_pictures.size() == kPictures)
                m_pictures.erase(m_pictures.begin());
            m_pictures.push_back({key, pixmap});
            picture = std::prev(m_pictures.end());
        } else if (std::next(picture) != m_pictures.end()) {
            std::rotate(picture, std::next(picture), m_pictures.end());
            picture = std::prev(m_pictures.end());
        }
        QPainter(this).drawPixmap(0, 0, picture->pixmap);
    }

private:
    struct Look {
        QRect handle;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Look&) const = default;
    };

    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }

    struct PictureKey {
        Look look;
        QSize size;
        qreal ratio = 1;
        QStyle::State state;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool operator==(const PictureKey&) const = default;
    };
    struct Picture {
        PictureKey key;
        QPixmap pixmap;
    };
    // The looks of a split and of its join, with one to spare.
    static constexpr std::size_t kPictures = 3;

    std::optional<Look> m_painted;
    std::vector<Picture> m_pictures;
};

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
        if (c.category() == QChar::Other_Control || c == u'\x7f')
            return false;
    }
    return true;
}

// One character as the user sees it: a surrogate pair counts as one.
bool isSingleCharacter(const QString& text)
{
    return text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
}

// A handle may be the widget whose click led here (its menu deleted the table): never delete a
// widget under its own feet.
void dropWidget(QPointer<QWidget>& widget)
{
    if (widget) {
        widget->hide();
        widget->deleteLater();
    }
    widget = nullptr;
}

// Under the anchor, kept inside the viewport; above it when there is no room below.
void placePopupBelow(QWidget* popup, const QRectF& anchor)
{
    const QWidget* area = popup->parentWidget();
    const QSize s = popup->sizeHint();
    popup->resize(s);
    int x = int(anchor.left());
    int y = int(anchor.bottom()) + 4;
    if (area) {
        x = std::clamp(x, 4, std::max(4, area->width() - s.width() - 4));
        if (y + s.height() > area->height() && anchor.top() - s.height() - 4 >= 0)
            y = int(anchor.top()) - s.height() - 4;
    }
    popup->move(x, y);
}

} // namespace

// ---- SelectionService --------------------------------------------------------------------------

void SelectionService::registerGestureInterceptor(const QString& key, TapTest canTap)
{
    m_interceptors[key] = std::move(canTap);
}

void SelectionService::unregisterGestureInterceptor(const QString& key)
{
    m_interceptors.erase(key);
}

bool SelectionService::allowsTap(const QPointF& point) const
{
    for (const auto& [key, test] : m_interceptors) {
        if (test && !test(point))
            return false;
    }
    return true;
}

// ---- construction and set-up ---------------------------------------------------------------------

EditorWidget::EditorWidget(EditorState* state, QWidget* parent)
    : QAbstractScrollArea(parent), m_state(state), m_style(EditorStyle::light())
{
    Q_ASSERT(state);
    m_layout = std::make_unique<DocumentLayout>(*state, this, m_style);
    m_navigator = std::make_unique<CaretNavigator>(*m_layout);
    m_characterShortcuts = standardCharacterShortcuts();
    m_commandShortcuts = standardCommandShortcuts();
    m_contextMenu = standardContextMenu();

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new DocumentScrollBar);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);

    m_toolbar = new FloatingToolbar(*this, viewport());
    m_toolbar->setItems(toolbar_items::standardItems());
    m_toolbar->hide();

    connect(state, &EditorState::transactionApplied, this, &EditorWidget::onTransaction);
    connect(state, &EditorState::selectionChanged, this, &EditorWidget::onSelectionChanged);
    connect(state, &EditorState::keepFocusChanged, this, [this] {
        updateCaret();
        updateToolbar();
    });
    connect(state, &EditorState::editableChanged, this, [this] { viewport()->update(); });
    connect(state, &QObject::destroyed, this, [this] { m_layout.reset(); });
}

EditorWidget::~EditorWidget()
{
    if (m_scrollController)
        m_scrollController->detach(this);
    if (m_popupKeepsFocus && m_state)
        state().lowerKeepFocus();
    // Views may hold widgets parented to the viewport; they go before the viewport does.
    m_layout.reset();
    // So does every other widget on the viewport (hosted block widgets the views let go of later,
    // handles, menus): their close steps reach this editor, which still stands only here.
    const QList<QWidget*> placed = viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::vector<QPointer<QWidget>> guarded(placed.begin(), placed.end());
    for (const QPointer<QWidget>& widget : guarded)
        delete widget.data();
}

void EditorWidget::setEditorStyle(const EditorStyle& style)
{
    m_style = style;
    clearPreedit();
    m_layout->setStyle(style);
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
    m_scrollController = controller;
    if (controller)
        controller->attach(this);
    setVerticalScrollBarPolicy(usesOwnScrollBars() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateScrollRange();
    updateGeometry();
}

bool EditorWidget::usesOwnScrollBars() const
{
    return !m_scrollController || !m_scrollController->scrollArea() || m_scrollController->scrollArea() == this;
}

void EditorWidget::setAutoFocus(bool autoFocus, std::optional<Selection> initialSelection)
{
    m_autoFocus = autoFocus;
    m_initialSelection = std::move(initialSelection);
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
    QRect visible = viewport()->visibleRegion().boundingRect();
    if (visible.isEmpty())
        visible = QRect(0, 0, viewport()->width(), std::min(viewport()->height(), 800));
    return QRectF(visible);
}

QRectF EditorWidget::documentToViewport(const QRectF& rect) const
{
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
    return focus && m_popup && (focus == m_popup || m_popup->isAncestorOf(focus));
}

// ---- layout and painting --------------------------------------------------------------------

void EditorWidget::layoutVisible()
{
    if (m_inLayout || !m_layout)
        return;
    m_inLayout = true;
    m_layout->setViewportWidth(viewport()->width());
    const QRectF visible = visibleDocumentRect();
    const qreal anchor = visible.top();
    const qreal newTop = m_layout->layoutRange(visible.top() - kLayoutMargin, visible.bottom() + kLayoutMargin, anchor);
    updateScrollRange();
    if (usesOwnScrollBars() && std::abs(newTop - anchor) >= 0.5)
        verticalScrollBar()->setValue(qRound(newTop));
    m_inLayout = false;
}

void EditorWidget::updateScrollRange()
{
    if (!m_layout)
        return;
    const qreal total = m_layout->totalHeight();
    if (usesOwnScrollBars()) {
        QScrollBar* bar = verticalScrollBar();
        const int height = viewport()->height();
        bar->setPageStep(height);
        bar->setRange(0, std::max(0, int(std::ceil(total)) - height));
    } else {
        const int h = int(std::ceil(total));
        if (minimumHeight() != h)
            setMinimumHeight(h);
        updateGeometry();
    }
}

void EditorWidget::paintEvent(QPaintEvent* event)
{
    if (!m_layout) {
        QPainter p(viewport());
        p.fillRect(event->rect(), m_style.colors.background);
        return;
    }
    layoutVisible();
    QPainter painter(viewport());
    // A split moves the blocks below it on screen and leaves two strips to paint, the changed
    // block and the bottom edge: painted as their bounding rectangle, every block between them
    // would be drawn again under the clip.
    const QRegion& region = event->region();
    std::vector<QRect> areas;
    if (region.rectCount() > 1 && region.rectCount() <= kPaintedAreasApart)
        areas.assign(region.begin(), region.end());
    else
        areas.push_back(event->rect());
    const qreal offset = scrollOffset();
    PaintContext context;
    if (state().selection())
        context.selection = state().selection()->normalized();
    context.selectionType = state().selectionType();
    context.focused = isEditorFocused();
    context.hoveredNode = m_hoveredNode;
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Glyphs blended straight onto the opaque page take the raster engine's gamma-corrected path,
    // a table look-up per pixel, which cost more than the rest of an Enter and its Backspace
    // together. On a transparent layer they take the plain blend, and the layer goes onto the
    // page as one image.
    const qreal ratio = viewport()->devicePixelRatioF();
    for (const QRect& exposed : areas) {
        if (areas.size() > 1)
            painter.setClipRect(exposed);
        painter.fillRect(exposed, m_style.colors.background);
        const QSize layerSize = exposed.size() * ratio;
        if (m_blockLayer.width() < layerSize.width() || m_blockLayer.height() < layerSize.height())
            m_blockLayer = QImage(layerSize.expandedTo(m_blockLayer.size()), QImage::Format_ARGB32_Premultiplied);
        m_blockLayer.setDevicePixelRatio(ratio);
        // Only the corner this area uses: a strip of a few rows must not clear a whole page.
        for (int y = 0; y < layerSize.height(); ++y)
            std::memset(m_blockLayer.scanLine(y), 0, size_t(layerSize.width()) * sizeof(quint32));
        {
            QPainter blocks(&m_blockLayer);
            blocks.setRenderHint(QPainter::TextAntialiasing);
            blocks.translate(-exposed.topLeft());
            blocks.setClipRect(exposed);
            blocks.translate(0, -offset);
            const QRectF documentRect = QRectF(exposed).translated(0, offset);
            context.clip = documentRect;
            m_layout->paint(blocks, documentRect, context);
        }
        painter.drawImage(exposed.topLeft(), m_blockLayer, QRect(QPoint(0, 0), layerSize));
    }
    if (areas.size() > 1)
        painter.setClipping(false);
    painter.translate(0, -offset);

    if (context.focused && m_caretOn && context.selection && context.selection->isCollapsed()
        && state().isEditable()) {
        const Position& at = context.selection->end;
        if (const Node* node = state().document().nodeAtPath(at.path)) {
            BlockView* view = m_layout->viewFor(*node);
            if (view && (view->isTextBlock() || (view->isSelectable() && !view->node().hasText()))
                && view->configuration().selection.caret) {
                if (const auto rect = view->caretRect(at.offset)) {
                    const QRectF r = view->localToEditor(*rect);
                    const qreal w = m_style.cursorWidth;
                    const QColor c = view->configuration().selection.cursorColor.isValid()
                                         ? view->configuration().selection.cursorColor
                                         : m_style.cursorColor;
                    // A box block answers its whole box: the bar stands at the edge the offset names.
                    const bool rtl = view->textDirection() == Qt::RightToLeft;
                    const qreal x = !view->isTextBlock() && ((at.offset > 0) != rtl) ? r.right() : r.left();
                    painter.fillRect(QRectF(x - w / 2, r.top(), w, r.height()), c);
                }
            }
        }
    }
    painter.end();
    if (state().selection())
        m_paintedSelection = state().selection();
    else
        m_paintedSelection.reset();
    Q_EMIT framePainted();
    if (!m_frameCallbacks.empty()) {
        auto callbacks = std::move(m_frameCallbacks);
        m_frameCallbacks.clear();
        QTimer::singleShot(0, this, [callbacks = std::move(callbacks)] {
            for (const auto& c : callbacks)
                c();
        });
    }
}

void EditorWidget::afterNextFrame(std::function<void()> callback)
{
    if (!isVisible()) {
        QTimer::singleShot(0, this, std::move(callback));
        return;
    }
    m_frameCallbacks.push_back(std::move(callback));
    viewport()->update(0, 0, 1, 1);
}

void EditorWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible();
    viewport()->update();
    refreshOverlays();
}

void EditorWidget::scrollContentsBy(int, int)
{
    viewport()->update();
    layoutVisible();
    if (m_layout) {
        const QRectF visible = visibleDocumentRect();
        m_layout->releaseViewsOutside(visible.top(), visible.bottom());
    }
    refreshOverlays();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    if (m_scrollController)
        Q_EMIT m_scrollController->scrolled();
}

void EditorWidget::handleExternalScroll()
{
    layoutVisible();
    viewport()->update();
    refreshOverlays();
}

void EditorWidget::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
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

void EditorWidget::refreshBlock(NodeId id)
{
    if (!m_state || !m_layout)
        return;
    const Node* node = state().document().nodeById(id);
    if (!node)
        return;
    const Node* top = node;
    while (top->parent() && top->parent()->parent())
        top = top->parent();
    const int index = top->index();
    const qreal before = m_layout->blockHeight(index);
    m_layout->topView(index);
    const qreal after = m_layout->blockHeight(index);
    const QRectF block(0, m_layout->blockTop(index), viewport()->width(), std::max(before, after));
    QRectF area = documentToViewport(block);
    if (before != after) {
        area.setBottom(viewport()->height());
        updateScrollRange();
        // The blocks below moved: so did the widgets they host.
        placeHostedWidgets();
    }
    viewport()->update(area.toAlignedRect().adjusted(0, -2, 0, 2));
}

void EditorWidget::onTransaction(const TransactionEvent& event)
{
    if (!m_layout)
        return;
    // The layout hears of the change first: anything asked of it before would find it stale.
    const std::vector<int> dirty = m_layout->applyEvent(event);
    const NodeId rootId = state().document().root().id();
    const auto& reordered = event.change.reorderedParents;
    const bool structural = std::find(reordered.begin(), reordered.end(), rootId) != reordered.end();
    qreal repaintFrom = std::numeric_limits<qreal>::max();
    QRectF area;
    const QRectF visible = visibleDocumentRect().adjusted(0, -kLayoutMargin, 0, kLayoutMargin);
    for (int index : dirty) {
        const qreal top = m_layout->blockTop(index);
        const qreal before = m_layout->blockHeight(index);
        // Blocks far off screen keep their new estimate until they come into view.
        if (QRectF(0, top, 1, std::max<qreal>(before, 1)).intersects(visible) || !m_layout->isExact(index))
            if (top < visible.bottom() && top + before > visible.top())
                m_layout->topView(index);
        const qreal after = m_layout->blockHeight(index);
        if (structural || after != before)
            repaintFrom = std::min(repaintFrom, top);
        else
            area = area.united(QRectF(0, top, viewport()->width(), after));
    }
    if (m_preeditNode) {
        // The block being composed in was rebuilt or shifted: draw the composition again.
        if (const Node* node = state().document().nodeById(m_preeditNode)) {
            if (BlockView* view = m_layout->viewFor(*node); view && view->textArea()) {
                const Position mapped = event.map.map(Position{node->path(), m_preeditOffset});
                m_preeditOffset = std::clamp(mapped.offset, 0, node->textLength());
                view->textArea()->setPreedit(m_preeditOffset, m_preeditText, m_preeditCursor, {});
                view->markNeedsLayout();
                refreshBlock(m_preeditNode);
            }
        } else {
            m_preeditNode = 0;
        }
    }
    if (structural && dirty.empty())
        repaintFrom = 0;
    const auto tail = m_layout->lastUnchangedTail();
    const std::vector<TailBlockOnScreen> tailBefore = tail ? tailBlocksOnScreen(*tail) : std::vector<TailBlockOnScreen>();
    const qreal offsetBefore = scrollOffset();
    layoutVisible();
    if (repaintFrom != std::numeric_limits<qreal>::max()) {
        if (!tail || !moveUnchangedTail(*tail, tailBefore, offsetBefore, repaintFrom, dirty)) {
            const QRectF r = documentToViewport(QRectF(0, repaintFrom - 2, viewport()->width(), 1e7));
            viewport()->update(r.toAlignedRect().intersected(viewport()->rect()));
        }
    } else if (!area.isEmpty()) {
        viewport()->update(documentToViewport(area).toAlignedRect().adjusted(0, -2, 0, 2));
    }
    if (event.documentChanged) {
        updateSlashMenu();
        if (event.origin == ChangeOrigin::apply && hasFocus())
            ensureCaretVisible();
        else if (event.origin != ChangeOrigin::apply)
            ensureCaretVisible();
    }
    refreshOverlays();
}

std::vector<EditorWidget::TailBlockOnScreen> EditorWidget::tailBlocksOnScreen(const UnchangedTail& tail) const
{
    std::vector<TailBlockOnScreen> blocks;
    const int count = m_layout->blockCount();
    if (tail.firstIndex >= count)
        return blocks;
    const QRectF visible = visibleDocumentRect();
    const Node& root = state().document().root();
    const qreal shift = tail.oldTop - m_layout->blockTop(tail.firstIndex);
    for (int i = tail.firstIndex; i < count && m_layout->blockTop(i) + shift < visible.bottom(); ++i) {
        if (m_layout->blockTop(i) + shift + m_layout->blockHeight(i) <= visible.top())
            continue;
        const BlockView* view = m_layout->existingView(root.child(i)->id());
        blocks.push_back({i, m_layout->blockHeight(i), !view || view->needsLayout() || !m_layout->isExact(i)});
    }
    return blocks;
}

bool EditorWidget::moveUnchangedTail(const UnchangedTail& tail, const std::vector<TailBlockOnScreen>& before,
                                     qreal offsetBefore, qreal changedFrom, const std::vector<int>& dirty)
{
    if (!usesOwnScrollBars() || scrollOffset() != offsetBefore || tail.firstIndex >= m_layout->blockCount())
        return false;
    const qreal newTop = m_layout->blockTop(tail.firstIndex);
    const qreal delta = newTop - tail.oldTop;
    // Pixels move by whole rows only; a block drawn at a fractional row looks different.
    if (std::abs(delta - std::round(delta)) > 1e-6 || changedFrom > std::min(newTop, tail.oldTop))
        return false;
    const Node& root = state().document().root();
    QRegion repaint;
    const auto blockArea = [&](int index) {
        return documentToViewport(QRectF(0, m_layout->blockTop(index), viewport()->width(), m_layout->blockHeight(index)))
            .toAlignedRect()
            .adjusted(0, -2, 0, 2);
    };
    for (const TailBlockOnScreen& block : before) {
        if (m_layout->blockHeight(block.index) != block.height)
            return false;
        // A number or a placeholder follows the blocks before: drawn again where it may differ.
        const Node* node = root.child(block.index);
        if (block.relaidOut || node->type() == blocks::kNumberedList)
            repaint += blockArea(block.index);
    }
    for (int index : dirty) {
        if (index >= tail.firstIndex)
            repaint += blockArea(index);
    }
    const int top = int(std::floor(std::min(newTop, tail.oldTop) - scrollOffset()));
    const QRect moving = QRect(0, top, viewport()->width(), viewport()->height() - top).intersected(viewport()->rect());
    // A widget placed over the moving pixels would have its picture moved without itself.
    for (const QObject* child : viewport()->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isVisible() && widget->geometry().intersects(moving))
            return false;
    }
    if (!moving.isEmpty())
        viewport()->scroll(0, int(std::round(delta)), moving);
    const QRectF changed = documentToViewport(QRectF(0, changedFrom - 2, viewport()->width(), newTop - changedFrom + 4));
    repaint += changed.toAlignedRect().intersected(viewport()->rect());
    viewport()->update(repaint.intersected(viewport()->rect()));
    return true;
}

QRectF EditorWidget::selectionArea(const std::optional<Selection>& selection) const
{
    if (!selection || !m_layout)
        return {};
    const Selection n = selection->normalized();
    const Document& doc = state().document();
    const Node* startNode = doc.nodeAtPath(n.start.path);
    const Node* endNode = doc.nodeAtPath(n.end.path);
    if (!startNode || !endNode)
        return {};
    BlockView* startView = m_layout->viewFor(*startNode);
    BlockView* endView = m_layout->viewFor(*endNode);
    if (!startView || !endView)
        return {};
    const QRectF a = startView->localToEditor(startView->contentRect());
    const QRectF b = endView->localToEditor(endView->contentRect());
    if (n.isCollapsed() && startView->isTextBlock()) {
        if (const auto caret = startView->caretRect(n.start.offset)) {
            const QRectF r = startView->localToEditor(*caret);
            return r.adjusted(-m_style.cursorWidth - 2, -1, m_style.cursorWidth + 2, 1);
        }
    }
    return QRectF(0, std::min(a.top(), b.top()) - 3, viewport()->width(),
                  std::max(a.bottom(), b.bottom()) - std::min(a.top(), b.top()) + 6);
}

void EditorWidget::updateSelectionArea(const std::optional<Selection>& selection)
{
    const QRectF area = selectionArea(selection);
    if (!area.isEmpty())
        viewport()->update(documentToViewport(area).toAlignedRect());
}

void EditorWidget::updateCaret()
{
    if (m_layout && m_layout->isApplyingEvent()) {
        // A block moved the focus while it took in its change: the layout answers geometry
        // again once the transaction is in.
        QTimer::singleShot(0, this, [this] { updateCaret(); });
        return;
    }
    updateSelectionArea(m_paintedSelection);
    if (m_state)
        updateSelectionArea(state().selection());
}

void EditorWidget::restartCaretBlink()
{
    m_caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (isEditorFocused() && flash > 0)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

void EditorWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretOn = !m_caretOn;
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
    updateSelectionArea(m_paintedSelection);
    updateSelectionArea(state().selection());
    if (!m_keepPendingAttributes)
        m_pendingAttributes = Json();
    if (!m_verticalMove)
        m_goalX = -1;
    if (m_preeditNode) {
        const auto& sel = state().selection();
        const Node* node = state().document().nodeById(m_preeditNode);
        if (!sel || !node || sel->end.path != node->path())
            clearPreedit();
    }
    restartCaretBlink();
    if (!m_dragging)
        updateToolbar();
    updateSlashMenu();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    Q_EMIT selectionChanged();
}

// ---- editing ---------------------------------------------------------------------------------

void EditorWidget::setPendingAttributes(const Json& attributes)
{
    m_pendingAttributes = attributes;
}

void EditorWidget::typeText(const QString& text)
{
    if (!m_state || !state().isEditable() || !state().selection() || text.isEmpty())
        return;
    const Json& extra = state().selectionExtraInfo();
    if (extra.is_object() && extra.value(kSelectionExtraInfoDoNotAttachTextService, false))
        return;
    if (isSingleCharacter(text) && runCharacterShortcuts(m_characterShortcuts, text, *this))
        return;
    insertText(text);
}

void EditorWidget::insertText(const QString& text)
{
    if (!m_state || !state().selection())
        return;
    const Selection sel = state().selection()->normalized();
    const Node* node = state().document().nodeAtPath(sel.start.path);
    Json attributes = node ? editing::carriedAttributes(*node, sel.start.offset) : Json();
    if (!attributes.is_object())
        attributes = Json::object();
    if (m_pendingAttributes.is_object()) {
        for (auto it = m_pendingAttributes.begin(); it != m_pendingAttributes.end(); ++it) {
            if (it.value().is_null())
                attributes.erase(it.key());
            else
                attributes[it.key()] = it.value();
        }
    }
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
        const bool toStart = (move == CaretMove::left) != rtl;
        state().updateSelection(Selection::collapsed(toStart ? n.start : n.end));
        ensureCaretVisible();
        return;
    }
    const auto target = m_navigator->move(sel.end, move, &m_goalX, viewport()->height() - 40);
    if (!target)
        return;
    const bool vertical = move == CaretMove::up || move == CaretMove::down || move == CaretMove::pageUp
                          || move == CaretMove::pageDown;
    m_verticalMove = vertical;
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
    if (m_pendingAttributes.is_object() && m_pendingAttributes.contains(k)) {
        current = !m_pendingAttributes[k].is_null();
    } else if (node) {
        const Json carried = editing::carriedAttributes(*node, sel.end.offset);
        current = carried.is_object() && carried.contains(k);
    }
    if (!m_pendingAttributes.is_object())
        m_pendingAttributes = Json::object();
    m_pendingAttributes[k] = current ? Json() : Json(true);
}

void EditorWidget::undo()
{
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

// ---- scrolling --------------------------------------------------------------------------------

void EditorWidget::ensureDocumentRectVisible(const QRectF& rect, qreal margin)
{
    if (!usesOwnScrollBars()) {
        if (m_scrollController)
            m_scrollController->ensureVisible(rect, margin);
        return;
    }
    const qreal top = scrollOffset();
    const qreal height = viewport()->height();
    if (rect.top() - margin < top)
        setScrollOffset(std::max<qreal>(0, rect.top() - margin));
    else if (rect.bottom() + margin > top + height)
        setScrollOffset(std::min(rect.bottom() + margin - height, rect.top() - margin));
}

void EditorWidget::ensureCaretVisible()
{
    if (!m_state || !state().selection() || !m_layout)
        return;
    layoutVisible();
    if (const auto rect = m_layout->caretRect(state().selection()->end))
        ensureDocumentRectVisible(*rect);
}

void EditorWidget::scrollToBlock(int index)
{
    if (!m_layout || index < 0 || index >= m_layout->blockCount())
        return;
    m_layout->topView(index);
    // The blocks above may still be estimates; lay out around the target, then settle on it.
    for (int pass = 0; pass < 3; ++pass) {
        const qreal top = m_layout->blockTop(index);
        m_layout->layoutRange(top - kLayoutMargin, top + viewport()->height() + kLayoutMargin, top);
        updateScrollRange();
        setScrollOffset(m_layout->blockTop(index));
    }
    viewport()->update();
}

void EditorWidget::autoScrollStep()
{
    const qreal y = m_dragPoint.y();
    qreal delta = 0;
    if (y < 0)
        delta = std::max<qreal>(-60, y / 2);
    else if (y > viewport()->height())
        delta = std::min<qreal>(60, (y - viewport()->height()) / 2);
    if (delta == 0 || !m_dragging) {
        m_autoScrollTimer.stop();
        return;
    }
    if (usesOwnScrollBars()) {
        setScrollOffset(scrollOffset() + delta);
    } else if (m_scrollController) {
        m_scrollController->setOffset(m_scrollController->offset() + delta);
    }
    extendDragSelection(m_dragPoint);
}

// ---- keyboard and input method ---------------------------------------------------------------

bool EditorWidget::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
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
    if (hasFocus())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool EditorWidget::handleSpecialKeys(QKeyEvent* event)
{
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
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        clearPreedit();
        const Selection sel = *state().selection();
        if (event->replacementLength() > 0 && sel.isCollapsed()) {
            if (const Node* node = state().document().nodeAtPath(sel.end.path); node && node->hasText()) {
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
        if (!state().selection()->isCollapsed())
            editing::deleteSelection(state());
        const Selection sel = *state().selection();
        const Node* node = state().document().nodeAtPath(sel.end.path);
        BlockView* view = node ? m_layout->viewFor(*node) : nullptr;
        if (view && view->textArea()) {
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
        clearPreedit();
    }
    event->accept();
    ensureCaretVisible();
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
        return rect->translated(viewport()->pos()).toAlignedRect();
    }
    case Qt::ImAnchorRectangle: {
        if (!sel)
            return QRect();
        const auto rect = m_layout->caretRect(sel->start);
        return rect ? documentToViewport(*rect).translated(viewport()->pos()).toAlignedRect() : QRect();
    }
    case Qt::ImFont: {
        QFont f = m_style.text.normal.font(m_style.textScale);
        if (node) {
            if (BlockView* view = m_layout->existingView(node->id()); view && view->textArea())
                f = m_style.text.normal.mergedWith(view->textArea()->options().blockStyle).font(m_style.textScale);
        }
        return f;
    }
    case Qt::ImCursorPosition:
    case Qt::ImAbsolutePosition:
        return cursor;
    case Qt::ImAnchorPosition:
        return anchor;
    case Qt::ImSurroundingText:
        return text;
    case Qt::ImCurrentSelection:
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

// ---- mouse ------------------------------------------------------------------------------------

namespace {

// The deepest view whose box holds the point, by rows: x only decides between the cells of a
// table, so the page padding beside a block still counts as the block.
BlockView* rowViewAt(BlockView* view, const QPointF& local)
{
    for (const auto& child : view->childViews()) {
        const QRectF r = child->rect();
        const bool inRow = local.y() >= r.top() && local.y() < r.bottom();
        const bool grid = dynamic_cast<TableView*>(view) != nullptr;
        if (inRow && (!grid || r.contains(local)))
            return rowViewAt(child.get(), local - r.topLeft());
    }
    return view;
}

BlockView* topViewAt(DocumentLayout& layout, const QPointF& documentPoint)
{
    if (layout.blockCount() == 0 || documentPoint.y() < layout.blockTop(0) || documentPoint.y() >= layout.contentBottom())
        return nullptr;
    return layout.topView(layout.blockIndexAt(documentPoint.y()));
}

} // namespace

void EditorWidget::selectAtPoint(const QPointF& viewportPoint, int clickCount, bool extend)
{
    const QPointF doc = viewportToDocument(viewportPoint);
    BlockView* view = m_layout->selectableViewAt(doc);
    if (!view)
        return;
    const Position p{view->path(), view->offsetAtPoint(doc - view->documentPos())};
    if (state().selectionType() == SelectionType::wholeBlock)
        state().setSelectionType(SelectionType::normal);
    Selection next = Selection::collapsed(p);
    if (clickCount == 2) {
        const auto [from, to] = view->wordAt(p.offset);
        next = Selection::single(p.path, from, to);
    } else if (clickCount >= 3) {
        next = Selection::single(p.path, 0, view->maxOffset());
    } else if (extend && state().selection()) {
        next = Selection{state().selection()->start, p};
    }
    m_dragOrigin = (extend && clickCount == 1) ? std::optional<Selection>(Selection::collapsed(next.start)) : next;
    state().updateSelection(next);
}

void EditorWidget::extendDragSelection(const QPointF& viewportPoint)
{
    if (!m_dragOrigin)
        return;
    const QPointF doc = viewportToDocument(viewportPoint);
    BlockView* view = m_layout->selectableViewAt(doc);
    if (!view)
        return;
    Position p{view->path(), view->offsetAtPoint(doc - view->documentPos())};
    const Selection origin = m_dragOrigin->normalized();
    const bool forward = !(p < origin.start);
    if (m_clickCount == 2 && view->isTextBlock()) {
        const auto [from, to] = view->wordAt(p.offset);
        p.offset = forward ? to : from;
    } else if (m_clickCount >= 3) {
        p.offset = forward ? view->maxOffset() : 0;
    }
    const Selection next = forward ? Selection{origin.start, std::max(p, origin.end)} : Selection{origin.end, p};
    if (!state().selection() || *state().selection() != next)
        state().updateSelection(next);
}

void EditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_state || !m_layout)
        return;
    if (m_preeditNode) {
        QGuiApplication::inputMethod()->commit();
        clearPreedit();
    }
    closePopups();
    if (m_slashMenu)
        closeSlashMenu();
    const QPointF point = event->position();
    if (!m_selectionService.allowsTap(point))
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF doc = viewportToDocument(point);

    if (m_footerHeight > 0 && doc.y() >= m_layout->contentBottom() + m_style.padding.bottom() && m_footerTap
        && event->button() == Qt::LeftButton) {
        m_footerTap(*this);
        return;
    }
    if (BlockView* top = topViewAt(*m_layout, doc)) {
        for (BlockView* v = rowViewAt(top, doc - top->documentPos()); v; v = v->parentView()) {
            if (v->mousePress(doc - v->documentPos(), *event))
                return;
        }
    }
    // A link opens with ctrl+click; a plain click edits it.
    if ((event->modifiers() & Qt::ControlModifier) && event->button() == Qt::LeftButton) {
        if (auto p = m_layout->positionAt(doc)) {
            if (const Node* node = state().document().nodeAtPath(p->path); node && node->delta()) {
                const Json a = node->delta()->attributesAt(std::max(0, std::min(p->offset, node->textLength() - 1)));
                if (a.is_object() && a.contains(attrs::kHref) && a[attrs::kHref].is_string()) {
                    Q_EMIT linkActivated(toQString(a[attrs::kHref].get<std::string>()));
                    return;
                }
            }
        }
    }

    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool near = (point - m_lastClickPoint).manhattanLength() < 6;
    if (m_lastClick.isValid() && m_lastClick.elapsed() < interval && near && event->button() == Qt::LeftButton)
        m_clickCount = m_clickCount >= 3 ? 1 : m_clickCount + 1;
    else
        m_clickCount = 1;
    m_lastClick.restart();
    m_lastClickPoint = point;

    if (event->button() == Qt::RightButton) {
        const auto p = m_layout->positionAt(doc);
        const auto& sel = state().selection();
        if (p && sel && !sel->isCollapsed()) {
            const Selection n = sel->normalized();
            if (!(*p < n.start) && !(n.end < *p))
                return;
        }
        selectAtPoint(point, 1, false);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_toolbar->hide();
    selectAtPoint(point, m_clickCount, event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
    m_dragPoint = point;
}

void EditorWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here; it counts like any other press.
    mousePressEvent(event);
}

void EditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_state || !m_layout)
        return;
    const QPointF point = event->position();
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_dragPoint = point;
        extendDragSelection(point);
        if (point.y() < 0 || point.y() > viewport()->height()) {
            if (!m_autoScrollTimer.isActive())
                m_autoScrollTimer.start(kAutoScrollInterval, this);
        } else {
            m_autoScrollTimer.stop();
        }
        return;
    }
    updateHover(point);
}

void EditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_autoScrollTimer.stop();
    updateToolbar();
}

void EditorWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_contextMenu.empty())
        return;
    QMenu menu(this);
    bool first = true;
    for (const auto& group : m_contextMenu) {
        if (group.empty())
            continue;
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
    state().raiseKeepFocus();
    menu.exec(event->globalPos());
    state().lowerKeepFocus();
}

void EditorWidget::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
}

bool EditorWidget::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        const bool overActions = m_actionWidget && m_actionWidget->underMouse();
        const bool overHandles = (m_rowHandle && m_rowHandle->underMouse()) || (m_columnHandle && m_columnHandle->underMouse());
        if (!overActions)
            hideBlockActions();
        if (!overHandles && m_handlesHeld == 0) {
            dropWidget(m_rowHandle);
            dropWidget(m_columnHandle);
            m_handleTable = 0;
        }
        if (m_hoveredNode) {
            m_hoveredNode = nullptr;
            viewport()->update();
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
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

// ---- hover: block actions, table handles, hosted widgets -------------------------------------

void EditorWidget::updateHover(const QPointF& point)
{
    const QPointF doc = viewportToDocument(point);
    BlockView* top = topViewAt(*m_layout, doc);
    BlockView* row = top ? rowViewAt(top, doc - top->documentPos()) : nullptr;
    std::optional<Qt::CursorShape> shape;
    if (row)
        shape = row->cursorAt(doc - row->documentPos());
    if (!row && doc.y() >= m_layout->contentBottom())
        shape = Qt::ArrowCursor;
    viewport()->setCursor(shape.value_or(Qt::IBeamCursor));

    // The block whose actions show: the deepest one under the pointer whose builder has them.
    BlockView* actions = nullptr;
    for (BlockView* v = row; v; v = v->parentView()) {
        const Node* parent = v->node().parent();
        if (parent && parent->type() == blocks::kTableCell)
            continue;
        if (v->builder().actionBuilder && (!v->builder().showActions || v->builder().showActions(v->node()))) {
            actions = v;
            break;
        }
    }
    if (actions)
        showBlockActions(actions);
    else if (!(m_actionWidget && m_actionWidget->underMouse()))
        hideBlockActions();
    updateTableHandles(doc);
}

void EditorWidget::showBlockActions(BlockView* view)
{
    if (m_actionWidget && m_actionNode == view->nodeId()) {
        refreshOverlays();
        return;
    }
    if (m_actionState && m_actionState->keepShown())
        return;
    hideBlockActions();
    m_actionState = std::make_unique<BlockActionState>();
    m_actionState->onKeepShownChanged = [this](bool keep) {
        if (!keep && !(m_actionWidget && m_actionWidget->underMouse()) && !viewport()->underMouse())
            QTimer::singleShot(0, this, [this] { hideBlockActions(); });
    };
    BlockActionContext context{&view->node(), this};
    QWidget* widget = view->builder().actionBuilder(context, *m_actionState, viewport());
    if (!widget)
        return;
    m_actionWidget = widget;
    m_actionNode = view->nodeId();
    widget->adjustSize();
    refreshOverlays();
    widget->show();
    widget->raise();
}

void EditorWidget::hideBlockActions()
{
    if (m_actionState && m_actionState->keepShown())
        return;
    if (m_actionWidget)
        m_actionWidget->deleteLater();
    m_actionWidget = nullptr;
    m_actionNode = 0;
}

void EditorWidget::updateTableHandles(const QPointF& doc)
{
    if (m_handlesHeld > 0)
        return;
    BlockView* top = topViewAt(*m_layout, doc);
    TableView* table = nullptr;
    for (BlockView* v = top ? rowViewAt(top, doc - top->documentPos()) : nullptr; v; v = v->parentView()) {
        if (auto* t = dynamic_cast<TableView*>(v)) {
            table = t;
            break;
        }
    }
    const bool overHandle = (m_rowHandle && m_rowHandle->underMouse()) || (m_columnHandle && m_columnHandle->underMouse());
    if (!table) {
        if (!overHandle) {
            dropWidget(m_rowHandle);
            dropWidget(m_columnHandle);
            m_handleTable = 0;
        }
        return;
    }
    const QPointF local = doc - table->documentPos();
    const QRectF grid = table->gridRect();
    int row = -1;
    int column = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QRectF rr = table->rowRect(r);
        if (local.y() >= rr.top() && local.y() < rr.bottom())
            row = r;
    }
    for (int c = 0; c < table->columnCount(); ++c) {
        const QRectF cr = table->columnRect(c);
        if (local.x() >= cr.left() && local.x() < cr.right())
            column = c;
    }
    if (row < 0 && column < 0 && !grid.adjusted(-20, -20, 20, 20).contains(local))
        return;
    const TableMenuBuilder& builder = table->menuBuilder();
    const auto make = [&](TableDirection direction, int index) -> QWidget* {
        TableHandleContext context;
        context.table = &table->node();
        context.editor = this;
        context.index = index;
        context.direction = direction;
        QPointer<EditorWidget> self(this);
        context.opened = [self] {
            if (self) {
                ++self->m_handlesHeld;
                self->state().raiseKeepFocus();
            }
        };
        context.closed = [self] {
            if (self) {
                self->m_handlesHeld = std::max(0, self->m_handlesHeld - 1);
                self->state().lowerKeepFocus();
            }
        };
        QWidget* w = builder ? builder(context, viewport()) : new TableHandleButton(context, viewport());
        if (w) {
            w->adjustSize();
            w->show();
            w->raise();
        }
        return w;
    };
    const NodeId tableId = table->nodeId();
    if (tableId != m_handleTable || row != m_handleRow || !m_rowHandle) {
        if (!(m_rowHandle && m_rowHandle->underMouse()) || tableId != m_handleTable) {
            dropWidget(m_rowHandle);
            m_rowHandle = row >= 0 ? make(TableDirection::row, row) : nullptr;
            m_handleRow = row;
        }
    }
    if (tableId != m_handleTable || column != m_handleColumn || !m_columnHandle) {
        if (!(m_columnHandle && m_columnHandle->underMouse()) || tableId != m_handleTable) {
            dropWidget(m_columnHandle);
            m_columnHandle = column >= 0 ? make(TableDirection::column, column) : nullptr;
            m_handleColumn = column;
        }
    }
    m_handleTable = tableId;
    refreshOverlays();
}

void EditorWidget::placeHostedWidgets()
{
    if (!m_layout || m_layout->blockCount() == 0)
        return;
    const QRectF visible = visibleDocumentRect();
    const int first = m_layout->blockIndexAt(visible.top());
    const int last = m_layout->blockIndexAt(visible.bottom());
    std::function<void(BlockView*)> place = [&](BlockView* v) {
        if (QWidget* w = v->ensureHostedWidget(viewport())) {
            const QRectF r = documentToViewport(v->localToEditor(v->hostedWidgetRect()));
            w->setGeometry(r.toAlignedRect());
            if (!w->isVisible())
                w->show();
        }
        for (const auto& child : v->childViews())
            place(child.get());
    };
    for (int i = first; i <= last && i < m_layout->blockCount(); ++i) {
        if (BlockView* v = m_layout->topView(i))
            place(v);
    }
    // Widgets of blocks that scrolled away stay where they were, out of sight: hide them.
    for (QWidget* child : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property("lttHostedBlock").toBool()) {
            const QRect g = child->geometry();
            if (!g.intersects(viewport()->rect()))
                child->hide();
        }
    }
}

void EditorWidget::refreshOverlays()
{
    if (!m_layout || !m_state)
        return;
    placeHostedWidgets();
    if (m_toolbar && m_toolbar->isVisible()) {
        if (const auto rect = selectionRect())
            m_toolbar->placeAt(*rect, lineAboveSelection());
    }
    if (m_slashMenu)
        m_slashMenu->reposition();
    if (m_actionWidget && m_actionNode) {
        if (BlockView* view = m_layout->existingView(m_actionNode)) {
            const QRectF block = documentToViewport(view->localToEditor(view->localRect()));
            const bool rtl = view->textDirection() == Qt::RightToLeft;
            const QSize size = m_actionWidget->sizeHint().expandedTo(m_actionWidget->size());
            const qreal x = rtl ? block.right() + 2 : block.left() - size.width() - 2;
            m_actionWidget->setGeometry(QRect(QPoint(int(std::max<qreal>(0, x)), int(block.top())), size));
        } else {
            hideBlockActions();
        }
    }
    if (m_handleTable) {
        const Node* node = state().document().nodeById(m_handleTable);
        auto* table = node ? dynamic_cast<TableView*>(m_layout->existingView(m_handleTable)) : nullptr;
        if (!table) {
            dropWidget(m_rowHandle);
            dropWidget(m_columnHandle);
            m_handleTable = 0;
            return;
        }
        const QRectF grid = documentToViewport(table->localToEditor(table->gridRect()));
        if (m_rowHandle && m_handleRow >= 0) {
            const QRectF row = documentToViewport(table->localToEditor(table->rowRect(m_handleRow)));
            const QSize s = m_rowHandle->size();
            m_rowHandle->move(int(grid.left() - s.width() / 2.0), int(row.center().y() - s.height() / 2.0));
        }
        if (m_columnHandle && m_handleColumn >= 0) {
            const QRectF column = documentToViewport(table->localToEditor(table->columnRect(m_handleColumn)));
            const QSize s = m_columnHandle->size();
            m_columnHandle->move(int(column.center().x() - s.width() / 2.0), int(grid.top() - s.height() / 2.0));
        }
    }
}

// ---- toolbar, slash menu, popups ----------------------------------------------------------------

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
    if (m_dragging || !isEditorFocused() || !toolbarAllowed()) {
        if (!(m_popup && m_popup->isVisible()))
            m_toolbar->hide();
        return;
    }
    if (!m_toolbar->rebuild()) {
        m_toolbar->hide();
        return;
    }
    if (const auto rect = selectionRect()) {
        m_toolbar->show();
        m_toolbar->placeAt(*rect, lineAboveSelection());
        m_toolbar->raise();
    }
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
    Position start = sel.end;
    if (insertSlash) {
        insertText(QStringLiteral("/"));
    }
    m_slashMenu = new SlashMenu(*this, std::move(items), style, start, insertSlash);
    connect(m_slashMenu, &SlashMenu::dismissed, this, [this] {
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

#include "moc_editor_widget.cpp"
