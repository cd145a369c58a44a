/*
 * Turns document nodes into drawn blocks: text blocks with an optional marker, fixed-height boxes,
 * and the page that stacks them. Change notifications only set dirty flags; layout() consumes
 * them, measures the marker, then stores the text, marker and content rectangles that painting and
 * hit testing read, so layout must run before either. Subclasses vary the result through virtual
 * hooks for text options, marker width and marker painting. Builders at the end pair each view
 * with padding and placeholder, and the registry maps node types to those shared builders.
 */
#include "editor/view/standard_blocks.h"

#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/table_block.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ltt::editor {

namespace {

// Counts matching ancestors up to the root, excluding the node itself. Ancestors of other types
// are passed over rather than ending the count, so a list inside a quote inside a list still has
// depth 1.
int ancestorsOfType(const Node& node, const QString& type)
{
    int n = 0;
    for (const Node* p = node.parent(); p; p = p->parent()) {
        if (p->type() == type)
            ++n;
    }
    return n;
}

// Bijective base 26, which has no zero digit, hence the v - 1 in both steps: 26 gives "z", 27
// gives "aa", 28 gives "ab". Anything below 1 is shown as "a".
QString letterNumber(int n)
{
    QString s;
    for (int v = std::max(1, n); v > 0; v = (v - 1) / 26)
        s.prepend(QChar(u'a' + (v - 1) % 26));
    return s;
}

// Greedy subtraction from the largest value down. The subtractive pairs such as 9 and 4 stand in
// the table as entries of their own, so 14 becomes "x" then "iv".
QString romanNumber(int n)
{
    static const std::pair<int, const char*> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                        {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                        {5, "v"},    {4, "iv"},   {1, "i"}};
    QString s;
    // The table has no sign above 1000, so numbers past 3999 all show the numeral of 3999, and
    // zero or less shows "i".
    int v = std::clamp(n, 1, 3999);
    for (const auto& [value, text] : table) {
        while (v >= value) {
            s += QLatin1String(text);
            v -= value;
        }
    }
    return s;
}

// The marker takes its font from the options last given to the text area, so its size follows the
// block's style. Those options must be set before a marker is measured, which is the order
// layout() keeps.
QFont markerFont(const BlockView& view, const TextArea& text)
{
    const EditorTextStyle s = view.style().text.normal.mergedWith(text.options().blockStyle);
    return s.font(view.style().textScale);
}

} // namespace

// ---- TextBlockView -------------------------------------------------------------------------

TextBlockView::TextBlockView(const Node& node, BlockContext& context, const BlockBuilder& builder)
    : BlockView(node, context, builder)
{
}

// Both flags are needed: attributes such as alignment or level feed the options, while the delta
// feeds the text. The work itself waits for the next layout().
void TextBlockView::nodeChanged()
{
    BlockView::nodeChanged();
    m_textDirty = true;
    m_optionsDirty = true;
}

// For changes that leave the node's delta alone: the text is not set again, only the options are
// rebuilt at the next layout().
void TextBlockView::invalidateTextOptions()
{
    m_optionsDirty = true;
    requestUpdate();
}

void TextBlockView::siblingsChanged()
{
    // Of what a block shows only the lone-paragraph placeholder and a list number's width follow
    // its neighbours: shaping every block on screen again after a block was split or joined
    // would cost what the screen holds, for nothing.
    if (!m_optionsDirty && !needsLayout() && configuration().placeholderFor(node()) == m_text.options().placeholder
        && markerWidth() == m_markerRect.width())
        return;
    // The text stays clean here; a neighbour can change the placeholder or the marker width, not
    // this node's own delta.
    m_optionsDirty = true;
    markNeedsLayout();
}

// The composed text lives in the text area and not in the node, so no dirty flag is set. Layout is
// still needed, because the extra characters can wrap the line and change the block's height.
void TextBlockView::setPreedit(int offset, const QString& text, int cursor,
                               const QList<QTextLayout::FormatRange>& formats)
{
    m_text.setPreedit(offset, text, cursor, formats);
    markNeedsLayout();
}

void TextBlockView::clearPreedit()
{
    // Returning early spares a layout when no composition is active.
    if (!m_text.hasPreedit())
        return;
    m_text.clearPreedit();
    markNeedsLayout();
}

// Subclasses call this first and then adjust the result, so what is set here is the common base of
// every text block.
TextAreaOptions TextBlockView::textOptions() const
{
    TextAreaOptions o;
    o.blockStyle = configuration().textStyleFor(node());
    o.direction = resolvedDirection();
    const Json& align = node().attribute(attrs::kAlign);
    // A missing or non-string value becomes an empty string and ends in the leading alignment
    // below.
    const std::string a = align.is_string() ? align.get<std::string>() : std::string();
    // AlignAbsolute keeps "left" and "right" on that physical side in right-to-left text, where Qt
    // would otherwise mirror them. AlignLeading is left without it so that it does follow the
    // direction.
    if (a == "left")
        o.alignment = Qt::AlignLeft | Qt::AlignAbsolute;
    else if (a == "center")
        o.alignment = Qt::AlignHCenter;
    else if (a == "right")
        o.alignment = Qt::AlignRight | Qt::AlignAbsolute;
    else
        o.alignment = Qt::AlignLeading;
    o.placeholder = configuration().placeholderFor(node());
    if (configuration().placeholderStyle)
        o.placeholderStyle = *configuration().placeholderStyle;
    o.insets = textMargins();
    return o;
}

// Example, left to right with width 600, no side padding and a marker of 24: the text is laid out
// in 576 starting at x = 24. Right to left, the text starts at 0 and the marker stands at x = 576.
void TextBlockView::layout(qreal width)
{
    // Options go first because the direction and markerWidth() read below depend on them; a
    // numbered list measures its marker with the font they carry.
    if (m_optionsDirty) {
        m_text.setOptions(textOptions(), style());
        m_optionsDirty = false;
    }
    if (m_textDirty) {
        m_text.setText(node().delta() ? *node().delta() : Delta());
        m_textDirty = false;
    }
    const QMarginsF pad = configuration().paddingFor(node());
    const bool rtl = m_text.direction() == Qt::RightToLeft;
    const qreal marker = markerWidth();
    // The lower bound of 1 here and for the text keeps widths positive when padding and marker
    // need more room than the block has.
    const qreal inner = std::max<qreal>(1, width - pad.left() - pad.right());
    m_text.layout(std::max<qreal>(1, inner - marker));
    m_textOrigin = QPointF(rtl ? pad.left() : pad.left() + marker, pad.top());
    const QRectF first = m_text.firstLineRect();
    // The marker covers just the first line's height, so it stays beside that line when the text
    // wraps. Its width is stored unchanged, which lets siblingsChanged() compare it exactly with a
    // fresh markerWidth().
    m_markerRect = QRectF(rtl ? pad.left() + inner - marker : pad.left(), pad.top() + first.top(), marker, first.height());
    m_contentRect = QRectF(pad.left(), pad.top(), inner, m_text.height());
    // The padding belongs to the block's own line: children follow it, so a nested list keeps
    // the rhythm of its siblings instead of adding up its parents' paddings.
    qreal y = pad.top() + m_text.height() + pad.bottom();
    y = layoutChildrenStacked(y, pad.left(), inner, configuration().childIndent);
    setSize(QSizeF(width, y));
}

// Covers the block's own text and marker but not its children. The rectangle reaches 2 px past the
// content sideways and 1 px above and below, the same shape as the whole-block selection.
void TextBlockView::paintBackground(QPainter& painter, const PaintContext& context)
{
    if (const auto bg = backgroundColor()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(*bg);
        painter.drawRoundedRect(m_contentRect.adjusted(-2, -1, 2, 1), 4, 4);
        painter.restore();
    }
}

// The order is the stacking order: background, whole-block selection, marker, text, then children
// on top.
void TextBlockView::paint(QPainter& painter, const PaintContext& context)
{
    paintBackground(painter, context);
    const auto sel = context.selectionFor(node(), m_text.length(), true);
    if (sel && sel->whole && configuration().selection.block) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(selectionColor());
        painter.drawRoundedRect(m_contentRect.adjusted(-2, -1, 2, 1), 4, 4);
        painter.restore();
    }
    if (markerWidth() > 0)
        paintMarker(painter, m_markerRect, context);
    // An empty range, 0 to 0, is passed on when nothing is selected, when the whole block is
    // already filled above, or when range selection is switched off.
    int from = 0;
    int to = 0;
    if (sel && !sel->whole && configuration().selection.range) {
        from = sel->from;
        to = sel->to;
    }
    m_text.paint(&painter, m_textOrigin, context.clip, from, to, selectionColor());
    paintChildren(painter, context);
}

// ---- the standard text blocks ----------------------------------------------------------------

int HeadingView::level() const
{
    // A level that is missing or not a number counts as 1, and a fraction is cut off. The value is
    // not clamped here; standardHeadingStyle() copes with levels outside its table.
    const Json& level = node().attribute(attrs::kLevel);
    return level.is_number() ? int(level.get<double>()) : 1;
}

TextAreaOptions HeadingView::textOptions() const
{
    TextAreaOptions o = TextBlockView::textOptions();
    // The built-in style replaces the base one entirely, so it steps aside as soon as the
    // configuration supplies a text style.
    if (!configuration().textStyle)
        o.blockStyle = standardHeadingStyle(level(), style().baseFontSize());
    return o;
}

// Adds a fixed number of pixels to the base size: with base 16, level 1 gives 32, level 3 gives 24
// and level 6 stays 16. Levels outside 1 to 6 keep the base size but are still weighted as
// headings.
EditorTextStyle standardHeadingStyle(int level, qreal base)
{
    static const qreal extra[] = {16, 12, 8, 4, 2, 0};
    EditorTextStyle s;
    s.pixelSize = base + (level >= 1 && level <= 6 ? extra[level - 1] : 0);
    s.weight = 600;
    return s;
}

qreal BulletedListView::markerWidth() const
{
    return BlockMetrics::kMarkerWidth;
}

void BulletedListView::paintMarker(QPainter& painter, const QRectF& rect, const PaintContext&)
{
    // The shape repeats every three levels of nesting: disc, ring, square, then disc again. Only
    // bulleted ancestors count.
    const int depth = ancestorsOfType(node(), blocks::kBulletedList) % 3;
    // The dot grows with the base font but never shrinks below 6 px: a base of 24 gives 9, a base
    // of 12 still gives 6.
    const qreal d = 6 * std::max<qreal>(1, style().baseFontSize() / 16);
    const QRectF dot(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor c = style().colors.listMarker;
    if (depth == 1) {
        painter.setPen(QPen(c, 1.3));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on the outline, so the ring is pulled in by about half its 1.3 width to
        // look as large as the filled disc.
        painter.drawEllipse(dot.adjusted(0.6, 0.6, -0.6, -0.6));
    } else if (depth == 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawRect(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawEllipse(dot);
    }
    painter.restore();
}

// Style follows nesting in numbered lists, repeating every three levels: number 4 reads "4.", then
// "d.", then "iv.". The text is worked out on each call and not stored, so measuring and painting
// both use the current number.
QString NumberedListView::markerText() const
{
    const int number = context().listNumber(node());
    switch (ancestorsOfType(node(), blocks::kNumberedList) % 3) {
    case 1:
        return letterNumber(number) + u'.';
    case 2:
        return romanNumber(number) + u'.';
    default:
        return QString::number(number) + u'.';
    }
}

void NumberedListView::siblingsChanged()
{
    // The base check is enough for numbers too, since the markerWidth() it calls is this class's
    // own and measures the new number.
    TextBlockView::siblingsChanged();
}

qreal NumberedListView::markerWidth() const
{
    const qreal text = QFontMetricsF(markerFont(*this, m_text)).horizontalAdvance(markerText());
    return std::max<qreal>(BlockMetrics::kMarkerWidth, std::ceil(text + 8));
}

void NumberedListView::paintMarker(QPainter& painter, const QRectF& rect, const PaintContext&)
{
    painter.save();
    painter.setFont(markerFont(*this, m_text));
    painter.setPen(style().colors.listMarker);
    const bool rtl = m_text.direction() == Qt::RightToLeft;
    // The 6 px gap lies on the side facing the text, and the marker is aligned towards it, so the
    // dots of a list line up. AlignAbsolute is needed because the side has already been chosen
    // from the direction.
    painter.drawText(rect.adjusted(rtl ? 6 : 0, 0, rtl ? 0 : -6, 0),
                     Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute, markerText());
    painter.restore();
}

bool TodoListView::isChecked() const
{
    // A missing or non-boolean attribute means unchecked.
    const Json& checked = node().attribute(attrs::kChecked);
    return checked.is_boolean() && checked.get<bool>();
}

qreal TodoListView::markerWidth() const
{
    return BlockMetrics::kMarkerWidth;
}

// Centred in the marker rectangle of the last layout, hence level with the first line. Painting,
// clicking and the cursor all derive from this one rectangle.
QRectF TodoListView::checkboxRect() const
{
    const qreal s = BlockMetrics::kCheckboxSize;
    const QRectF r = markerRect();
    return QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
}

TextAreaOptions TodoListView::textOptions() const
{
    TextAreaOptions o = TextBlockView::textOptions();
    // Merged over the block's style, so only strikethrough and colour are imposed and a configured
    // font remains.
    if (isChecked()) {
        EditorTextStyle done;
        done.strikethrough = true;
        done.color = style().colors.checkedText;
        o.blockStyle = o.blockStyle.mergedWith(done);
    }
    return o;
}

void TodoListView::paintMarker(QPainter& painter, const QRectF&, const PaintContext&)
{
    // Half of the 1.5 px border is taken off each side, so the outer edge of the stroke falls on
    // checkboxRect().
    const QRectF box = checkboxRect().adjusted(0.75, 0.75, -0.75, -0.75);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style().colors.checkboxFill);
        painter.drawRoundedRect(box, 3, 3);
        QPainterPath tick;
        // The tick's points are fractions of the box, so it scales with the checkbox size.
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
        painter.setPen(QPen(style().colors.checkmark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(style().colors.checkboxBorder, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 3, 3);
    }
    painter.restore();
}

// The clickable zone is 4 px larger than the box on each side; cursorAt() uses the same margin,
// and the two must be changed together. Other buttons and places return false.
bool TodoListView::mousePress(const QPointF& local, QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || !checkboxRect().adjusted(-4, -4, 4, 4).contains(local))
        return false;
    EditorState* state = context().state();
    // A press on the box returns true even when the document cannot be edited; the box then just
    // stays as it is.
    if (!state || !state->isEditable())
        return true;
    Json update = Json::object();
    update[attrs::kChecked] = !isChecked();
    // The view holds no checked flag of its own. The change goes through a transaction on the
    // node, and isChecked() reads it back from there.
    Transaction t = state->transaction();
    t.updateNode(node(), update);
    state->apply(std::move(t));
    return true;
}

std::optional<Qt::CursorShape> TodoListView::cursorAt(const QPointF& local) const
{
    if (checkboxRect().adjusted(-4, -4, 4, 4).contains(local))
        return Qt::PointingHandCursor;
    return std::nullopt;
}

// Reserves room for the bar and its gap through the marker mechanism, though the bar itself is
// drawn with the background, because it must reach beyond the first line.
qreal QuoteView::markerWidth() const
{
    return BlockMetrics::kQuoteBarWidth + BlockMetrics::kQuoteGap;
}

void QuoteView::paintBackground(QPainter& painter, const PaintContext& context)
{
    TextBlockView::paintBackground(painter, context);
    const QMarginsF pad = configuration().paddingFor(node());
    const bool rtl = m_text.direction() == Qt::RightToLeft;
    const qreal x = rtl ? size().width() - pad.right() - BlockMetrics::kQuoteBarWidth : pad.left();
    // With children the bar runs down beside them to the block's end; without, it stops where the
    // text does. For height 34 and paddings of 5, bottom is 29 and the bar runs from 7 to 27, 2 px
    // inside the text at both ends.
    const qreal bottom = childViews().empty() ? size().height() - pad.bottom() : size().height();
    const QRectF bar(x, pad.top() + 2, BlockMetrics::kQuoteBarWidth, bottom - pad.top() - 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style().colors.quoteBar);
    painter.drawRoundedRect(bar, 2, 2);
    painter.restore();
}

// ---- box blocks ------------------------------------------------------------------------------

void BoxBlockView::layout(qreal width)
{
    // Same scheme as a text block, except that the subclass supplies the height through
    // boxHeight(). Children go below the box and its bottom padding, and only when showsChildren()
    // allows them.
    const QMarginsF pad = configuration().paddingFor(node());
    const qreal inner = std::max<qreal>(1, width - pad.left() - pad.right());
    m_content = QRectF(pad.left(), pad.top(), inner, boxHeight(inner));
    qreal y = m_content.bottom() + pad.bottom();
    if (showsChildren())
        y = layoutChildrenStacked(y, pad.left(), inner, configuration().childIndent);
    setSize(QSizeF(width, y));
}

namespace {

// Nothing is returned for a block without area, such as one not laid out yet. If only the content
// box is empty, the whole block stands in for it, so there is still something to mark.
std::optional<QRectF> wholeBoxRect(const QSizeF& size, const QRectF& content)
{
    if (size.isEmpty())
        return std::nullopt;
    if (content.isEmpty())
        return QRectF(QPointF(), size);
    return content;
}

} // namespace

// A box cannot be partly selected: any non-empty range yields the full rectangle, and an empty or
// reversed one yields none.
std::vector<QRectF> BoxBlockView::selectionRects(int from, int to) const
{
    const auto box = wholeBoxRect(size(), m_content);
    if (!box || from >= to)
        return {};
    return {*box};
}

std::optional<QRectF> BoxBlockView::boxCaretRect() const
{
    return wholeBoxRect(size(), m_content);
}

void BoxBlockView::paint(QPainter& painter, const PaintContext& context)
{
    // The selection is painted after the box so that it shows over it; children come last.
    paintBox(painter, m_content, context);
    paintSelectionBox(painter, context, m_content);
    paintChildren(painter, context);
}

qreal DividerView::boxHeight(qreal) const
{
    return BlockMetrics::kDividerBox;
}

void DividerView::paintBox(QPainter& painter, const QRectF& box, const PaintContext&)
{
    // Snaps to the middle of a pixel row, so that a 1 px pen fills one row instead of blurring
    // over two: a centre of 12.3 becomes 12.5.
    const qreal y = std::floor(box.center().y()) + 0.5;
    painter.save();
    painter.setPen(QPen(style().colors.divider, BlockMetrics::kDividerHeight));
    painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    painter.restore();
}

qreal FallbackView::boxHeight(qreal) const
{
    return BlockMetrics::kFallbackHeight;
}

void FallbackView::paintBox(QPainter& painter, const QRectF& box, const PaintContext&)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style().colors.fallbackBackground);
    painter.drawRoundedRect(box, 6, 6);
    QFont f = style().text.normal.font(style().textScale);
    // Scales from 13 px but stops at 10 to stay readable: a scale of 0.5 rounds to 7 and is raised
    // to 10.
    f.setPixelSize(std::max(10, qRound(13 * style().textScale)));
    painter.setFont(f);
    painter.setPen(style().colors.fallbackText);
    // Line breaks and runs of spaces collapse to single spaces, since the label is one line.
    const QString text = node().plainText().simplified();
    // The type always leads. The node's own text follows if it has any, so that content is not
    // hidden; otherwise the general notice does.
    QString label = QStringLiteral("%1 · %2").arg(node().type(), editorText(QStringLiteral("unsupportedBlock")));
    if (!text.isEmpty())
        label = node().type() + QStringLiteral(" · ") + text;
    const QRectF inner = box.adjusted(12, 0, -12, 0);
    painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeading,
                     QFontMetricsF(f).elidedText(label, Qt::ElideRight, inner.width()));
    painter.restore();
}

void PageView::layout(qreal width)
{
    // The page has no box or text of its own: children take the full width without indent, and
    // their stacked height becomes the page's.
    setSize(QSizeF(width, layoutChildrenStacked(0, 0, width, 0)));
}

// ---- builders --------------------------------------------------------------------------------

QString standardParagraphPlaceholder(const Node& node)
{
    // Shown only for a paragraph without siblings, and not in table cells. Because the answer
    // depends on neighbours, TextBlockView::siblingsChanged() asks for it again when they change.
    const Node* parent = node.parent();
    if (parent && parent->type() == blocks::kTableCell)
        return {};
    if (node.index() != 0 || node.nextSibling())
        return {};
    return editorText(QStringLiteral("slashPlaceHolder"));
}

namespace {

// Common factory for text blocks. Margins are in the order left, top, right, bottom, so the
// default leaves 5 px above and below.
template <typename View>
BlockBuilderPtr textBuilder(std::function<QString(const Node&)> placeholder, QMarginsF padding = {0, 5, 0, 5})
{
    auto b = std::make_shared<ViewBlockBuilder<View>>();
    b->configuration.padding = [padding](const Node&) { return padding; };
    b->configuration.placeholderText = std::move(placeholder);
    return b;
}

std::function<QString(const Node&)> fixedPlaceholder(const char* name)
{
    // Captures the name, not the text, so the text is looked up each time a placeholder is asked
    // for.
    return [n = QString::fromLatin1(name)](const Node&) { return editorText(n); };
}

} // namespace

BlockBuilderPtr pageBlockBuilder()
{
    auto b = std::make_shared<ViewBlockBuilder<PageView>>();
    b->configuration.padding = [](const Node&) { return QMarginsF(); };
    return b;
}

BlockBuilderPtr paragraphBlockBuilder()
{
    return textBuilder<ParagraphView>(standardParagraphPlaceholder);
}

BlockBuilderPtr headingBlockBuilder()
{
    // No text style is configured here, which is what lets HeadingView apply its own sizes.
    return textBuilder<HeadingView>(
        [](const Node& node) {
            const Json& level = node.attribute(attrs::kLevel);
            // Placeholder texts are asked for levels 1 to 3 only; a level 5 heading shows the one
            // for level 3, although its font size is its own.
            const int l = level.is_number() ? std::clamp(int(level.get<double>()), 1, 3) : 1;
            return editorText(QStringLiteral("heading%1").arg(l));
        },
        QMarginsF(0, 12, 0, 4));
}

BlockBuilderPtr bulletedListBlockBuilder()
{
    return textBuilder<BulletedListView>(fixedPlaceholder("listItemPlaceholder"));
}

BlockBuilderPtr numberedListBlockBuilder()
{
    return textBuilder<NumberedListView>(fixedPlaceholder("listItemPlaceholder"));
}

BlockBuilderPtr todoListBlockBuilder()
{
    return textBuilder<TodoListView>(fixedPlaceholder("toDoPlaceholder"));
}

BlockBuilderPtr quoteBlockBuilder()
{
    return textBuilder<QuoteView>(fixedPlaceholder("quotePlaceholder"));
}

BlockBuilderPtr dividerBlockBuilder()
{
    auto b = std::make_shared<ViewBlockBuilder<DividerView>>();
    b->configuration.padding = [](const Node&) { return QMarginsF(0, 5, 0, 5); };
    return b;
}

BlockBuilderPtr fallbackBlockBuilder()
{
    auto b = std::make_shared<ViewBlockBuilder<FallbackView>>();
    b->configuration.padding = [](const Node&) { return QMarginsF(0, 5, 0, 5); };
    return b;
}

BlockBuilderRegistry BlockBuilderRegistry::standard()
{
    // Made once: views keep a reference to their builder, and every editor on the standard map
    // shares these objects.
    static const BlockBuilderRegistry registry = [] {
        BlockBuilderRegistry r;
        r.set(blocks::kPage, pageBlockBuilder());
        r.set(blocks::kParagraph, paragraphBlockBuilder());
        r.set(blocks::kHeading, headingBlockBuilder());
        r.set(blocks::kBulletedList, bulletedListBlockBuilder());
        r.set(blocks::kNumberedList, numberedListBlockBuilder());
        r.set(blocks::kTodoList, todoListBlockBuilder());
        r.set(blocks::kQuote, quoteBlockBuilder());
        r.set(blocks::kDivider, dividerBlockBuilder());
        r.set(blocks::kTable, tableBlockBuilder());
        r.set(blocks::kTableCell, tableCellBlockBuilder());
        r.setFallback(fallbackBlockBuilder());
        return r;
    }();
    return registry;
}

// Gives a usable builder even when none was set. The substitute is created on first need and then
// shared for the life of the program, so the returned reference stays valid.
const BlockBuilder& BlockBuilderRegistry::fallback() const
{
    if (m_fallback)
        return *m_fallback;
    static const BlockBuilderPtr standardFallback = fallbackBlockBuilder();
    return *standardFallback;
}

} // namespace ltt::editor
