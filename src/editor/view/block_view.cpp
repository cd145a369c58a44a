/*
 * Keeps a tree of block views in step with the document's nodes, lays it out, paints it and
 * answers position queries. After an edit, syncChildren reuses or rebuilds views and marks those
 * affected; ensureLayout then runs the subclass's layout where the mark or a new width asks for
 * it. Painting and hit testing read the positions and sizes left by that pass, so it has to come
 * first. A view owns its children but not its node, and its position is relative to its parent, so
 * points and clips are shifted on the way down.
 */
#include "editor/view/block_view.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/view/block_color.h"

#include <unordered_map>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <limits>

namespace ltt::editor {

// Compares paths to place the block in the selection, then cuts the range at the end blocks only.
// With a selection from offset 3 of block 0 to offset 2 of block 2, a block 0 of length 8 gets 3
// to 8, a block 1 of length 5 gets 0 to 5, and block 2 gets 0 to 2.
std::optional<BlockSelection> PaintContext::selectionFor(const Node& node, int length, bool hasText) const
{
    if (!selection)
        return std::nullopt;
    const Position& s = selection->start;
    const Position& e = selection->end;
    const Path path = node.path();
    if (path < s.path || path > e.path) {
        // A whole-block selection ends at the deepest last descendant; everything between counts.
        return std::nullopt;
    }
    if (selectionType == SelectionType::wholeBlock)
        return BlockSelection{0, hasText ? length : 1, true};
    if (!hasText) {
        const int from = path == s.path ? s.offset : 0;
        const int to = path == e.path ? e.offset : 1;
        return BlockSelection{from, to, true};
    }
    const int from = path == s.path ? std::clamp(s.offset, 0, length) : 0;
    const int to = path == e.path ? std::clamp(e.offset, 0, length) : length;
    return BlockSelection{from, std::max(from, to), false};
}

BlockView::BlockView(const Node& node, BlockContext& context, const BlockBuilder& builder)
    : m_node(&node), m_nodeId(node.id()), m_type(node.type()), m_context(context), m_builder(builder)
{
    // The derived part does not exist yet, so a virtual call made from viewCreated would not reach
    // the subclass; the context can only register the view here.
    m_context.viewCreated(*this);
}

BlockView::~BlockView()
{
    // Cleared by hand so that the children report viewDestroyed before their parent does; left to
    // member destruction, they would go after it.
    m_children.clear();
    if (m_hostedWidget)
        m_hostedWidget->deleteLater();
    m_context.viewDestroyed(*this);
}

// With `changed` null the structure is still matched, but no reused view gets nodeChanged.
bool BlockView::syncChildren(const QSet<NodeId>* changed)
{
    if (!showsChildren()) {
        const bool had = !m_children.empty();
        m_children.clear();
        return had;
    }
    const auto& nodes = m_node->children();
    bool same = nodes.size() == m_children.size();
    for (size_t i = 0; same && i < nodes.size(); ++i) {
        const Node& n = *nodes[i];
        const BlockView& v = *m_children[i];
        // Builders are compared by address, so a node that now resolves to another builder gets a
        // new view even when its id and type are unchanged.
        same = v.m_nodeId == n.id() && v.m_type == n.type() && &v.m_builder == &m_context.builderFor(n);
    }
    if (same) {
        bool any = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            BlockView& v = *m_children[i];
            // The node is set again even for a matching id, because the view holds a bare pointer
            // and the document may now keep that id in another object.
            v.setNode(*nodes[i]);
            if (changed && changed->contains(v.m_nodeId)) {
                v.nodeChanged();
                any = true;
            }
            if (v.syncChildren(changed))
                any = true;
        }
        if (any)
            markNeedsLayout();
        return any;
    }

    // The structure differs, so the old views are pooled by node id and picked up in the new
    // order. Those nobody claims are destroyed on return, which means a replacement's viewCreated
    // runs before viewDestroyed of the old view with the same id.
    std::unordered_map<NodeId, std::unique_ptr<BlockView>> old;
    for (auto& v : m_children)
        old.emplace(v->m_nodeId, std::move(v));
    m_children.clear();
    m_children.reserve(nodes.size());
    for (const auto& n : nodes) {
        std::unique_ptr<BlockView> view;
        if (auto it = old.find(n->id()); it != old.end()) {
            std::unique_ptr<BlockView>& candidate = it->second;
            if (candidate->m_type == n->type() && &candidate->m_builder == &m_context.builderFor(*n)) {
                view = std::move(candidate);
                view->setNode(*n);
                view->siblingsChanged();
                if (changed && changed->contains(view->m_nodeId))
                    view->nodeChanged();
                // The result can be ignored: this level has changed already and reports true
                // whatever happens below.
                view->syncChildren(changed);
            }
        }
        if (!view)
            view = m_context.buildView(*n);
        view->m_parent = this;
        m_children.push_back(std::move(view));
    }
    markNeedsLayout();
    return true;
}

void BlockView::nodeChanged()
{
    m_type = m_node->type();
    markNeedsLayout();
}

void BlockView::markNeedsLayout()
{
    // The climb stops at the first marked view, trusting that everything above it is marked too. A
    // layout() must therefore run ensureLayout on its children: a child left marked under a clean
    // parent would stop later marks at itself.
    for (BlockView* v = this; v && !v->m_needsLayout; v = v->m_parent)
        v->m_needsLayout = true;
    m_needsLayout = true;
}

void BlockView::requestUpdate()
{
    markNeedsLayout();
    m_context.viewNeedsUpdate(*this);
}

void BlockView::ensureLayout(qreal width)
{
    if (!m_needsLayout && width == m_width)
        return;
    layout(width);
    m_width = width;
    // Cleared after layout(), so a mark that reaches this view while it is being laid out is
    // dropped.
    m_needsLayout = false;
}

QPointF BlockView::documentPos() const
{
    return m_parent ? m_parent->documentPos() + m_pos : m_context.topLevelOrigin(*this) + m_pos;
}

qreal BlockView::layoutChildrenStacked(qreal top, qreal left, qreal width, qreal indent)
{
    const bool rtl = resolvedDirection() == Qt::RightToLeft;
    const qreal childWidth = std::max<qreal>(1, width - indent);
    qreal y = top;
    for (auto& child : m_children) {
        child->ensureLayout(childWidth);
        // The children are narrower by the indent, and the free strip goes on the start side. With
        // left 0, width 300 and indent 24, a child is 276 wide and stands at x 24, or at x 0 in
        // right-to-left text.
        child->setPos(QPointF(rtl ? left : left + indent, y));
        y += child->size().height();
    }
    return y;
}

void BlockView::paint(QPainter& painter, const PaintContext& context)
{
    paintChildren(painter, context);
}

void BlockView::paintChildren(QPainter& painter, const PaintContext& context)
{
    for (auto& child : m_children) {
        const QRectF r = child->rect();
        // A null clip means no clipping, so all children are painted.
        if (!r.intersects(context.clip) && !context.clip.isNull())
            continue;
        painter.save();
        painter.translate(r.topLeft());
        PaintContext inner = context;
        inner.clip = context.clip.translated(-r.topLeft());
        child->paint(painter, inner);
        painter.restore();
    }
}

void BlockView::paintSelectionBox(QPainter& painter, const PaintContext& context, const QRectF& box)
{
    // Asked as a box without text, so the answer is in offsets 0 and 1 even when the block has
    // text.
    const auto sel = context.selectionFor(node(), 0, false);
    if (!sel || !configuration().selection.block)
        return;
    // A caret before or after the box is drawn as a bar by the editor, not as a filled box.
    if (context.selectionType != SelectionType::wholeBlock && sel->from >= sel->to)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(selectionColor());
    painter.drawRoundedRect(box, 4, 4);
    painter.restore();
}

QColor BlockView::selectionColor() const
{
    const QColor c = configuration().selection.selectionColor;
    return c.isValid() ? c : style().selectionColor;
}

QColor BlockView::cursorColor() const
{
    const QColor c = configuration().selection.cursorColor;
    return c.isValid() ? c : style().cursorColor;
}

// The block's own attribute wins, then the style's default, then the parent's direction, and
// left-to-right at the root. An "auto" block without text has nothing to judge by and falls
// through to those defaults.
Qt::LayoutDirection BlockView::resolvedDirection() const
{
    const Json& value = m_node->attribute(attrs::kTextDirection);
    if (value.is_string()) {
        const std::string d = value.get<std::string>();
        if (d == "rtl")
            return Qt::RightToLeft;
        if (d == "ltr")
            return Qt::LeftToRight;
        if (d == "auto" && m_node->hasText() && !m_node->plainText().isEmpty())
            return m_node->plainText().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    }
    if (style().defaultTextDirection != Qt::LayoutDirectionAuto)
        return style().defaultTextDirection;
    return m_parent ? m_parent->resolvedDirection() : Qt::LeftToRight;
}

std::optional<QColor> BlockView::backgroundColor() const
{
    const Json& value = m_node->attribute(attrs::kBgColor);
    if (!value.is_string())
        return std::nullopt;
    auto c = resolveBlockColor(*m_node, toQString(value.get<std::string>()));
    // A fully transparent colour counts as no fill.
    if (!c || c->alpha() == 0)
        return std::nullopt;
    return c;
}

QRectF BlockView::contentRect() const
{
    return localRect();
}

Position BlockView::startPosition() const
{
    return Position{path(), 0};
}

Position BlockView::endPosition() const
{
    return Position{path(), maxOffset()};
}

int BlockView::maxOffset() const
{
    return isTextBlock() ? m_node->textLength() : 1;
}

int BlockView::offsetAtPoint(const QPointF& local) const
{
    if (const TextArea* text = textArea())
        return text->offsetAt(local - textOrigin());
    // A box block: the half the point is in decides whether the caret goes before or after it.
    const QRectF box = contentRect();
    const bool rtl = resolvedDirection() == Qt::RightToLeft;
    const bool firstHalf = local.x() < box.center().x();
    // Right-to-left swaps the halves: in a box from x 0 to 100, a point at 30 gives offset 0, but
    // 1 when the direction is right-to-left.
    return (firstHalf != rtl) ? 0 : 1;
}

std::pair<int, int> BlockView::wordAt(int offset) const
{
    if (const TextArea* text = textArea())
        return text->wordAt(offset);
    return {0, 1};
}

Qt::LayoutDirection BlockView::textDirection() const
{
    if (const TextArea* text = textArea())
        return text->direction();
    return resolvedDirection();
}

std::vector<QRectF> BlockView::selectionRects(int from, int to) const
{
    if (const TextArea* text = textArea()) {
        std::vector<QRectF> rects = text->selectionRects(from, to);
        for (QRectF& r : rects)
            r.translate(textOrigin());
        return rects;
    }
    if (from >= to)
        return {};
    return {contentRect()};
}

std::optional<QRectF> BlockView::caretRect(int offset) const
{
    if (const TextArea* text = textArea())
        return text->caretRect(offset).translated(textOrigin());
    // A box with no area, as before its first layout, has no place for a caret.
    if (m_size.isEmpty())
        return std::nullopt;
    // A bar at the box's leading edge for 0 and at its trailing edge for 1.
    const QRectF box = contentRect();
    const bool atEnd = offset > 0;
    const bool rtl = resolvedDirection() == Qt::RightToLeft;
    const qreal x = (atEnd != rtl) ? box.right() : box.left();
    return QRectF(x, box.top(), 0, box.height());
}

namespace {

// Vertical distance first: between stacked blocks the row decides, within a row the column.
std::pair<qreal, qreal> distance(const QRectF& r, const QPointF& p)
{
    // The bottom edge belongs to the next block. With boxes at 0 to 20 and 20 to 40, y 20 is 0.001
    // from the first and 0 from the second, so the second wins.
    const qreal dy = p.y() < r.top() ? r.top() - p.y() : (p.y() >= r.bottom() ? p.y() - r.bottom() + 0.001 : 0);
    const qreal dx = p.x() < r.left() ? r.left() - p.x() : (p.x() >= r.right() ? p.x() - r.right() : 0);
    return {dy, dx};
}

} // namespace

// The view's own content competes with its children's boxes, and the nearest wins. The comparison
// is strict, so on a tie the view itself beats a child, and an earlier child beats a later one.
BlockView* BlockView::selectableViewAt(const QPointF& local)
{
    BlockView* best = nullptr;
    std::pair<qreal, qreal> bestDistance{std::numeric_limits<qreal>::max(), 0};
    bool bestIsChild = false;
    if (isSelectable()) {
        bestDistance = distance(contentRect(), local);
        best = this;
    }
    for (auto& child : m_children) {
        const auto d = distance(child->rect(), local);
        if (d < bestDistance) {
            bestDistance = d;
            best = child.get();
            bestIsChild = true;
        }
    }
    if (best && bestIsChild) {
        // Only the nearest child is searched. If nothing in it is selectable, the answer is this
        // view or null, not another child.
        if (BlockView* inner = best->selectableViewAt(local - best->pos()))
            return inner;
        return isSelectable() ? this : nullptr;
    }
    return best;
}

BlockView* BlockView::findView(NodeId id)
{
    if (m_nodeId == id)
        return this;
    for (auto& child : m_children) {
        if (BlockView* v = child->findView(id))
            return v;
    }
    return nullptr;
}

QWidget* BlockView::ensureHostedWidget(QWidget* parent)
{
    // The pointer turns null when Qt deletes the widget, so the next call creates a new one; a
    // block that returned no widget is asked again each time.
    if (!m_hostedWidget) {
        m_hostedWidget = createHostedWidget(parent);
        if (m_hostedWidget)
            m_hostedWidget->setProperty("lttHostedBlock", true);
    }
    return m_hostedWidget;
}

} // namespace ltt::editor
