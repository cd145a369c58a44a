#pragma once

#include "editor/core/node.h"
#include "editor/core/selection.h"
#include "editor/view/block_builder.h"

#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;
class QPainter;
class QWidget;

namespace ltt::editor {

class Document;
class EditorState;

// What the views of one editor share: the document, the style, the builders, and the editor
// widget (null where views are laid out without one).
class BlockContext {
public:
    virtual ~BlockContext() = default;
    [[nodiscard]] virtual const Document& document() const = 0;
    [[nodiscard]] virtual const EditorStyle& style() const = 0;
    [[nodiscard]] virtual EditorWidget* editor() const = 0;
    [[nodiscard]] virtual EditorState* state() const = 0;
    [[nodiscard]] virtual std::unique_ptr<BlockView> buildView(const Node& node) = 0;
    [[nodiscard]] virtual const BlockBuilder& builderFor(const Node& node) const = 0;
    // The number a numbered-list item shows (1 for the first of a run of siblings).
    [[nodiscard]] virtual int listNumber(const Node& node) = 0;
    // Where a top-level view stands in the document's coordinates.
    [[nodiscard]] virtual QPointF topLevelOrigin(const BlockView& view) const = 0;
    // Called by views while they come and go, so the context can find them by node id.
    virtual void viewCreated(BlockView& view) = 0;
    virtual void viewDestroyed(BlockView& view) = 0;
    // A view changed on its own (highlighting arrived, a picture loaded): lay it out and paint it.
    virtual void viewNeedsUpdate(BlockView& view) = 0;
};

// The part of a selection one block takes: a text range, or the whole block.
struct BlockSelection {
    int from = 0;
    int to = 0;
    bool whole = false;  // a box block inside a range, or whole-block selection
};

struct PaintContext {
    QRectF clip;  // in the painter's coordinates (the view's own)
    std::optional<Selection> selection;  // normalised
    SelectionType selectionType = SelectionType::normal;
    bool focused = false;
    const Node* hoveredNode = nullptr;

    // What of the selection falls on `node` (whose text is `length` long), if anything.
    [[nodiscard]] std::optional<BlockSelection> selectionFor(const Node& node, int length, bool hasText) const;
};

// The view of one block: lays out and paints the block and its children, and answers the
// selectable interface (positions, caret and selection rectangles, words) in its own local
// coordinates. Box blocks (no text) answer offsets 0 and 1; text blocks forward to their text area.
class BlockView {
public:
    BlockView(const Node& node, BlockContext& context, const BlockBuilder& builder);
    virtual ~BlockView();
    BlockView(const BlockView&) = delete;
    BlockView& operator=(const BlockView&) = delete;

    [[nodiscard]] NodeId nodeId() const { return m_nodeId; }
    [[nodiscard]] const Node& node() const { return *m_node; }
    [[nodiscard]] const QString& type() const { return m_type; }
    [[nodiscard]] BlockContext& context() const { return m_context; }
    [[nodiscard]] const BlockBuilder& builder() const { return m_builder; }
    [[nodiscard]] const BlockConfiguration& configuration() const { return m_builder.configuration; }
    [[nodiscard]] const EditorStyle& style() const { return m_context.style(); }
    [[nodiscard]] Path path() const { return m_node->path(); }

    // Structure: the views of the node's children, kept in step by the layout.
    [[nodiscard]] BlockView* parentView() const { return m_parent; }
    [[nodiscard]] const std::vector<std::unique_ptr<BlockView>>& childViews() const { return m_children; }
    // Whether this view lays out the node's children (a table lays out its cells itself, a
    // divider has none).
    [[nodiscard]] virtual bool showsChildren() const { return true; }
    // Rebuilds the child views that no longer match their nodes; true when any changed.
    bool syncChildren(const QSet<NodeId>* changed);

    // The node changed (text, attributes); the view lays itself out again at the next chance.
    virtual void nodeChanged();
    // The node's siblings changed (a list's numbers, a placeholder that shows only for a lone
    // paragraph).
    virtual void siblingsChanged() {}
    void setNode(const Node& node) { m_node = &node; }
    void markNeedsLayout();
    [[nodiscard]] bool needsLayout() const { return m_needsLayout; }
    // Lays the block out and paints it again soon, for changes that no transaction announces.
    void requestUpdate();

    void ensureLayout(qreal width);
    [[nodiscard]] QPointF pos() const { return m_pos; }
    void setPos(const QPointF& pos) { m_pos = pos; }
    [[nodiscard]] QSizeF size() const { return m_size; }
    [[nodiscard]] QRectF rect() const { return QRectF(m_pos, m_size); }
    [[nodiscard]] QRectF localRect() const { return QRectF(QPointF(), m_size); }
    // The view's place in the document's coordinates (the page padding is part of them).
    [[nodiscard]] QPointF documentPos() const;
    [[nodiscard]] QPointF localToEditor(const QPointF& point) const { return documentPos() + point; }
    [[nodiscard]] QRectF localToEditor(const QRectF& rect) const { return rect.translated(documentPos()); }

    virtual void paint(QPainter& painter, const PaintContext& context);

    // Selectable interface.
    [[nodiscard]] virtual bool isTextBlock() const { return false; }
    [[nodiscard]] virtual TextArea* textArea() { return nullptr; }
    [[nodiscard]] const TextArea* textArea() const { return const_cast<BlockView*>(this)->textArea(); }
    // Where the text area sits in the view (local coordinates).
    [[nodiscard]] virtual QPointF textOrigin() const { return {}; }
    // The box of the block's own content, its children left out.
    [[nodiscard]] virtual QRectF contentRect() const;
    // Whether points in this view resolve to a position of its own (containers pass them on).
    [[nodiscard]] virtual bool isSelectable() const { return true; }
    [[nodiscard]] Position startPosition() const;
    [[nodiscard]] Position endPosition() const;
    [[nodiscard]] int maxOffset() const;
    [[nodiscard]] virtual int offsetAtPoint(const QPointF& local) const;
    [[nodiscard]] virtual std::pair<int, int> wordAt(int offset) const;
    [[nodiscard]] virtual Qt::LayoutDirection textDirection() const;
    [[nodiscard]] virtual std::vector<QRectF> selectionRects(int from, int to) const;
    [[nodiscard]] virtual std::optional<QRectF> caretRect(int offset) const;

    // The deepest view at a point that answers positions, the nearest one when the point falls
    // between blocks. `local` is in this view's coordinates.
    [[nodiscard]] BlockView* selectableViewAt(const QPointF& local);
    [[nodiscard]] BlockView* findView(NodeId id);

    // A press the block handles itself (a to-do's checkbox); true when it took it.
    virtual bool mousePress(const QPointF& local, QMouseEvent& event) { return false; }
    // The pointer shape over a point of the block, or none for the text cursor.
    [[nodiscard]] virtual std::optional<Qt::CursorShape> cursorAt(const QPointF& local) const { return std::nullopt; }

    // A widget the block shows over its area (an application block's controls). The editor
    // creates it when the block comes into view and places it at hostedWidgetRect().
    [[nodiscard]] virtual QWidget* createHostedWidget(QWidget* parent) { return nullptr; }
    [[nodiscard]] virtual QRectF hostedWidgetRect() const { return contentRect(); }
    [[nodiscard]] QWidget* hostedWidget() const { return m_hostedWidget; }
    QWidget* ensureHostedWidget(QWidget* parent);

protected:
    // Sets size() and places the children; called by ensureLayout when needed.
    virtual void layout(qreal width) = 0;
    void setSize(const QSizeF& size) { m_size = size; }
    // Lays the children out one under the other from `top`, indented `indent` on the start side;
    // answers the y below the last one.
    qreal layoutChildrenStacked(qreal top, qreal left, qreal width, qreal indent);
    void paintChildren(QPainter& painter, const PaintContext& context);
    void paintSelectionBox(QPainter& painter, const PaintContext& context, const QRectF& box);
    [[nodiscard]] QColor selectionColor() const;
    [[nodiscard]] QColor cursorColor() const;
    [[nodiscard]] Qt::LayoutDirection resolvedDirection() const;
    // The block's "bgColor" as a colour, none for no fill.
    [[nodiscard]] std::optional<QColor> backgroundColor() const;

private:
    friend class DocumentLayout;
    const Node* m_node;
    NodeId m_nodeId;
    QString m_type;
    BlockContext& m_context;
    const BlockBuilder& m_builder;
    BlockView* m_parent = nullptr;
    std::vector<std::unique_ptr<BlockView>> m_children;
    QPointF m_pos;
    QSizeF m_size;
    qreal m_width = -1;
    bool m_needsLayout = true;
    QPointer<QWidget> m_hostedWidget;
};

} // namespace ltt::editor
