/*
 * Breaks one block's styled text into lines with QTextLayout, paints it and converts between text
 * offsets and points for the caret, selection and cursor movement. The setters only store their
 * input and mark the layout stale; layout rebuilds what changed, so it has to run before positions
 * are asked for again. Text being composed by an input method is spliced into the laid-out string
 * but not into the stored text. Callers work in offsets of the stored text, and toLayout and
 * fromLayout convert at the boundary.
 */
#include "editor/view/text_area.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace ltt::editor {

namespace {

QTextCharFormat charFormat(const EditorTextStyle& s, qreal textScale)
{
    QTextCharFormat f;
    // Sets every font property on the range, so none of them comes from the layout's base font.
    f.setFont(s.font(textScale), QTextCharFormat::FontPropertiesAll);
    if (s.color)
        f.setForeground(*s.color);
    if (s.background && s.background->alpha() > 0)
        f.setBackground(*s.background);
    return f;
}

// QTextLayout breaks lines only at U+2028; a "\n" inside a block's text (code, soft breaks) is a
// line break to the reader.
QString layoutString(const QString& text)
{
    QString s = text;
    for (QChar& c : s) {
        // One character replaces one, so offsets in the laid-out string still match the block's
        // text.
        if (c == u'\n')
            c = QChar::LineSeparator;
    }
    return s;
}

} // namespace

TextArea::TextArea() = default;
TextArea::~TextArea() = default;

void TextArea::setText(const Delta& text)
{
    if (text == m_text && m_layout)
        return;
    m_text = text;
    m_formatsDirty = true;
    // No real width equals -1, so the next layout call can't return early.
    m_laidOutWidth = -1;
}

void TextArea::setOptions(const TextAreaOptions& options, const EditorStyle& style)
{
    m_options = options;
    m_style = style;
    // The base style, before any run's attributes, also gives the font and factor that set the
    // minimum line height.
    const EditorTextStyle base = style.text.normal.mergedWith(options.blockStyle);
    m_font = base.font(style.textScale);
    m_lineHeightFactor = base.lineHeight.value_or(1.5);
    m_formatsDirty = true;
    m_laidOutWidth = -1;
}

void TextArea::setPreedit(int offset, const QString& text, int cursor, const QList<QTextLayout::FormatRange>& formats)
{
    // Clamped against the current text, so new text has to be set before the composition that goes
    // into it.
    m_preeditOffset = std::clamp(offset, 0, length());
    m_preedit = text;
    m_preeditCursor = std::clamp(cursor, 0, int(text.size()));
    m_preeditFormats = formats;
    m_formatsDirty = true;
    m_laidOutWidth = -1;
}

void TextArea::clearPreedit()
{
    if (m_preedit.isEmpty() && m_preeditOffset < 0)
        return;
    m_preedit.clear();
    m_preeditOffset = -1;
    m_preeditFormats.clear();
    m_formatsDirty = true;
    m_laidOutWidth = -1;
}

// With 3 composed characters at offset 4 and their cursor at 2, offset 3 stays 3, 4 becomes 6, the
// caret inside the composition, and 5 becomes 8.
int TextArea::toLayout(int offset) const
{
    if (m_preedit.isEmpty() || offset < m_preeditOffset)
        return offset;
    if (offset == m_preeditOffset)
        return offset + m_preeditCursor;
    return offset + int(m_preedit.size());
}

// The way back for 3 characters composed at 4: positions 4 to 7 all give 4, since the stored text
// has no place inside the composition, and 8 gives 5.
int TextArea::fromLayout(int position) const
{
    if (m_preedit.isEmpty() || position <= m_preeditOffset)
        return position;
    if (position < m_preeditOffset + m_preedit.size())
        return m_preeditOffset;
    return position - int(m_preedit.size());
}

// Prepares text, formats and options for both layouts; lines are broken later by layoutLines, so a
// change of width alone doesn't need this.
void TextArea::rebuildLayout()
{
    QString text = m_text.plainText();
    QList<QTextLayout::FormatRange> formats;
    for (const TextRun& run : m_text.runs()) {
        if (run.text.isEmpty())
            continue;
        const EditorTextStyle s = runStyle(m_style, m_options.blockStyle, run.attributes);
        formats.append({run.start, int(run.text.size()), charFormat(s, m_style.textScale)});
    }
    // Runs before the composition is inserted, so the decorator works in offsets of the stored
    // text.
    if (m_options.decorator)
        m_options.decorator(m_text, formats);

    if (!m_preedit.isEmpty()) {
        const int at = m_preeditOffset;
        const int n = int(m_preedit.size());
        text.insert(at, m_preedit);
        QList<QTextLayout::FormatRange> shifted;
        shifted.reserve(formats.size() + 2);
        for (auto f : formats) {
            // Ranges that end at the insertion point stay, later ones move, and one that spans it
            // is cut in two: start 2, length 6 with 3 characters put in at 4 becomes 2 to 4 and 7
            // to 11.
            const int end = f.start + f.length;
            if (end <= at) {
                shifted.append(f);
            } else if (f.start >= at) {
                f.start += n;
                shifted.append(f);
            } else {
                auto before = f;
                before.length = at - f.start;
                shifted.append(before);
                f.start = at + n;
                f.length = end - at;
                shifted.append(f);
            }
        }
        // The composed text takes the style of the text it is typed into, underlined as a
        // composition is drawn everywhere, then whatever the input method asks for.
        QTextCharFormat composing = m_text.length() > 0
            ? charFormat(runStyle(m_style, m_options.blockStyle, m_text.attributesAt(std::max(0, at - 1))), m_style.textScale)
            : charFormat(m_style.text.normal.mergedWith(m_options.blockStyle), m_style.textScale);
        composing.setFontUnderline(true);
        shifted.append({at, n, composing});
        for (auto f : m_preeditFormats) {
            // The input method counts from the start of the composition.
            f.start += at;
            shifted.append(f);
        }
        formats = shifted;
    }

    if (!m_layout)
        m_layout = std::make_unique<QTextLayout>();
    m_layout->setText(layoutString(text));
    m_layout->setFont(m_font);
    m_layout->setFormats(formats.toVector());
    QTextOption option;
    option.setTextDirection(m_options.direction);
    // QTextLayout places lines by the visual alignment only: "leading" has to be turned into the
    // right edge for a right-to-left text here.
    Qt::Alignment alignment = m_options.alignment;
    if (!(alignment & Qt::AlignAbsolute) && m_options.direction == Qt::RightToLeft) {
        if (alignment & Qt::AlignLeft)
            alignment = (alignment & ~Qt::AlignLeft) | Qt::AlignRight;
        else if (alignment & Qt::AlignRight)
            alignment = (alignment & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    m_layout->setTextOption(option);
    // Keeps the shaped text after layout, so painting and cursor queries don't shape it again.
    m_layout->setCacheEnabled(true);

    if (!m_options.placeholder.isEmpty()) {
        if (!m_placeholder)
            m_placeholder = std::make_unique<QTextLayout>();
        const EditorTextStyle ps = m_style.text.normal.mergedWith(m_options.blockStyle)
                                       .mergedWith(m_style.text.placeholder)
                                       .mergedWith(m_options.placeholderStyle);
        m_placeholder->setText(m_options.placeholder);
        m_placeholder->setFont(ps.font(m_style.textScale));
        QTextCharFormat pf = charFormat(ps, m_style.textScale);
        m_placeholder->setFormats({{0, int(m_options.placeholder.size()), pf}});
        m_placeholder->setTextOption(option);
    } else {
        m_placeholder.reset();
    }
    m_formatsDirty = false;
}

// Every line gets a box, at the same index in boxes, and the boxes follow each other without gaps;
// offsetAt and selectionRects rely on both.
void TextArea::layoutLines(QTextLayout& layout, qreal width, std::vector<LineBox>* boxes, qreal* height) const
{
    const qreal innerWidth = std::max<qreal>(1, width - m_options.insets.left() - m_options.insets.right());
    // The font needs a pixel size, as pixelSize gives -1 for one set in points and the minimum
    // would have no effect.
    const qreal minBox = m_lineHeightFactor * m_font.pixelSize();
    boxes->clear();
    qreal y = m_options.insets.top();
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(innerWidth);
        const qreal natural = line.ascent() + line.descent();
        const qreal box = std::max(natural, minBox);
        // Even leading: the extra height of the line box is shared above and below the glyphs.
        line.setPosition(QPointF(m_options.insets.left(), y + (box - natural) / 2));
        boxes->push_back({y, box});
        y += box;
    }
    layout.endLayout();
    *height = y + m_options.insets.bottom();
}

void TextArea::layout(qreal width)
{
    if (m_laidOutWidth == width && !m_formatsDirty && m_layout)
        return;
    if (m_formatsDirty || !m_layout)
        rebuildLayout();
    layoutLines(*m_layout, width, &m_boxes, &m_height);
    // The placeholder is laid out even when hidden, so paint can switch to it, but it adds height
    // only while it is shown.
    if (m_placeholder) {
        qreal placeholderHeight = 0;
        layoutLines(*m_placeholder, width, &m_placeholderBoxes, &placeholderHeight);
        if (m_text.isEmpty() && m_preedit.isEmpty())
            m_height = std::max(m_height, placeholderHeight);
    }
    m_laidOutWidth = width;
}

void TextArea::paint(QPainter* painter, const QPointF& origin, const QRectF& clip, int from, int to,
                     const QColor& selectionColor) const
{
    if (!m_layout)
        return;
    // Drawn first, so the glyphs stay on top of the selection.
    if (from < to) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(selectionColor);
        for (const QRectF& r : selectionRects(from, to))
            painter->drawRect(r.translated(origin));
        painter->restore();
    }
    if (m_text.isEmpty() && m_preedit.isEmpty() && m_placeholder)
        m_placeholder->draw(painter, origin, {}, clip);
    else
        m_layout->draw(painter, origin, {}, clip);
}

// -1 means there are no lines; the callers test for that first, since the result goes on to
// lineAt.
int TextArea::lineIndexForLayoutPosition(int position) const
{
    if (!m_layout || m_layout->lineCount() == 0)
        return -1;
    const int index = m_layout->lineForTextPosition(position).lineNumber();
    return index >= 0 ? index : m_layout->lineCount() - 1;
}

int TextArea::offsetAt(const QPointF& point) const
{
    if (!m_layout || m_layout->lineCount() == 0)
        return 0;
    int index = int(m_boxes.size()) - 1;
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        // Compares only with each bottom edge, so a point above the text falls in the first line,
        // and one below it keeps the last.
        if (point.y() < m_boxes[size_t(i)].top + m_boxes[size_t(i)].height) {
            index = i;
            break;
        }
    }
    const QTextLine line = m_layout->lineAt(index);
    return fromLayout(line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters));
}

QRectF TextArea::caretRect(int offset) const
{
    if (!m_layout || m_layout->lineCount() == 0)
        return QRectF(m_options.insets.left(), m_options.insets.top(), 0, QFontMetricsF(m_font).height());
    const int position = toLayout(std::clamp(offset, 0, length()));
    const int index = lineIndexForLayoutPosition(position);
    const QTextLine line = m_layout->lineAt(index);
    qreal x = line.cursorToX(position);
    // Centred empty text would put the caret in the middle of the placeholder, so the place of the
    // placeholder's first character is used.
    if (m_text.isEmpty() && m_preedit.isEmpty() && m_placeholder && m_placeholder->lineCount() > 0)
        x = m_placeholder->lineAt(0).cursorToX(0);
    return QRectF(x, line.y(), 0, line.ascent() + line.descent());
}

std::vector<QRectF> TextArea::selectionRects(int from, int to) const
{
    std::vector<QRectF> rects;
    if (!m_layout || from >= to)
        return rects;
    const int a = toLayout(std::clamp(from, 0, length()));
    const int b = toLayout(std::clamp(to, 0, length()));
    const qreal trailing = QFontMetricsF(m_font).horizontalAdvance(u' ') / 2;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (b < start || a > end || (a == end && i + 1 < m_layout->lineCount()))
            continue;
        const int s = std::max(a, start);
        const int e = std::min(b, end);
        qreal x1 = line.cursorToX(s);
        qreal x2 = line.cursorToX(e);
        // In right-to-left text the later offset lies further left.
        if (x1 > x2)
            std::swap(x1, x2);
        // A selection that runs on past the end of the line shows that it takes the break too.
        if (b > end)
            x2 += trailing;
        // The line box, not the glyph height, is used so that the bands of neighbouring lines
        // meet.
        const LineBox& box = m_boxes[size_t(i)];
        if (x2 > x1)
            rects.emplace_back(x1, box.top, x2 - x1, box.height);
    }
    return rects;
}

int TextArea::nextCursorPosition(int offset, bool byWord) const
{
    if (offset >= length())
        return length();
    if (!m_layout)
        return offset + 1;
    const auto mode = byWord ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    // The layout steps over a surrogate pair or combined character as a whole.
    return std::min(length(), fromLayout(m_layout->nextCursorPosition(toLayout(offset), mode)));
}

int TextArea::previousCursorPosition(int offset, bool byWord) const
{
    if (offset <= 0)
        return 0;
    if (!m_layout)
        return offset - 1;
    const auto mode = byWord ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    return std::max(0, fromLayout(m_layout->previousCursorPosition(toLayout(offset), mode)));
}

int TextArea::lineStart(int offset) const
{
    if (!m_layout || m_layout->lineCount() == 0)
        return 0;
    const QTextLine line = m_layout->lineAt(lineIndexForLayoutPosition(toLayout(offset)));
    return fromLayout(line.textStart());
}

int TextArea::lineEnd(int offset) const
{
    if (!m_layout || m_layout->lineCount() == 0)
        return length();
    const int index = lineIndexForLayoutPosition(toLayout(offset));
    const QTextLine line = m_layout->lineAt(index);
    int end = line.textStart() + line.textLength();
    // A wrapped line ends before the space or break it wrapped at, so End stays on this line.
    if (index + 1 < m_layout->lineCount() && end > line.textStart()) {
        // "hello world" wrapped after the space has a first line of 0 to 6; offset 6 already
        // belongs to the second line, so the answer is 5. Only one character is taken off.
        const QChar last = m_layout->text().at(end - 1);
        if (last.isSpace() || last == QChar::LineSeparator)
            --end;
    }
    return fromLayout(end);
}

std::optional<int> TextArea::offsetOnAdjacentLine(int offset, qreal x, int direction) const
{
    if (!m_layout || m_layout->lineCount() == 0)
        return std::nullopt;
    const int index = lineIndexForLayoutPosition(toLayout(offset)) + direction;
    // An empty answer tells the caller that no line is left in that direction. The caller supplies
    // x, so it can hold one column across short lines.
    if (index < 0 || index >= m_layout->lineCount())
        return std::nullopt;
    return fromLayout(m_layout->lineAt(index).xToCursor(x, QTextLine::CursorBetweenCharacters));
}

// Works on the stored text alone, without layout or composition. In "one two", offsets 1 and 3
// both give 0 to 3, and 4 gives 4 to 7.
std::pair<int, int> TextArea::wordAt(int offset) const
{
    const QString& text = m_text.plainText();
    if (text.isEmpty())
        return {0, 0};
    const int size = int(text.size());
    offset = std::clamp(offset, 0, size);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(offset);
    int start = offset;
    int end = offset;
    if (finder.isAtBoundary()) {
        // At the end of a word the word before the point is meant; at a start, the one after.
        if ((finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) || offset == 0)
            end = int(finder.toNextBoundary());
        else
            start = int(finder.toPreviousBoundary());
    } else {
        start = int(finder.toPreviousBoundary());
        // toPreviousBoundary has moved the finder, so it goes back before looking ahead.
        finder.setPosition(offset);
        end = int(finder.toNextBoundary());
    }
    // The finder answers -1 when it runs out of boundaries, which then means the start or end of
    // the text.
    return {start < 0 ? 0 : start, end < 0 ? size : end};
}

int TextArea::lineCount() const
{
    return m_layout ? m_layout->lineCount() : 0;
}

QRectF TextArea::firstLineRect() const
{
    if (m_boxes.empty())
        return QRectF(0, m_options.insets.top(), m_laidOutWidth, m_lineHeightFactor * m_font.pixelSize());
    return QRectF(0, m_boxes.front().top, m_laidOutWidth, m_boxes.front().height);
}

} // namespace ltt::editor
