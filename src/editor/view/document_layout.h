#pragma once

#include "editor/core/selection.h"
#include "editor/view/block_builder.h"
#include "editor/view/block_view.h"
#include "editor/view/height_index.h"

#include <QHash>
#include <QRectF>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace ltt::editor {

class EditorState;
struct TransactionEvent;

// The top-level blocks from `firstIndex` to the end that a transaction left as they were, with
// their views and heights, and where the first of them stood before it: what a view may move on
// screen instead of painting again.
struct UnchangedTail {
    int firstIndex = 0;
    qreal oldTop = 0;
};

// The layout of a whole document. Top-level blocks get a view only when they come near the
// screen; the others stand in with an estimated height, replaced by the real one the first time
// they are laid out. A transaction re-lays out the blocks it named and nothing else.
//
// Coordinates are the document's: x from the widget's left edge, y from the top of the page
// (its top padding included), before scrolling.
class DocumentLayout : public BlockContext {
public:
    DocumentLayout(EditorState& state, EditorWidget* editor, const EditorStyle& style = EditorStyle::light());
    ~DocumentLayout() override;

    void setRegistry(const BlockBuilderRegistry& registry);
    [[nodiscard]] const BlockBuilderRegistry& registry() const { return m_registry; }
    void setStyle(const EditorStyle& style);
    void setViewportWidth(qreal width);
    [[nodiscard]] qreal viewportWidth() const { return m_viewportWidth; }
    [[nodiscard]] qreal contentWidth() const;
    void setFooterHeight(qreal height) { m_footerHeight = height; }
    [[nodiscard]] qreal footerHeight() const { return m_footerHeight; }

    // Everything, the footer included.
    [[nodiscard]] qreal totalHeight() const;
    // Where the last block ends (the footer starts).
    [[nodiscard]] qreal contentBottom() const;
    [[nodiscard]] int blockCount() const
    {
        ensureSynced();
        return int(m_entries.size());
    }
    [[nodiscard]] qreal blockTop(int index) const;
    [[nodiscard]] qreal blockHeight(int index) const;
    [[nodiscard]] int blockIndexAt(qreal y) const;
    [[nodiscard]] bool isExact(int index) const
    {
        ensureSynced();
        return m_entries[size_t(index)].exact;
    }

    // Lays out every block that meets [top, bottom). When blocks above `anchorY` change height
    // (an estimate replaced by the real one), answers the y that keeps the block at anchorY
    // where it was on screen.
    qreal layoutRange(qreal top, qreal bottom, qreal anchorY);
    // The view of a top-level block, built and laid out.
    BlockView* topView(int index);
    // The view of any node, its top-level block built and laid out first.
    BlockView* viewFor(const Node& node);
    [[nodiscard]] BlockView* existingView(NodeId id) const
    {
        ensureSynced();
        return m_views.value(id);
    }
    // Drops the views of blocks far from [top, bottom) (their heights stay known).
    void releaseViewsOutside(qreal top, qreal bottom);
    [[nodiscard]] int viewCount() const { return int(m_views.size()); }

    // Takes in a transaction; answers the indexes of the top-level blocks to repaint.
    std::vector<int> applyEvent(const TransactionEvent& event);
    // What the last transaction taken in left unchanged at the end of the document (see UnchangedTail).
    [[nodiscard]] std::optional<UnchangedTail> lastUnchangedTail() const { return m_unchangedTail; }
    // True while a transaction is taken in: views may not have seen their nodes yet.
    [[nodiscard]] bool isApplyingEvent() const { return m_applying; }
    // Forgets every view (a new style or registry).
    void reset();

    void paint(QPainter& painter, const QRectF& documentRect, const PaintContext& context);

    // The position nearest to a point; none for a document without blocks.
    [[nodiscard]] std::optional<Position> positionAt(const QPointF& point);
    [[nodiscard]] BlockView* selectableViewAt(const QPointF& point);
    [[nodiscard]] std::optional<QRectF> caretRect(const Position& position);

    // BlockContext
    [[nodiscard]] const Document& document() const override;
    [[nodiscard]] const EditorStyle& style() const override { return m_style; }
    [[nodiscard]] EditorWidget* editor() const override { return m_editor; }
    [[nodiscard]] EditorState* state() const override { return &m_state; }
    [[nodiscard]] std::unique_ptr<BlockView> buildView(const Node& node) override;
    [[nodiscard]] const BlockBuilder& builderFor(const Node& node) const override;
    [[nodiscard]] int listNumber(const Node& node) override;
    [[nodiscard]] QPointF topLevelOrigin(const BlockView& view) const override;
    void viewCreated(BlockView& view) override;
    void viewDestroyed(BlockView& view) override;
    void viewNeedsUpdate(BlockView& view) override;

private:
    struct Entry {
        NodeId id = 0;
        bool exact = false;
        std::unique_ptr<BlockView> view;
    };
    // Answers the first index whose entry changed, -1 when none did.
    int rebuildEntries();
    // Views keep pointers to their nodes: when the document changed and its event has not come
    // in yet (a listener before this one asked), the views are dropped rather than trusted. The
    // entries are built on first use, so setting up a new editor walks the document once.
    void ensureSynced() const;
    void syncEntry(int index, const QSet<NodeId>& changed);
    [[nodiscard]] double estimateHeight(const Node& node, qreal width, int depth = 0) const;
    // Lays the entry out; true when its height changed.
    bool layoutEntry(int index);
    [[nodiscard]] int topIndexOf(const Node& node) const;

    EditorState& m_state;
    EditorWidget* m_editor;
    BlockBuilderRegistry m_registry;
    EditorStyle m_style;
    qreal m_viewportWidth = 800;
    qreal m_footerHeight = 0;
    std::vector<Entry> m_entries;
    std::vector<NodeId> m_childIds;  // rebuildEntries' walk, kept to spare an allocation
    HeightIndex m_heights;
    QHash<NodeId, BlockView*> m_views;
    QHash<NodeId, int> m_listNumbers;
    quint64 m_syncedVersion = 0;
    bool m_stale = true;
    bool m_applying = false;  // inside applyEvent
    std::optional<UnchangedTail> m_unchangedTail;
};

} // namespace ltt::editor
