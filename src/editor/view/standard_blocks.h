#pragma once

#include "editor/view/block_view.h"
#include "editor/view/text_area.h"

#include <memory>

namespace ltt::editor {

// A block with one editable text and its children under it: the base of the paragraph,
// heading, list, to-do and quote views, and of application text blocks (a callout). A subclass
// chooses a marker column on the start side, its own text style and its decorations.
class TextBlockView : public BlockView {
public:
    TextBlockView(const Node& node, BlockContext& context, const BlockBuilder& builder);

    [[nodiscard]] bool isTextBlock() const override { return true; }
    [[nodiscard]] TextArea* textArea() override { return &m_text; }
    [[nodiscard]] QPointF textOrigin() const override { return m_textOrigin; }
    [[nodiscard]] QRectF contentRect() const override { return m_contentRect; }
    void nodeChanged() override;
    void siblingsChanged() override;
    void paint(QPainter& painter, const PaintContext& context) override;

    // The composition of an input method, drawn inside the text but not part of it.
    void setPreedit(int offset, const QString& text, int cursor, const QList<QTextLayout::FormatRange>& formats);
    void clearPreedit();

protected:
    void layout(qreal width) override;
    [[nodiscard]] virtual qreal markerWidth() const { return 0; }
    virtual void paintMarker(QPainter& painter, const QRectF& rect, const PaintContext& context) {}
    // Drawn behind the text and the marker (a quote's bar, the block's background colour).
    virtual void paintBackground(QPainter& painter, const PaintContext& context);
    [[nodiscard]] virtual TextAreaOptions textOptions() const;
    // Extra space around the text inside the block's padding (a callout's panel).
    [[nodiscard]] virtual QMarginsF textMargins() const { return {}; }
    [[nodiscard]] QRectF markerRect() const { return m_markerRect; }
    // textOptions() would answer differently now (a decorator's spans arrived): apply it.
    void invalidateTextOptions();

    TextArea m_text;

private:
    QPointF m_textOrigin;
    QRectF m_contentRect;
    QRectF m_markerRect;
    bool m_textDirty = true;
    bool m_optionsDirty = true;
};

class ParagraphView : public TextBlockView {
public:
    using TextBlockView::TextBlockView;
};

class HeadingView : public TextBlockView {
public:
    using TextBlockView::TextBlockView;
    [[nodiscard]] int level() const;

protected:
    [[nodiscard]] TextAreaOptions textOptions() const override;
};

class BulletedListView : public TextBlockView {
public:
    using TextBlockView::TextBlockView;

protected:
    [[nodiscard]] qreal markerWidth() const override;
    void paintMarker(QPainter& painter, const QRectF& rect, const PaintContext& context) override;
};

class NumberedListView : public TextBlockView {
public:
    using TextBlockView::TextBlockView;
    [[nodiscard]] QString markerText() const;
    void siblingsChanged() override;

protected:
    [[nodiscard]] qreal markerWidth() const override;
    void paintMarker(QPainter& painter, const QRectF& rect, const PaintContext& context) override;
};

class TodoListView : public TextBlockView {
public:
    using TextBlockView::TextBlockView;
    [[nodiscard]] bool isChecked() const;
    [[nodiscard]] QRectF checkboxRect() const;
    bool mousePress(const QPointF& local, QMouseEvent& event) override;
    [[nodiscard]] std::optional<Qt::CursorShape> cursorAt(const QPointF& local) const override;

protected:
    [[nodiscard]] qreal markerWidth() const override;
    void paintMarker(QPainter& painter, const QRectF& rect, const PaintContext& context) override;
    [[nodiscard]] TextAreaOptions textOptions() const override;
};

class QuoteView : public TextBlockView {
public:
    using TextBlockView::TextBlockView;

protected:
    [[nodiscard]] qreal markerWidth() const override;
    void paintBackground(QPainter& painter, const PaintContext& context) override;
};

// A block that is selected only as a whole (offsets 0 and 1): the base of the divider, the
// fallback view and application box blocks (an image). A selection that covers any of it is
// highlighted as one rectangle, its content box (the whole block while the box has no size), and
// none before layout. The caret is a bar before or after the box.
class BoxBlockView : public BlockView {
public:
    using BlockView::BlockView;
    [[nodiscard]] QRectF contentRect() const override { return m_content; }
    [[nodiscard]] std::vector<QRectF> selectionRects(int from, int to) const override;
    void paint(QPainter& painter, const PaintContext& context) override;

protected:
    // The highlighted rectangle as a caret rectangle, for blocks whose caret is the whole box
    // (the editor then draws the bar at the box's edge the offset names); none before layout.
    [[nodiscard]] std::optional<QRectF> boxCaretRect() const;
    void layout(qreal width) override;
    // The height of the box itself for a width; children stack below it.
    [[nodiscard]] virtual qreal boxHeight(qreal width) const = 0;
    virtual void paintBox(QPainter& painter, const QRectF& box, const PaintContext& context) = 0;

private:
    QRectF m_content;
};

class DividerView : public BoxBlockView {
public:
    using BoxBlockView::BoxBlockView;
    [[nodiscard]] bool showsChildren() const override { return false; }

protected:
    [[nodiscard]] qreal boxHeight(qreal width) const override;
    void paintBox(QPainter& painter, const QRectF& box, const PaintContext& context) override;
};

// Any block type without a builder: a quiet box naming the type with the block's text, so the
// document still reads and nothing of it is lost.
class FallbackView : public BoxBlockView {
public:
    using BoxBlockView::BoxBlockView;

protected:
    [[nodiscard]] qreal boxHeight(qreal width) const override;
    void paintBox(QPainter& painter, const QRectF& box, const PaintContext& context) override;
};

// The root: its children one under the other (the editor lays out the top level itself; a page
// inside another block is drawn this way).
class PageView : public BlockView {
public:
    using BlockView::BlockView;
    [[nodiscard]] bool isSelectable() const override { return false; }

protected:
    void layout(qreal width) override;
};

// A builder for a view class.
template <typename View>
class ViewBlockBuilder : public BlockBuilder {
public:
    [[nodiscard]] std::unique_ptr<BlockView> build(const Node& node, BlockContext& context) const override
    {
        return std::make_unique<View>(node, context, *this);
    }
    [[nodiscard]] BlockBuilderPtr copy() const override { return std::make_shared<ViewBlockBuilder>(*this); }
};

// The standard builders with their standard configuration, each a new object an application
// may configure before it puts it in its map.
[[nodiscard]] BlockBuilderPtr pageBlockBuilder();
[[nodiscard]] BlockBuilderPtr paragraphBlockBuilder();
[[nodiscard]] BlockBuilderPtr headingBlockBuilder();
[[nodiscard]] BlockBuilderPtr bulletedListBlockBuilder();
[[nodiscard]] BlockBuilderPtr numberedListBlockBuilder();
[[nodiscard]] BlockBuilderPtr todoListBlockBuilder();
[[nodiscard]] BlockBuilderPtr quoteBlockBuilder();
[[nodiscard]] BlockBuilderPtr dividerBlockBuilder();
[[nodiscard]] BlockBuilderPtr fallbackBlockBuilder();

// The heading text style of the standard builder: base + 16, 12, 8, 4, 2, 0 for levels 1–6, any
// other level at the base size, weight 600.
[[nodiscard]] EditorTextStyle standardHeadingStyle(int level, qreal baseFontSize);

// The placeholder the standard paragraph shows: the slash hint, only for a paragraph that is
// alone among its siblings and not in a table cell.
[[nodiscard]] QString standardParagraphPlaceholder(const Node& node);

} // namespace ltt::editor
