#include "editor/view/document_layout.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/core/transaction_event.h"
#include "editor/view/editor_widget.h"

#include <QPainter>
#include <QScopeGuard>

#include <unordered_map>

#include <algorithm>
#include <cmath>

namespace ltt::editor {

namespace {

// Far enough that scrolling a few screens back finds the views still there.
constexpr qreal kKeepViewsMargin = 3000;
constexpr int kViewsBeforeRelease = 600;

} // namespace

DocumentLayout::DocumentLayout(EditorState& state, EditorWidget* editor, const EditorStyle& style)
    : m_state(state), m_editor(editor), m_registry(BlockBuilderRegistry::standard()), m_style(style)
{
}

DocumentLayout::~DocumentLayout()
{
    m_entries.clear();
}

const Document& DocumentLayout::document() const
{
    return m_state.document();
}

void DocumentLayout::setRegistry(const BlockBuilderRegistry& registry)
{
    m_registry = registry;
    reset();
}

void DocumentLayout::setStyle(const EditorStyle& style)
{
    m_style = style;
    reset();
}

void DocumentLayout::reset()
{
    m_entries.clear();
    m_views.clear();
    m_listNumbers.clear();
    m_heights.reset({});
    m_stale = true;
}

void DocumentLayout::ensureSynced() const
{
    // A block that hears of its change may move the focus or ask for geometry: the entries are
    // being walked by applyEvent then, and rebuilding them would free views still on the stack.
    if (m_applying)
        return;
    if (!m_stale && m_syncedVersion == document().version())
        return;
    auto* self = const_cast<DocumentLayout*>(this);
    if (!m_stale)
        self->reset();
    self->m_stale = false;
    self->rebuildEntries();
    self->m_unchangedTail.reset();
    self->m_syncedVersion = document().version();
}

qreal DocumentLayout::contentWidth() const
{
    return std::max<qreal>(50, m_viewportWidth - m_style.padding.left() - m_style.padding.right());
}

void DocumentLayout::setViewportWidth(qreal width)
{
    if (width == m_viewportWidth)
        return;
    const qreal before = contentWidth();
    m_viewportWidth = width;
    if (contentWidth() == before)
        return;
    // Heights stay as they were, now as estimates: a block gets its real height again when it
    // comes into view (the anchoring keeps the screen still), and nothing walks the whole
    // document on every resize.
    for (auto& e : m_entries) {
        e.exact = false;
        if (e.view)
            e.view->markNeedsLayout();
    }
}

qreal DocumentLayout::totalHeight() const
{
    ensureSynced();
    return contentBottom() + m_style.padding.bottom() + m_footerHeight;
}

qreal DocumentLayout::contentBottom() const
{
    ensureSynced();
    return m_style.padding.top() + m_heights.total();
}

qreal DocumentLayout::blockTop(int index) const
{
    ensureSynced();
    return m_style.padding.top() + m_heights.top(index);
}

qreal DocumentLayout::blockHeight(int index) const
{
    ensureSynced();
    return m_heights.height(index);
}

int DocumentLayout::blockIndexAt(qreal y) const
{
    ensureSynced();
    return m_heights.indexAt(y - m_style.padding.top());
}

std::unique_ptr<BlockView> DocumentLayout::buildView(const Node& node)
{
    const BlockBuilder& builder = m_registry.builderFor(node);
    std::unique_ptr<BlockView> view = builder.build(node, *this);
    view->syncChildren(nullptr);
    return view;
}

const BlockBuilder& DocumentLayout::builderFor(const Node& node) const
{
    return m_registry.builderFor(node);
}

int DocumentLayout::listNumber(const Node& node)
{
    if (auto it = m_listNumbers.constFind(node.id()); it != m_listNumbers.constEnd())
        return *it;
    // Walk back to the start of the run of numbered items (or to one already numbered), then
    // number forward, so a long list is counted once and not once per visible item.
    std::vector<const Node*> run;
    int number = 0;
    for (const Node* n = &node; n && n->type() == blocks::kNumberedList; n = n->previousSibling()) {
        if (auto it = m_listNumbers.constFind(n->id()); it != m_listNumbers.constEnd()) {
            number = *it;
            break;
        }
        run.push_back(n);
    }
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        const Json& start = (*it)->attribute("number");
        number = (number == 0 && start.is_number_integer()) ? int(start.get<qint64>()) : number + 1;
        m_listNumbers.insert((*it)->id(), number);
    }
    return m_listNumbers.value(node.id(), 1);
}

QPointF DocumentLayout::topLevelOrigin(const BlockView& view) const
{
    int index = view.node().index();
    if (index < 0 || index >= int(m_entries.size()) || m_entries[size_t(index)].view.get() != &view) {
        index = -1;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].view.get() == &view) {
                index = int(i);
                break;
            }
        }
        if (index < 0)
            return QPointF(m_style.padding.left(), m_style.padding.top());
    }
    return QPointF(m_style.padding.left(), blockTop(index));
}

void DocumentLayout::viewCreated(BlockView& view)
{
    m_views.insert(view.nodeId(), &view);
}

void DocumentLayout::viewDestroyed(BlockView& view)
{
    if (auto it = m_views.find(view.nodeId()); it != m_views.end() && *it == &view)
        m_views.erase(it);
}

void DocumentLayout::viewNeedsUpdate(BlockView& view)
{
    if (m_editor)
        m_editor->refreshBlock(view.nodeId());
}

int DocumentLayout::topIndexOf(const Node& node) const
{
    const Node* n = &node;
    const Node* root = &document().root();
    while (n->parent() && n->parent() != root)
        n = n->parent();
    return n->index();
}

double DocumentLayout::estimateHeight(const Node& node, qreal width, int depth) const
{
    // Runs once per block when a document opens: it reads no attributes (a heading counts at a
    // middle level), only the type and the text's length.
    const qreal base = m_style.baseFontSize() * m_style.textScale;
    const QString& type = node.type();
    qreal size = base;
    qreal padding = 10;
    if (type.size() == 7) {  // "divider", "heading"
        if (type == blocks::kDivider)
            return 10 + BlockMetrics::kDividerBox;
        if (type == blocks::kHeading) {
            size = base + 8;
            padding = 16;
        }
    } else if (type == blocks::kTable) {
        const int rows = std::max(1, node.childCount() / 2);
        return 16 + rows * (base * 1.5 + 2 * BlockMetrics::kTableCellPadding + 1);
    }
    // Chinese glyphs are about as wide as the font size, Latin ones half that.
    const qreal perLine = std::max<qreal>(50, width - BlockMetrics::kMarkerWidth) / (size * 0.8);
    const int lines = 1 + int(node.textLength() / perLine);
    double height = padding + lines * size * 1.5;
    if (depth < 32 && node.childCount() > 0) {
        for (const auto& child : node.children())
            height += estimateHeight(*child, width - BlockMetrics::kChildIndent, depth + 1);
    }
    return height;
}

int DocumentLayout::rebuildEntries()
{
    const Node& root = document().root();
    const int newCount = root.childCount();
    const int oldCount = int(m_entries.size());
    // One walk in order: reaching a child by its index searches the list's chunks.
    m_childIds.clear();
    m_childIds.reserve(size_t(newCount));
    for (const NodePtr& child : root.children())
        m_childIds.push_back(child->id());
    int prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_entries[size_t(prefix)].id == m_childIds[size_t(prefix)])
        ++prefix;
    int suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && m_entries[size_t(oldCount - 1 - suffix)].id == m_childIds[size_t(newCount - 1 - suffix)])
        ++suffix;
    if (prefix == oldCount && prefix == newCount && m_heights.size() == newCount)
        return -1;

    // Only the changed middle is rebuilt; the blocks around it keep their places, views and
    // heights, so a split or a join among ten thousand blocks costs what it costs among ten.
    // Blocks in the middle that only moved keep their views and heights.
    std::unordered_map<NodeId, std::pair<Entry, double>> moved;
    for (int i = prefix; i < oldCount - suffix; ++i)
        moved.emplace(m_entries[size_t(i)].id, std::make_pair(std::move(m_entries[size_t(i)]), m_heights.height(i)));
    std::vector<Entry> middle;
    std::vector<double> middleHeights;
    middle.reserve(size_t(newCount - suffix - prefix));
    middleHeights.reserve(size_t(newCount - suffix - prefix));
    for (int i = prefix; i < newCount - suffix; ++i) {
        if (auto it = moved.find(m_childIds[size_t(i)]); it != moved.end()) {
            middle.push_back(std::move(it->second.first));
            middleHeights.push_back(it->second.second);
            moved.erase(it);
        } else {
            const Node& node = *root.child(i);
            Entry e;
            e.id = node.id();
            middle.push_back(std::move(e));
            middleHeights.push_back(estimateHeight(node, contentWidth()));
        }
    }
    if (suffix > 0)
        m_unchangedTail = UnchangedTail{newCount - suffix, m_style.padding.top() + m_heights.top(oldCount - suffix)};
    const auto from = m_entries.begin() + prefix;
    const auto to = m_entries.begin() + (oldCount - suffix);
    const std::ptrdiff_t common = std::min(to - from, std::ptrdiff_t(middle.size()));
    std::move(middle.begin(), middle.begin() + common, from);
    if (std::ptrdiff_t(middle.size()) > common)
        m_entries.insert(from + common, std::make_move_iterator(middle.begin() + common), std::make_move_iterator(middle.end()));
    else
        m_entries.erase(from + common, to);
    moved.clear();
    m_heights.replace(prefix, oldCount - suffix - prefix, middleHeights);
    // Numbers and lone-paragraph placeholders depend on the neighbours.
    for (auto& e : m_entries) {
        if (e.view)
            e.view->siblingsChanged();
    }
    return prefix;
}

void DocumentLayout::syncEntry(int index, const QSet<NodeId>& changed)
{
    Entry& e = m_entries[size_t(index)];
    const Node& node = *document().root().child(index);
    if (!e.view) {
        e.exact = false;
        m_heights.setHeight(index, estimateHeight(node, contentWidth()));
        return;
    }
    if (e.view->nodeId() != node.id() || e.view->type() != node.type() || &e.view->builder() != &builderFor(node)) {
        e.view = buildView(node);
        e.exact = false;
        return;
    }
    e.view->setNode(node);
    if (changed.contains(node.id()))
        e.view->nodeChanged();
    e.view->syncChildren(&changed);
    if (e.view->needsLayout())
        e.exact = false;
}

bool DocumentLayout::layoutEntry(int index)
{
    Entry& e = m_entries[size_t(index)];
    if (!e.view)
        e.view = buildView(*document().root().child(index));
    e.view->ensureLayout(contentWidth());
    e.exact = true;
    const double h = e.view->size().height();
    if (h == m_heights.height(index))
        return false;
    m_heights.setHeight(index, h);
    return true;
}

BlockView* DocumentLayout::topView(int index)
{
    ensureSynced();
    if (index < 0 || index >= int(m_entries.size()))
        return nullptr;
    // Half way through a transaction a view may not have seen its node yet: it is answered as it
    // stands, and laid out once the event is taken in.
    if (m_applying)
        return m_entries[size_t(index)].view.get();
    layoutEntry(index);
    return m_entries[size_t(index)].view.get();
}

BlockView* DocumentLayout::viewFor(const Node& node)
{
    ensureSynced();
    if (&node == &document().root())
        return nullptr;
    if (m_applying)
        return m_views.value(node.id());
    topView(topIndexOf(node));
    return m_views.value(node.id());
}

qreal DocumentLayout::layoutRange(qreal top, qreal bottom, qreal anchorY)
{
    ensureSynced();
    const int n = int(m_entries.size());
    if (n == 0)
        return anchorY;
    const int anchor = blockIndexAt(anchorY);
    layoutEntry(anchor);
    const qreal offset = std::clamp(anchorY - blockTop(anchor), qreal(0), qreal(m_heights.height(anchor)));
    const qreal below = bottom - anchorY + offset;
    qreal covered = 0;
    for (int i = anchor; i < n && covered < below; ++i) {
        layoutEntry(i);
        covered += m_heights.height(i);
    }
    const qreal above = anchorY - offset - top;
    covered = 0;
    for (int i = anchor - 1; i >= 0 && covered < above; --i) {
        layoutEntry(i);
        covered += m_heights.height(i);
    }
    return blockTop(anchor) + offset;
}

void DocumentLayout::releaseViewsOutside(qreal top, qreal bottom)
{
    ensureSynced();
    int materialized = 0;
    for (const auto& e : m_entries)
        materialized += e.view ? 1 : 0;
    if (materialized < kViewsBeforeRelease)
        return;
    const int first = blockIndexAt(top - kKeepViewsMargin);
    const int last = blockIndexAt(bottom + kKeepViewsMargin);
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if ((i < first || i > last) && m_entries[size_t(i)].view)
            m_entries[size_t(i)].view.reset();
    }
}

std::vector<int> DocumentLayout::applyEvent(const TransactionEvent& event)
{
    std::vector<int> dirty;
    const DocumentChange& change = event.change;
    m_unchangedTail.reset();
    if (m_stale) {
        // Nothing was built yet: the first use builds from the document as it is now.
        return dirty;
    }
    if (m_syncedVersion == document().version() && change.isEmpty())
        return dirty;
    if (change.isEmpty()) {
        m_syncedVersion = document().version();
        return dirty;
    }
    const Document& doc = document();
    const NodeId rootId = doc.root().id();
    m_applying = true;
    const auto applied = qScopeGuard([this] { m_applying = false; });

    QSet<NodeId> changed;
    for (NodeId id : change.updatedNodes)
        changed.insert(id);
    for (NodeId id : change.insertedNodes)
        changed.insert(id);
    // A moved block keeps its id but not its indent or numbering: it is laid out again.
    for (NodeId id : change.movedNodes)
        changed.insert(id);
    if (!change.reorderedParents.empty() || !change.insertedNodes.empty() || !change.removedNodes.empty()
        || !change.movedNodes.empty())
        m_listNumbers.clear();
    // Typing in an item keeps the numbers; a block turning into or out of an item does not.
    for (NodeId id : change.updatedNodes) {
        const BlockView* v = m_views.value(id);
        const Node* n = doc.nodeById(id);
        const bool numberedNow = n && n->type() == blocks::kNumberedList;
        const bool numberedBefore = v ? v->type() == blocks::kNumberedList : numberedNow;
        if (numberedNow != numberedBefore || (!v && numberedNow))
            m_listNumbers.clear();
    }
    int firstShifted = -1;
    if (std::find(change.reorderedParents.begin(), change.reorderedParents.end(), rootId) != change.reorderedParents.end()
        || int(m_entries.size()) != doc.root().childCount())
        firstShifted = rebuildEntries();

    QSet<int> touched;
    // A block removed from the top level names no block that is left; the one now in its place
    // (or the last one, when it stood at the end) moved and is drawn again from there on.
    if (firstShifted >= 0 && !m_entries.empty())
        touched.insert(std::min(firstShifted, int(m_entries.size()) - 1));
    const auto touch = [&](NodeId id) {
        const Node* n = doc.nodeById(id);
        if (n && n != &doc.root())
            touched.insert(topIndexOf(*n));
    };
    for (NodeId id : change.updatedNodes)
        touch(id);
    for (NodeId id : change.insertedNodes)
        touch(id);
    for (NodeId id : change.reorderedParents)
        touch(id);
    for (NodeId id : change.movedNodes)
        touch(id);
    for (int index : touched) {
        syncEntry(index, changed);
        dirty.push_back(index);
    }
    std::sort(dirty.begin(), dirty.end());
    m_syncedVersion = doc.version();
    return dirty;
}

void DocumentLayout::paint(QPainter& painter, const QRectF& rect, const PaintContext& context)
{
    ensureSynced();
    const int n = int(m_entries.size());
    for (int i = n ? blockIndexAt(rect.top()) : 0; i < n && blockTop(i) < rect.bottom(); ++i) {
        BlockView* view = topView(i);
        const QPointF origin(m_style.padding.left(), blockTop(i));
        if (!view || !QRectF(origin, view->size()).intersects(rect))
            continue;
        painter.save();
        painter.translate(origin);
        PaintContext inner = context;
        inner.clip = rect.translated(-origin);
        view->paint(painter, inner);
        painter.restore();
    }
}

BlockView* DocumentLayout::selectableViewAt(const QPointF& point)
{
    ensureSynced();
    const int n = int(m_entries.size());
    if (n == 0)
        return nullptr;
    const int index = blockIndexAt(point.y());
    // A top-level block that holds nothing selectable (an empty table) passes the point on to
    // its neighbours.
    for (int delta = 0; delta < n; ++delta) {
        for (int i : {index + delta, index - delta}) {
            if (i < 0 || i >= n || (delta == 0 && i != index))
                continue;
            BlockView* view = topView(i);
            if (!view)
                continue;
            const QPointF origin(m_style.padding.left(), blockTop(i));
            if (BlockView* target = view->selectableViewAt(point - origin))
                return target;
        }
        if (delta > 8)
            break;
    }
    return nullptr;
}

std::optional<Position> DocumentLayout::positionAt(const QPointF& point)
{
    BlockView* view = selectableViewAt(point);
    if (!view)
        return std::nullopt;
    return Position{view->path(), view->offsetAtPoint(point - view->documentPos())};
}

std::optional<QRectF> DocumentLayout::caretRect(const Position& position)
{
    ensureSynced();
    const Node* node = document().nodeAtPath(position.path);
    if (!node)
        return std::nullopt;
    BlockView* view = viewFor(*node);
    if (!view)
        return std::nullopt;
    const auto rect = view->caretRect(position.offset);
    if (!rect)
        return std::nullopt;
    return view->localToEditor(*rect);
}

} // namespace ltt::editor
