#pragma once

#include "editor/core/delta.h"
#include "editor/view/editor_style.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace ltt::editor {

// Lets a block change the formats of its text before it is laid out: the code block draws its
// highlighted spans this way while the text stays editable. Ranges are offsets of the delta's
// plain text; the formats the editor made from the inline attributes come in first.
using SpanDecorator = std::function<void(const Delta& text, QList<QTextLayout::FormatRange>& formats)>;

struct TextAreaOptions {
    EditorTextStyle blockStyle;                  // laid over the editor's normal text style
    QMarginsF insets;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Qt::Alignment alignment = Qt::AlignLeading;  // "align": left, center, right (absolute)
    QString placeholder;                         // shown while the text is empty
    EditorTextStyle placeholderStyle;
    SpanDecorator decorator;
};

// The editable rich text of a block: a QTextLayout over a delta, with the input method's pre-edit
// spliced in where it is being composed. Coordinates are local to the area (insets included);
// offsets are those of the delta (UTF-16 code units) and never count the pre-edit.
class TextArea {
public:
    TextArea();
    ~TextArea();
    TextArea(const TextArea&) = delete;
    TextArea& operator=(const TextArea&) = delete;

    void setText(const Delta& text);
    void setOptions(const TextAreaOptions& options, const EditorStyle& style);
    [[nodiscard]] const TextAreaOptions& options() const { return m_options; }
    [[nodiscard]] const Delta& text() const { return m_text; }
    [[nodiscard]] int length() const { return m_text.length(); }

    // The composition of an input method at `offset`, with the caret `cursor` units into it.
    void setPreedit(int offset, const QString& text, int cursor, const QList<QTextLayout::FormatRange>& formats);
    void clearPreedit();
    [[nodiscard]] bool hasPreedit() const { return !m_preedit.isEmpty(); }
    [[nodiscard]] const QString& preeditText() const { return m_preedit; }

    // Lays the text out for a width (the area's own width, insets included) unless it already is.
    void layout(qreal width);
    void invalidate() { m_laidOutWidth = -1; }
    [[nodiscard]] bool isLaidOut() const { return m_laidOutWidth >= 0; }
    [[nodiscard]] qreal height() const { return m_height; }
    [[nodiscard]] qreal width() const { return m_laidOutWidth; }

    // Paints the text at `origin`; the selection [from, to) is filled first, so the text stays
    // readable through it.
    void paint(QPainter* painter, const QPointF& origin, const QRectF& clip, int selectionFrom, int selectionTo,
               const QColor& selectionColor) const;

    [[nodiscard]] int offsetAt(const QPointF& point) const;
    // The caret's box: its x, the top and height of the glyphs of its line.
    [[nodiscard]] QRectF caretRect(int offset) const;
    [[nodiscard]] std::vector<QRectF> selectionRects(int from, int to) const;

    [[nodiscard]] int nextCursorPosition(int offset, bool byWord) const;
    [[nodiscard]] int previousCursorPosition(int offset, bool byWord) const;
    [[nodiscard]] int lineStart(int offset) const;
    [[nodiscard]] int lineEnd(int offset) const;
    // The offset one line up (-1) or down (+1) at the given x, or none on the first / last line.
    [[nodiscard]] std::optional<int> offsetOnAdjacentLine(int offset, qreal x, int direction) const;
    [[nodiscard]] std::pair<int, int> wordAt(int offset) const;

    [[nodiscard]] int lineCount() const;
    // The box of the first line (markers of lists and to-dos centre on it).
    [[nodiscard]] QRectF firstLineRect() const;
    [[nodiscard]] Qt::LayoutDirection direction() const { return m_options.direction; }

private:
    struct LineBox {
        qreal top = 0;
        qreal height = 0;
    };
    [[nodiscard]] int toLayout(int offset) const;
    [[nodiscard]] int fromLayout(int position) const;
    [[nodiscard]] int lineIndexForLayoutPosition(int position) const;
    void rebuildLayout();
    void layoutLines(QTextLayout& layout, qreal width, std::vector<LineBox>* boxes, qreal* height) const;

    Delta m_text;
    TextAreaOptions m_options;
    EditorStyle m_style;
    QFont m_font;
    qreal m_lineHeightFactor = 1.5;
    std::unique_ptr<QTextLayout> m_layout;
    std::unique_ptr<QTextLayout> m_placeholder;
    std::vector<LineBox> m_boxes;
    std::vector<LineBox> m_placeholderBoxes;
    bool m_formatsDirty = true;
    qreal m_laidOutWidth = -1;
    qreal m_height = 0;

    int m_preeditOffset = -1;
    QString m_preedit;
    int m_preeditCursor = 0;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};

} // namespace ltt::editor
