/*
 * Turns Markdown into the bytes of an A4 PDF. cmark renders the Markdown to HTML, which is parsed
 * into a node tree; PdfItemBuilder turns the tree into layout items, PdfLayout flows those into
 * slices of known height, and layOutPdf paints the slices page by page, noting where each checkbox
 * lands so that finishPdfPages can be given the form fields.
 * HtmlToPdfConverter::markdownToPdfDocument drives this as a coroutine: parsing, local file reads
 * and layout run on workers, and the pictures are gathered in between, because the layout needs
 * their bytes or their error texts. Fonts are registered once per path in a table shared by the
 * process and guarded by a mutex.
 */
#include "editor/convert/html_to_pdf_converter.h"

#include "core/logging.h"
#include "editor/convert/pdf_finishing.h"
#include "editor/convert/pdf_text_style.h"
#include "editor/core/html_element.h"
#include "workspace/image_cache_downloader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace ltt::convert {

using editor::HtmlNode;

namespace {

// These two lists decide how a node is laid out. A tag in neither, such as hr, yields nothing in
// renderNodes, while renderParagraph still takes the text of such a child; br is in neither
// because both methods handle it by name.
const QStringList kInlineTags = {"a", "i", "em", "b", "u", "del", "strong", "span", "code", "s", "font", "mark"};
const QStringList kBlockTags = {"h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "div", "li", "table", "p",
                                "blockquote", "input", "img", "section", "pre"};

bool isInlineTag(const HtmlNode& node) { return !node.isText() && kInlineTags.contains(node.tag); }
bool isBlockTag(const HtmlNode& node) { return !node.isText() && kBlockTags.contains(node.tag); }

// A stretch of text with one style. A newline in the text becomes a line break in layoutText.
struct PdfSpan {
    QString text;
    PdfTextStyle style;
};

// One layout item of the page flow.
struct PdfItem {
    // The kind decides which members count: table reads rows, image reads imageBytes, wrap reads
    // children, and the other kinds read spans.
    enum class Kind { richText, heading, bullet, checkbox, table, image, codeBlock, wrap };
    Kind kind = Kind::richText;
    std::vector<PdfSpan> spans;
    // layoutText merges this with the style of each span, and also uses it for the default font of
    // the whole layout.
    PdfTextStyle style; // the item's own base
    std::optional<Qt::Alignment> alignment;
    // In points. flow turns it into a spacer slice after the item, except for a wrap, whose
    // children bring their own.
    double marginBottom = 0;
    bool checked = false;
    QString fieldName;
    // Still encoded; the layout decodes it, and bytes that give no image are replaced by a line of
    // text.
    QByteArray imageBytes;
    std::vector<std::vector<std::vector<PdfItem>>> rows; // table: rows, cells, pieces
    // A vector of the type still being defined is allowed, since std::vector accepts an incomplete
    // element type here.
    std::vector<PdfItem> children;                       // wrap

    // An empty text is a valid item: addTextLines produces no slice for it, so callers can use it
    // to mean nothing to show.
    static PdfItem text(QString text, PdfTextStyle style = {})
    {
        PdfItem item;
        item.spans.push_back({std::move(text), std::move(style)});
        return item;
    }
};

// A newline left at the end of a piece would become a line separator in layoutText and push the
// following piece onto a new line.
QString chopTrailingNewlines(QString text)
{
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// "[ ]" or "[x]" at the start of a list item's text, after the blanks a loose item's paragraph
// brings.
constexpr qsizetype kTodoMarkerLength = 3;

struct TodoMarker {
    // Index of the opening bracket; everything before it is blank.
    qsizetype start = 0;
    bool checked = false;
};

// Looks at the start of the text alone. For "\n[x] buy" the loop stops at 1, the three characters
// from there are "[x]", and the answer is start 1, checked. A bracket after any other word gives
// no marker, and neither does "[X]".
std::optional<TodoMarker> todoMarkerOf(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    // Near the end of the text this view is shorter than three characters, or empty, and then
    // equals neither marker.
    const QStringView head = QStringView(text).mid(start, kTodoMarkerLength);
    if (head == u"[ ]")
        return TodoMarker {start, false};
    if (head == u"[x]")
        return TodoMarker {start, true};
    return std::nullopt;
}

// What the HTML becomes, before the layout: one walk per conversion, which keeps the to-do
// field names unique.
class PdfItemBuilder {
public:
    // Both maps are held by reference and must outlive the builder; layOutPdf keeps them for the
    // whole run.
    explicit PdfItemBuilder(const QHash<QString, QByteArray>& images, const QHash<QString, QString>& imageErrors)
        : m_images(images), m_imageErrors(imageErrors)
    {
    }

    // Turns a run of sibling nodes into items in one pass. The pending spans hold line breaks from
    // br elements, so several in a row become one item, which is written out before the next
    // non-blank text or block, or at the end. A whitespace-only text node does not flush them but
    // is still emitted as an item of its own, and as its text is not empty it takes up height in
    // the layout.
    std::vector<PdfItem> renderNodes(const std::vector<HtmlNode>& nodes)
    {
        std::vector<PdfItem> items;
        std::vector<PdfSpan> pending;
        auto flush = [&] {
            if (pending.empty())
                return;
            PdfItem item;
            item.spans = std::move(pending);
            // A moved-from vector has no guaranteed content, so it is cleared before the next
            // breaks are gathered in it.
            pending.clear();
            items.push_back(std::move(item));
        };
        for (const HtmlNode& node : nodes) {
            if (node.isText()) {
                if (!node.text.trimmed().isEmpty())
                    flush();
                items.push_back(PdfItem::text(node.text));
            } else if (node.tag == u"br") {
                pending.push_back({QStringLiteral("\n"), {}});
            } else if (isInlineTag(node)) {
                // textContent flattens whatever is nested inside, so the style comes from
                // inlineStyleOf for the outer element.
                PdfItem item = PdfItem::text(node.textContent(), inlineStyleOf(node));
                item.alignment = Qt::AlignJustify;
                item.marginBottom = PdfPageFormat::k5mm;
                items.push_back(std::move(item));
            } else if (isBlockTag(node)) {
                flush();
                // The list kind passed here matters for a bare li alone; ul and ol work out the
                // kind of their items themselves.
                for (PdfItem& item : renderElement(node, ListKind::paragraph))
                    items.push_back(std::move(item));
            }
        }
        flush();
        return items;
    }

private:
    enum class ListKind { paragraph, bulleted, numbered, todo };

    // Returns a vector because a list gives one item per element child; every other tag gives
    // exactly one. Block tags without a branch of their own, such as p, div, blockquote and
    // section, end in renderParagraph.
    std::vector<PdfItem> renderElement(const HtmlNode& element, ListKind kind)
    {
        const QString& tag = element.tag;
        // This check keeps the level between 1 and 6, which renderHeading relies on when it
        // indexes its six sizes with level - 1.
        if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6')
            return {renderHeading(element, tag[1].digitValue())};
        if (tag == u"ul" || tag == u"ol") {
            const ListKind itemKind = tag == u"ol" ? ListKind::numbered : ListKind::bulleted;
            std::vector<PdfItem> items;
            for (const HtmlNode& child : element.children) {
                // The line breaks that cmark writes between the li elements are text nodes, and
                // would otherwise become empty bullets.
                if (child.isText())
                    continue;
                // The Markdown's task items arrive as their marker and text: an item is a to-do by
                // its own start, never by a bracket elsewhere in it or in its neighbours, whose
                // words would become a box's label.
                const bool todo = itemKind == ListKind::bulleted && todoMarkerOf(child.textContent());
                items.push_back(renderListItem(child, todo ? ListKind::todo : itemKind));
            }
            return items;
        }
        if (tag == u"table")
            return {renderTable(element)};
        if (tag == u"li")
            return {renderListItem(element, kind)};
        if (tag == u"img")
            return {renderImage(element)};
        if (tag == u"pre")
            return {renderCodeBlock(element)};
        return {renderParagraph(element)};
    }

    // Child elements are flattened to their text with one style each. The bold face and the size
    // sit in the item's base style, so spans of plain text need no style of their own.
    PdfItem renderHeading(const HtmlNode& element, int level)
    {
        static constexpr double kSizes[] = {32, 28, 20, 17, 14, 10};
        PdfItem item;
        item.kind = PdfItem::Kind::heading;
        for (const HtmlNode& child : element.children)
            item.spans.push_back({child.textContent(), child.isText() ? PdfTextStyle {} : inlineStyleOf(child)});
        item.style.bold = true;
        item.style.fontSize = kSizes[level - 1];
        // The gap below grows with the heading: 32 * 0.4 = 12.8 points after an h1, 10 * 0.4 = 4
        // after an h6.
        item.marginBottom = kSizes[level - 1] * 0.4;
        return item;
    }

    // The whole item is reduced to its text, so a list nested in it becomes part of that text
    // rather than items of its own.
    PdfItem renderListItem(const HtmlNode& element, ListKind kind)
    {
        const QString text = element.textContent();
        if (kind == ListKind::todo) {
            if (const std::optional<TodoMarker> marker = todoMarkerOf(text)) {
                // Cutting the leading blanks puts the marker at index 0, which both the label and
                // the field name count from. "\n[x] buy milk" becomes "[x] buy milk", its label "
                // buy milk" and its field name " bu".
                const QString todo = text.mid(marker->start);
                PdfItem item;
                item.kind = PdfItem::Kind::checkbox;
                item.spans.push_back({todo.mid(kTodoMarkerLength), {}});
                item.checked = marker->checked;
                item.fieldName = fieldNameFor(todo);
                item.marginBottom = PdfPageFormat::k2mm;
                return item;
            }
        }
        PdfItem item = PdfItem::text(text);
        item.kind = PdfItem::Kind::bullet;
        item.alignment = Qt::AlignLeft;
        item.marginBottom = PdfPageFormat::k2mm;
        return item;
    }

    // Three characters of the item's text name its field; a short text, or a name already
    // taken, would make two boxes one field (or end the export), so those take their index.
    QString fieldNameFor(const QString& text)
    {
        // The index advances for every to-do, also when the name turns out not to need it, so a
        // suffix tells the position of the box in the document.
        const int index = m_todoIndex++;
        QString name = text.mid(3, 3);
        // The text still starts with its three-character marker, so fewer than six characters
        // means fewer than three to name the field by. If "[x] buy" took " bu" as to-do 0, then "[
        // ] bus" as to-do 1 becomes " bu_1".
        if (text.size() < 6 || m_fieldNames.contains(name)) {
            const QString stem = name;
            name = stem + QLatin1Char('_') + QString::number(index);
            // Even a name with its index can be taken: "[ ]a_1" as to-do 0 is named "a_1", then "[
            // ]a" as to-do 1 also arrives at "a_1" and moves on to "a_1_1".
            for (int n = 1; m_fieldNames.contains(name); ++n)
                name = stem + QLatin1Char('_') + QString::number(index) + QLatin1Char('_') + QString::number(n);
        }
        m_fieldNames.insert(name);
        return name;
    }

    // Splits the children into one text item and a list of extras. Text and inline elements are
    // joined into the text; blocks such as pictures and lists are kept aside and follow it, so in
    // "a", picture, "b" the picture stands below "ab". The result is a wrap, whose children flow
    // lays out in that order.
    PdfItem renderParagraph(const HtmlNode& element)
    {
        PdfItem wrap;
        wrap.kind = PdfItem::Kind::wrap;
        PdfItem text;
        std::vector<PdfItem> extras;
        // The element's own style goes to its direct text; inline children are styled by
        // inlineStyleOf instead.
        const auto [ownStyle, ownAlignment] = cssStyleOf(element);
        for (const HtmlNode& child : element.children) {
            if (child.isText()) {
                // cmark writes a soft line break as a newline, so text before an inline element
                // may end in one; chopping it keeps the two on the same line.
                text.spans.push_back({chopTrailingNewlines(child.text), ownStyle});
                text.alignment = ownAlignment;
            } else if (child.firstElementChild() && !isInlineTag(child)) {
                std::vector<HtmlNode> elements;
                for (const HtmlNode& grandChild : child.children) {
                    if (!grandChild.isText())
                        elements.push_back(grandChild);
                }
                for (PdfItem& item : renderNodes(elements))
                    extras.push_back(std::move(item));
            } else if (isBlockTag(child)) {
                for (PdfItem& item : renderElement(child, ListKind::paragraph))
                    extras.push_back(std::move(item));
            } else if (child.tag == u"br") {
                text.spans.push_back({QStringLiteral("\n"), {}});
            } else {
                text.spans.push_back({chopTrailingNewlines(child.textContent()), inlineStyleOf(child)});
                // The last text or inline child decides the alignment: direct text sets the
                // element's own, an inline element clears it, and layoutText then aligns left.
                text.alignment.reset();
            }
        }
        // Added even when no text was found; an item without spans produces no slices.
        wrap.children.push_back(std::move(text));
        for (PdfItem& item : extras)
            wrap.children.push_back(std::move(item));
        return wrap;
    }

    // Descends through thead, tbody and the like until it meets a tr, and does not look inside it,
    // so rows of a table nested in a cell are not mixed with the outer ones. The pointers lead
    // into the tree and hold as long as it does.
    static void collectRows(const HtmlNode& node, std::vector<const HtmlNode*>& rows)
    {
        for (const HtmlNode& child : node.children) {
            if (child.isText())
                continue;
            if (child.tag == u"tr")
                rows.push_back(&child);
            else
                collectRows(child, rows);
        }
    }

    // Any element child of a row counts as a cell, td and th alike. Rows may differ in length;
    // addTable evens them out when drawing.
    PdfItem renderTable(const HtmlNode& element)
    {
        PdfItem table;
        table.kind = PdfItem::Kind::table;
        table.marginBottom = PdfPageFormat::k2mm;
        std::vector<const HtmlNode*> rows;
        collectRows(element, rows);
        for (const HtmlNode* row : rows) {
            std::vector<std::vector<PdfItem>> cells;
            for (const HtmlNode& cell : row->children) {
                if (cell.isText())
                    continue;
                std::vector<PdfItem> pieces;
                for (const HtmlNode& child : cell.children) {
                    if (child.isText())
                        pieces.push_back(PdfItem::text(child.text));
                    else if (isInlineTag(child))
                        pieces.push_back(PdfItem::text(child.textContent(), inlineStyleOf(child)));
                    else if (isBlockTag(child)) {
                        for (PdfItem& item : renderElement(child, ListKind::bulleted))
                            pieces.push_back(std::move(item));
                    }
                }
                cells.push_back(std::move(pieces));
            }
            table.rows.push_back(std::move(cells));
        }
        return table;
    }

    // Looks the source up in the maps filled by markdownToPdfDocument, with the src exactly as the
    // tree has it. An empty source shows nothing, a failed one shows its error text in place of
    // the picture, and a source in neither map yields empty bytes, which addImage reports as
    // invalid.
    PdfItem renderImage(const HtmlNode& element)
    {
        const QString src = element.attribute(u"src");
        if (src.isEmpty())
            return PdfItem::text(QString());
        if (const auto error = m_imageErrors.constFind(src); error != m_imageErrors.constEnd())
            return PdfItem::text(*error);
        PdfItem item;
        item.kind = PdfItem::Kind::image;
        item.imageBytes = m_images.value(src);
        return item;
    }

    PdfItem renderCodeBlock(const HtmlNode& element)
    {
        // cmark ends a code block's content with a newline; without trimming it could add an empty
        // line above the lower padding.
        PdfItem item = PdfItem::text(element.textContent().trimmed());
        item.kind = PdfItem::Kind::codeBlock;
        item.style.fontSize = 10;
        item.marginBottom = PdfPageFormat::k2mm;
        return item;
    }

    const QHash<QString, QByteArray>& m_images;
    const QHash<QString, QString>& m_imageErrors;
    QSet<QString> m_fieldNames;
    int m_todoIndex = 0;
};

// ---- layout -----------------------------------------------------------------------------

struct PaintTarget {
    QPainter* painter = nullptr;
    // Zero-based; layOutPdf advances it with each new page, and checkbox slices copy it into their
    // fields.
    int page = 0;
    std::vector<PdfCheckboxField>* fields = nullptr;
};

// These OpenType tables carry coloured glyphs, as bitmaps in CBDT and sbix and as coloured layers
// in COLR. fontTable returns empty bytes for a table the font lacks.
bool isColourFont(const QRawFont& font)
{
    return !font.fontTable("CBDT").isEmpty() || !font.fontTable("sbix").isEmpty() || !font.fontTable("COLR").isEmpty();
}

// The PDF writer embeds a colour font's glyphs without their pictures, so emoji would stay
// blank (their text is still there, for copying): each is drawn over its place as an image
// rendered from the font.
void drawColourGlyphs(QPainter& painter, const QTextLine& line, QPointF origin)
{
    // Glyphs are rendered at four times their size and drawn back at the original one, so they
    // stay sharp when the page is enlarged: a glyph 12 units wide becomes an image 48 pixels wide.
    static constexpr double kScale = 4;
    for (const QGlyphRun& run : line.glyphRuns()) {
        QRawFont font = run.rawFont();
        if (!isColourFont(font))
            continue;
        const double size = font.pixelSize();
        QRawFont large = font;
        large.setPixelSize(size * kScale);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            // A glyph with no advance would give an image of zero width; half the font size is the
            // least it gets, so 6 at size 12.
            const double width = std::max(advances.value(g).x(), size * 0.5);
            const double height = font.ascent() + font.descent();
            QImage image(QSize(int(std::ceil(width * kScale)), int(std::ceil(height * kScale))), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter glyphPainter(&image);
                QGlyphRun one;
                one.setRawFont(large);
                one.setGlyphIndexes({glyphs[g]});
                // The baseline lies one ascent below the top of the image. drawImage below places
                // the image one ascent above the line's baseline, so the two baselines meet.
                one.setPositions({QPointF(0, large.ascent())});
                glyphPainter.drawGlyphRun(QPointF(0, 0), one);
            }
            const QPointF baseline = origin + positions[g];
            painter.drawImage(QRectF(baseline.x(), baseline.y() - font.ascent(), width, height), image);
        }
    }
}

// The unit of the page flow: a page break may fall before any slice.
struct Slice {
    // In points; the flow moves down by this much whether or not anything is painted.
    double height = 0;
    bool spacer = false; // dropped at the top of a page
    // Receives the slice's top left corner. It may be empty, as for spacers, and is called once
    // the page is known. The closures own or share what they draw, so slices can outlive the items
    // they came from.
    std::function<void(PaintTarget&, QPointF)> paint;
};

// Measures items against the output device and appends slices for them. Nothing is painted here:
// the position and page of a slice are settled later by layOutPdf, or by the table row that
// contains it.
class PdfLayout {
public:
    PdfLayout(QPaintDevice* device, QStringList families) : m_device(device), m_families(std::move(families)) {}

    // Appends to out without touching the slices already there, and calls itself for the children
    // of a wrap; addTable calls it for the contents of cells.
    void flow(const PdfItem& item, double width, std::vector<Slice>& out) const
    {
        switch (item.kind) {
        case PdfItem::Kind::richText:
        case PdfItem::Kind::heading:
            addTextLines(item, width, 0, out);
            break;
        case PdfItem::Kind::bullet: {
            // 9 mm in all: 5 mm before the dot, 2 mm for the dot and 2 mm between it and the text.
            const double indent = PdfPageFormat::k5mm + PdfPageFormat::k2mm + PdfPageFormat::k2mm;
            const std::size_t first = out.size();
            addTextLines(item, width - indent, indent, out);
            // An empty item adds no line, and then there is no slice to hang the dot on.
            if (out.size() > first) {
                // The dot is painted by the first line's own slice, so a page break cannot part
                // the two. The former function is copied out first, since the new one replaces it
                // and calls it.
                auto paintLine = out[first].paint;
                out[first].paint = [paintLine](PaintTarget& target, QPointF at) {
                    target.painter->save();
                    target.painter->setPen(Qt::NoPen);
                    target.painter->setBrush(Qt::black);
                    const double d = PdfPageFormat::k2mm;
                    target.painter->drawEllipse(QRectF(at.x() + PdfPageFormat::k5mm, at.y() + PdfPageFormat::k1_5mm, d, d));
                    target.painter->restore();
                    paintLine(target, at);
                };
            }
            break;
        }
        case PdfItem::Kind::checkbox:
            addCheckbox(item, width, out);
            break;
        case PdfItem::Kind::table:
            addTable(item, width, out);
            break;
        case PdfItem::Kind::image:
            addImage(item, width, out);
            break;
        case PdfItem::Kind::codeBlock:
            addCodeBlock(item, width, out);
            break;
        case PdfItem::Kind::wrap: {
            // Text takes the whole width; pictures after it stand side by side as far as the
            // width allows.
            std::vector<std::shared_ptr<QImage>> pictures;
            auto placePictures = [&] {
                if (!pictures.empty())
                    addPictureRuns(pictures, width, out);
                pictures.clear();
            };
            for (const PdfItem& child : item.children) {
                // Decoded here to learn whether it really is a picture. One that does not decode
                // goes through flow like any other child, where addImage writes its placeholder
                // text.
                auto picture = child.kind == PdfItem::Kind::image ? std::make_shared<QImage>(QImage::fromData(child.imageBytes))
                                                                  : nullptr;
                if (picture && !picture->isNull()) {
                    pictures.push_back(std::move(picture));
                    continue;
                }
                // Pictures gathered so far must be placed before the next child to keep the order.
                placePictures();
                flow(child, width, out);
            }
            placePictures();
            break;
        }
        }
        if (item.marginBottom > 0 && item.kind != PdfItem::Kind::wrap)
            out.push_back({item.marginBottom, true, {}});
    }

    // The height all of the item's slices take (for the insides of a table cell).
    double measure(const std::vector<Slice>& slices) const
    {
        double h = 0;
        for (const Slice& s : slices)
            h += s.height;
        return h;
    }

private:
    // Style values that are not set fall back to the base size and the plain face. The family list
    // is in order of preference, and Qt moves along it for characters a family lacks.
    QFont fontFor(const PdfTextStyle& style) const
    {
        QFont font;
        font.setFamilies(m_families);
        font.setPointSizeF(style.fontSize.value_or(PdfPageFormat::kBaseFontSize));
        font.setBold(style.bold.value_or(false));
        font.setItalic(style.italic.value_or(false));
        font.setUnderline(style.underline);
        font.setStrikeOut(style.lineThrough);
        return font;
    }

    // Joins the spans into one string with a format range for each, so lines wrap across style
    // changes. Spans "ab" and "cd\n" give ranges of start 0, length 2 and start 2, length 3. The
    // layout is shared because the paint closures of its lines keep it alive.
    std::shared_ptr<QTextLayout> layoutText(const PdfItem& item, double width) const
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const PdfSpan& span : item.spans) {
            const PdfTextStyle style = item.style.mergedWith(span.style);
            QTextLayout::FormatRange range;
            range.start = int(text.size());
            QString piece = span.text;
            // QTextLayout breaks lines at this character, not at a newline. It replaces one
            // character by one, so lengths stay the same.
            piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
            range.length = int(piece.size());
            range.format.setFont(fontFor(style));
            range.format.setForeground(style.color.value_or(Qt::black));
            if (style.background)
                range.format.setBackground(*style.background);
            text += piece;
            formats.push_back(range);
        }
        auto layout = std::make_shared<QTextLayout>(text, fontFor(item.style), m_device);
        QTextOption option;
        // Breaks between words where it can, and inside a long word or address where it must, so
        // text stays within the width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(item.alignment.value_or(Qt::AlignLeft));
        layout->setTextOption(option);
        layout->setFormats(formats);
        // Lines can be created only between beginLayout and endLayout, and a line's height is
        // known after its width is set, hence the order in the loop.
        layout->beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        return layout;
    }

    // One slice per line, so a page break can fall between any two lines of a paragraph.
    void addTextLines(const PdfItem& item, double width, double indent, std::vector<Slice>& out) const
    {
        bool empty = true;
        for (const PdfSpan& span : item.spans)
            empty = empty && span.text.isEmpty();
        if (empty)
            return;
        auto layout = layoutText(item, width);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = line.y();
            out.push_back({line.height(), false, [layout, i, top, indent](PaintTarget& target, QPointF at) {
                               // line.draw adds the line's own offset within the layout, so it is
                               // taken off here. A line at 30 in its layout whose slice is placed
                               // at 200 gets the origin 170 and is drawn at 200.
                               const QPointF origin(at.x() + indent, at.y() - top);
                               const QTextLine line = layout->lineAt(i);
                               line.draw(target.painter, origin);
                               drawColourGlyphs(*target.painter, line, origin);
                           }});
        }
    }

    // Box and label form a single slice, so a page break does not separate them. The lower of the
    // two is centred on the other: beside a label 30 high, the box of 12 starts 9 below the top.
    void addCheckbox(const PdfItem& item, double width, std::vector<Slice>& out) const
    {
        const double box = 12;
        const double gap = 6;
        PdfItem label = item;
        label.kind = PdfItem::Kind::richText;
        auto layout = layoutText(label, width - box - gap);
        const double textHeight = layout->boundingRect().height();
        const double height = std::max(box, textHeight);
        const QString name = item.fieldName;
        const bool checked = item.checked;
        out.push_back({height, false, [=](PaintTarget& target, QPointF at) {
                           // The box itself is the field's appearance, drawn by the form layer.
                           const QRectF rect(at.x(), at.y() + (height - box) / 2, box, box);
                           // The field is recorded while painting because page and position are
                           // not known before. The same holds for a checkbox inside a table cell,
                           // which is handed the same target.
                           target.fields->push_back({target.page, rect, name, checked});
                           layout->draw(target.painter, QPointF(at.x() + box + gap, at.y() + (height - textHeight) / 2));
                       }});
    }

    // All columns are equally wide, their number being that of the longest row. At a width of 480
    // with three columns, each is 160 and its content 152. A row is one slice, so a page break
    // falls between rows.
    void addTable(const PdfItem& item, double width, std::vector<Slice>& out) const
    {
        std::size_t columns = 0;
        for (const auto& row : item.rows)
            columns = std::max(columns, row.size());
        // Without cells there is nothing to draw, and the column width would divide by zero.
        if (columns == 0)
            return;
        const double padding = 4;
        const double columnWidth = width / double(columns);
        for (const auto& row : item.rows) {
            // Shared because std::function needs a closure that can be copied, and this keeps such
            // copies cheap.
            auto cells = std::make_shared<std::vector<std::vector<Slice>>>();
            double height = 0;
            for (const auto& pieces : row) {
                std::vector<Slice> slices;
                for (const PdfItem& piece : pieces)
                    flow(piece, columnWidth - 2 * padding, slices);
                // The margin of the last piece would add to the cell's lower padding; margins
                // between pieces stay.
                while (!slices.empty() && slices.back().spacer)
                    slices.pop_back();
                height = std::max(height, measure(slices));
                cells->push_back(std::move(slices));
            }
            height += 2 * padding;
            out.push_back({height, false, [=](PaintTarget& target, QPointF at) {
                               QPainter& p = *target.painter;
                               // Runs over all columns of the table, not the cells of this row, so
                               // a shorter row still gets its empty bordered cells.
                               for (std::size_t c = 0; c < columns; ++c) {
                                   const QPointF cellAt(at.x() + double(c) * columnWidth, at.y());
                                   if (c < cells->size()) {
                                       double y = cellAt.y() + padding;
                                       for (const Slice& slice : (*cells)[c]) {
                                           // Spacers have no paint function but still move the
                                           // next slice down.
                                           if (slice.paint)
                                               slice.paint(target, QPointF(cellAt.x() + padding, y));
                                           y += slice.height;
                                       }
                                   }
                                   p.save();
                                   p.setPen(QPen(Qt::black, 1));
                                   p.setBrush(Qt::NoBrush);
                                   p.drawRect(QRectF(cellAt, QSizeF(columnWidth, height)));
                                   p.restore();
                               }
                           }});
        }
    }

    void addImage(const PdfItem& item, double width, std::vector<Slice>& out) const
    {
        auto picture = std::make_shared<QImage>(QImage::fromData(item.imageBytes));
        if (picture->isNull()) {
            addTextLines(PdfItem::text(QStringLiteral("Invalid image data")), width, 0, out);
            return;
        }
        addPictureRuns({picture}, width, out);
    }

    // Fitted with "contain" into the text width and the page height.
    static QSizeF shownSize(const QImage& image, double width)
    {
        // The same height as the area layOutPdf fills between its margins, so a picture fits on
        // one page. Smaller pictures are not enlarged: one pixel counts as one point. At a width
        // of 500, a 1000 by 400 picture shrinks to 500 by 200, and one of 100 by 50 stays as it
        // is.
        const double maxHeight = PdfPageFormat::kHeight - 2 * PdfPageFormat::kMargin;
        if (image.width() <= width && image.height() <= maxHeight)
            return QSizeF(image.size());
        return QSizeF(image.size()).scaled(QSizeF(width, maxHeight), Qt::KeepAspectRatio);
    }

    // Fills runs greedily from left to right. At a width of 500, pictures 300, 150 and 100 wide
    // give a run of the first two (450) and a second run with the third, as 550 would be too wide.
    void addPictureRuns(const std::vector<std::shared_ptr<QImage>>& pictures, double width, std::vector<Slice>& out) const
    {
        std::size_t first = 0;
        while (first < pictures.size()) {
            std::size_t end = first;
            double used = 0;
            double height = 0;
            while (end < pictures.size()) {
                const QSizeF size = shownSize(*pictures[end], width);
                // The first picture of a run is accepted without this test, so each run holds at
                // least one and the outer loop moves forward.
                if (end > first && used + size.width() > width)
                    break;
                used += size.width();
                height = std::max(height, size.height());
                ++end;
            }
            std::vector<std::shared_ptr<QImage>> run(pictures.begin() + qsizetype(first), pictures.begin() + qsizetype(end));
            // A picture alone in its run is centred, as a picture of its own paragraph is.
            const double start = run.size() == 1 ? (width - used) / 2 : 0;
            out.push_back({height, false, [run, start, width](PaintTarget& target, QPointF at) {
                               double x = at.x() + start;
                               for (const auto& picture : run) {
                                   // Computed with the same width as in the measuring loop, so the
                                   // sizes match the height reserved for the run.
                                   const QSizeF size = shownSize(*picture, width);
                                   target.painter->drawImage(QRectF(QPointF(x, at.y()), size), *picture);
                                   x += size.width();
                               }
                           }});
            out.push_back({PdfPageFormat::k2mm, true, {}});
            first = end;
        }
    }

    // Each line paints its own strip of the background, so a long block can continue on the next
    // page. The first strip includes the upper padding and the last the lower: three lines of 14
    // give strips of 22, 14 and 22, a single line one of 30.
    void addCodeBlock(const PdfItem& item, double width, std::vector<Slice>& out) const
    {
        const double padding = 8;
        PdfItem text = item;
        text.kind = PdfItem::Kind::richText;
        text.marginBottom = 0;
        std::vector<Slice> lines;
        addTextLines(text, width - 2 * padding, 0, lines);
        // An empty block still shows as a grey strip of one line; its paint function is empty,
        // which is why the closure below tests it.
        if (lines.empty())
            lines.push_back({PdfPageFormat::kBaseFontSize, false, {}});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double top = i == 0 ? padding : 0;
            const double bottom = i + 1 == lines.size() ? padding : 0;
            auto paintLine = lines[i].paint;
            const double lineHeight = lines[i].height;
            out.push_back({top + lineHeight + bottom, false, [=](PaintTarget& target, QPointF at) {
                               target.painter->fillRect(QRectF(at.x(), at.y(), width, top + lineHeight + bottom),
                                                        QColor(238, 238, 238));
                               if (paintLine)
                                   paintLine(target, QPointF(at.x() + padding, at.y() + top));
                           }});
        }
    }

    // Not owned; it is the PDF writer in layOutPdf, and must live until the slices are painted.
    QPaintDevice* m_device;
    QStringList m_families;
};

// The result of the layout worker. A failure travels as text in error, which markdownToPdfDocument
// throws again after the wait.
struct PdfBuild {
    QByteArray bytes;
    std::vector<PdfCheckboxField> fields;
    QString error;
};

// An empty body still gives one (empty) page.
PdfBuild layOutPdf(const HtmlNode& body, const QHash<QString, QByteArray>& images,
                   const QHash<QString, QString>& imageErrors, const QStringList& families)
{
    PdfBuild build;
    try {
        QBuffer buffer(&build.bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner block ends painter and writer before the bytes are handed on, with the
            // painter, declared later, destroyed first.
            QPdfWriter writer(&buffer);
            // At 72 dots per inch a device unit equals a point, so font sizes, page dimensions and
            // slice heights share one unit.
            writer.setResolution(72);
            writer.setCreator(QStringLiteral("岚拓拓"));
            // The page has no margins of its own because the flow below adds kMargin itself.
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
            QPainter painter;
            if (!painter.begin(&writer))
                throw ExportError(QStringLiteral("the PDF writer could not start"));
            PdfLayout layout(&writer, families);
            std::vector<Slice> slices;
            const double width = PdfPageFormat::kWidth - 2 * PdfPageFormat::kMargin;
            PdfItemBuilder builder(images, imageErrors);
            // All items are flowed before painting starts; slices keep no reference to the items,
            // which are gone after this loop.
            for (const PdfItem& item : builder.renderNodes(body.children))
                layout.flow(item, width, slices);
            PaintTarget target {&painter, 0, &build.fields};
            const double top = PdfPageFormat::kMargin;
            const double bottom = PdfPageFormat::kHeight - PdfPageFormat::kMargin;
            double y = top;
            for (const Slice& slice : slices) {
                // A slice that does not fit starts a new page unless it is already at the top,
                // where a new page would not help. With a top of 50 and a bottom of 750, say, a
                // slice of 20 at 740 would end at 760 and so moves to 50 on the next page.
                if (y + slice.height > bottom && y > top) {
                    writer.newPage();
                    ++target.page;
                    y = top;
                }
                // The exact comparison works because y is assigned from top, not computed.
                // Skipping leaves y unchanged, so further spacers in a row are dropped too.
                if (slice.spacer && y == top)
                    continue;
                if (slice.paint) {
                    painter.save();
                    // A slice taller than a page (a huge table row) is cut at the page's foot.
                    painter.setClipRect(QRectF(0, top, PdfPageFormat::kWidth, bottom - top));
                    slice.paint(target, QPointF(PdfPageFormat::kMargin, y));
                    painter.restore();
                }
                y += slice.height;
            }
            // The document is complete only after end, so this must come before finishPdfPages
            // reads the bytes.
            painter.end();
        }
        build.bytes = finishPdfPages(build.bytes, build.fields);
    } catch (const std::exception& e) {
        build.error = QString::fromUtf8(e.what());
    }
    return build;
}

// Gives fetchPdfPicture the one-argument form the converter's fetcher is called with, leaving the
// limits at their defaults.
QCoro::Task<QByteArray> fetchOverNetwork(QUrl url)
{
    return fetchPdfPicture(std::move(url));
}

// A local picture named by the document; a device or a huge file would be read whole on the
// export's way.
QByteArray readLocalPicture(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // False for a missing path as well as for directories and devices, so all of these give the
    // same message.
    if (!info.isFile())
        throw ExportError(QStringLiteral("PathNotFoundException: Cannot open file, path = '%1'").arg(path));
    if (info.size() > maxBytes)
        throw ExportError(QStringLiteral("the picture %1 is larger than %2 MiB").arg(info.fileName()).arg(maxBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(QStringLiteral("PathNotFoundException: Cannot open file, path = '%1'").arg(path));
    // The read is bounded as well, in case the file has grown since its size was checked.
    return file.read(maxBytes + 1);
}

// Lists each source once, in document order, so a picture used several times is loaded once.
// Images without a source are left out, as renderImage shows nothing for them.
void collectImageSources(const HtmlNode& node, QStringList& sources)
{
    if (node.isText())
        return;
    if (node.tag == u"img") {
        const QString src = node.attribute(u"src");
        if (!src.isEmpty() && !sources.contains(src))
            sources.push_back(src);
    }
    for (const HtmlNode& child : node.children)
        collectImageSources(child, sources);
}

// The fonts registered so far, by path: each is read and registered once per run.
struct RegisteredTtfFonts {
    // Guards the map; the functions below hold it for the lookup and for the registration.
    QMutex mutex;
    QHash<QString, QStringList> families;
};

RegisteredTtfFonts& registeredTtfFonts()
{
    static RegisteredTtfFonts fonts;
    return fonts;
}

// Answers from the table and does not touch the file.
std::optional<PdfFont> loadedTtfFont(const QString& path)
{
    RegisteredTtfFonts& fonts = registeredTtfFonts();
    QMutexLocker lock(&fonts.mutex);
    if (const auto found = fonts.families.constFind(path); found != fonts.families.constEnd())
        return PdfFont {path, *found};
    return std::nullopt;
}

// No value means the file could not be opened. An empty file gives empty bytes, which
// registerTtfFont then rejects as not being a font.
std::optional<QByteArray> readTtfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

PdfFont registerTtfFont(const QString& path, const QByteArray& bytes)
{
    RegisteredTtfFonts& fonts = registeredTtfFonts();
    QMutexLocker lock(&fonts.mutex);
    // Two loads of one path may have read it at once; the first registers it.
    if (const auto found = fonts.families.constFind(path); found != fonts.families.constEnd())
        return {path, *found};
    // Registered while the lock is held, so two loads cannot both add the same font. A negative id
    // means Qt did not accept the data; nothing is stored then, and a later load tries again.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw ExportError(QStringLiteral("not a TrueType font: %1").arg(path));
    fonts.families.insert(path, families);
    return {path, families};
}

// The document's HTML tree and the pictures it names, in order.
struct PdfBody {
    // Shared, so copies of the result made by the future refer to the same tree.
    std::shared_ptr<const HtmlNode> body;
    QStringList sources;
};

// Tokens are repaired in the HTML text before it is parsed. The sources are collected from that
// same tree, so the keys of the picture maps match what renderImage later looks up.
PdfBody parsePdfBody(const QString& markdown)
{
    PdfBody parsed;
    parsed.body = std::make_shared<const HtmlNode>(editor::parseHtml(repairSecurityTokens(markdownToPdfHtml(markdown))));
    collectImageSources(*parsed.body, parsed.sources);
    return parsed;
}

} // namespace

// Turns the downloader's Result into the exception that the converter expects of a fetcher,
// carrying the same message.
QCoro::Task<QByteArray> fetchPdfPicture(QUrl url, PdfPictureLimits limits)
{
    auto fetching = workspace::ImageCacheDownloader::fetch(std::move(url), {}, {.deadline = limits.timeout, .maxBytes = limits.maxBytes});
    Result<QByteArray> fetched = co_await std::move(fetching);
    if (!fetched.ok())
        throw ExportError(fetched.error().message);
    co_return std::move(fetched).value();
}

// Reads the file on the calling thread when the font is not registered yet. Throws ExportError for
// a file that cannot be read or is not a font.
PdfFont loadTtfFont(const QString& path)
{
    if (std::optional<PdfFont> font = loadedTtfFont(path))
        return *std::move(font);
    const std::optional<QByteArray> bytes = readTtfFile(path);
    if (!bytes)
        throw ExportError(QStringLiteral("font file cannot be read: %1").arg(path));
    return registerTtfFont(path, *bytes);
}

// As loadTtfFont, but the file is read on a worker and the coroutine registers the font
// afterwards. Another load of the same path may finish during the wait, which registerTtfFont
// checks for. The path is taken by value because it is used after that wait.
QCoro::Task<PdfFont> loadTtfFontInBackground(QString path)
{
    if (std::optional<PdfFont> font = loadedTtfFont(path))
        co_return *std::move(font);
    const auto read = [path] { return readTtfFile(path); };
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(read);
    const std::optional<QByteArray> bytes = co_await reading;
    if (!bytes)
        throw ExportError(QStringLiteral("font file cannot be read: %1").arg(path));
    co_return registerTtfFont(path, *bytes);
}

QString markdownToPdfHtml(const QString& markdown)
{
    return markdownToHtml(markdown, true);
}

QString markdownToHtml(const QString& markdown, bool passRawHtml)
{
    static std::once_flag once;
    // The registration is global to cmark, and conversions may run on several workers at once, so
    // it happens exactly once.
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
    // Without CMARK_OPT_UNSAFE cmark replaces raw HTML with a comment, and the tags and styles
    // written into the Markdown would be lost. The same options go to the parser and the renderer.
    const int options = (passRawHtml ? CMARK_OPT_UNSAFE : 0) | CMARK_OPT_VALIDATE_UTF8;
    const QByteArray utf8 = (markdown + QLatin1Char('\n')).toUtf8();
    cmark_parser* parser = cmark_parser_new(options);
    for (const char* name : {"table", "strikethrough"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* root = cmark_parser_finish(parser);
    QString html;
    if (root) {
        // The extension list belongs to the parser, so rendering has to happen before the parser
        // is freed.
        if (char* rendered = cmark_render_html(root, options, cmark_parser_get_syntax_extensions(parser))) {
            html = QString::fromUtf8(rendered);
            // The string comes from cmark's allocator and must go back to it. If the tree or the
            // string is null, the answer stays empty.
            cmark_get_default_mem_allocator()->free(rendered);
        }
        cmark_node_free(root);
    }
    cmark_parser_free(parser);
    return html;
}

// A plus sign in a query can be read as a space, which would spoil the token, so it is
// percent-encoded. The match runs to the closing quote of the attribute: security-token=a+b/c
// becomes security-token=a%2Bb/c, and a plus in a parameter after the token is encoded too. Text
// without a token comes back unchanged.
QString repairSecurityTokens(const QString& html)
{
    static const QRegularExpression pattern(QStringLiteral("security-token=([^\"]*)"));
    QString out;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(html).mid(last, match.capturedStart() - last);
        out += QStringLiteral("security-token=") + match.captured(1).replace(QLatin1Char('+'), QStringLiteral("%2B"));
        // Marks the end of the text already copied; the next round, or the line after the loop,
        // continues from here.
        last = match.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

HtmlToPdfConverter::HtmlToPdfConverter(PdfFont baseFont, std::vector<PdfFont> fallbackFonts)
    : m_baseFont(std::move(baseFont)), m_fallbackFonts(std::move(fallbackFonts)), m_fetch(fetchOverNetwork)
{
}

// The order sets the preference: the base font first, then the fallbacks as given, without
// repeating a family.
QStringList HtmlToPdfConverter::fontFamilies() const
{
    QStringList families = m_baseFont.families;
    for (const PdfFont& font : m_fallbackFonts) {
        for (const QString& family : font.families) {
            if (!families.contains(family))
                families.push_back(family);
        }
    }
    // Characters none of the export's fonts has (Chinese, when the base font lacks it) still
    // find a glyph among the system's.
    families.push_back(QStringLiteral("Noto Sans CJK SC"));
    return families;
}

// Parses on a worker, loads the pictures one after another, then lays out on a worker. A picture
// that fails does not end the export: its error is printed in its place and reported through
// leftOut. A failure of the layout is thrown as ExportError.
QCoro::Task<QByteArray> HtmlToPdfConverter::markdownToPdfDocument(QString markdown) const
{
    // What the rest needs of the converter, taken before the first wait: it may go meanwhile.
    const PdfImageFetcher fetchPicture = m_fetch;
    const QStringList families = fontFamilies();
    const PdfPictureReport report = m_report;

    // The HTML of a long article and its tree take tens of milliseconds to make.
    const auto parse = [markdown] { return parsePdfBody(markdown); };
    QFuture<PdfBody> parsing = QtConcurrent::run(parse);
    PdfBody parsed = co_await parsing;
    // The future keeps a share of the tree: dropped, so that the layout's worker frees it.
    parsing = QFuture<PdfBody>();
    // Refers to the list inside parsed, which stays in the coroutine's frame; only the tree is
    // moved out later, so the references remain valid across the waits.
    const QStringList& sources = parsed.sources;
    QHash<QString, QByteArray> images;
    QHash<QString, QString> imageErrors;
    const int total = int(sources.size());
    for (int done = 0; done < total; ++done) {
        const QString& src = sources[done];
        // Counts the pictures already done: for three it reports 0, 1 and 2 of 3 before each, and
        // 3 of 3 after the loop.
        if (report.progress)
            report.progress(done, total);
        QString error;
        try {
            // Any other source, a plain http address included, is taken for a path on this
            // machine.
            if (src.startsWith(QLatin1String("https"))) {
                auto fetch = fetchPicture(QUrl(src, QUrl::TolerantMode));
                images.insert(src, co_await std::move(fetch));
            } else {
                // Read on a worker, up to the bound: a large picture or a slow disk would
                // otherwise hold the window.
                const auto read = [src]() -> std::pair<QByteArray, QString> {
                    // The failure is caught on the worker and returned as text, then thrown again
                    // after the wait, so both branches end in the same handler.
                    try {
                        return {readLocalPicture(src, PdfPictureLimits {}.maxBytes), QString()};
                    } catch (const std::exception& e) {
                        return {QByteArray(), QString::fromUtf8(e.what())};
                    }
                };
                QFuture<std::pair<QByteArray, QString>> reading = QtConcurrent::run(read);
                const std::pair<QByteArray, QString> local = co_await reading;
                if (!local.second.isEmpty())
                    throw ExportError(local.second);
                images.insert(src, local.first);
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            // The log gets a redacted address and error, since a signed address carries
            // credentials in its query.
            logWarn(QStringLiteral("[Export] picture not converted: %1 %2").arg(redactUrl(src), redactSecrets(error)));
            // Keyed by source, so renderImage puts this text wherever the picture appears.
            imageErrors.insert(src, error);
            if (report.leftOut)
                report.leftOut(src);
        }
    }
    if (report.progress && total > 0)
        report.progress(total, total);

    // Moved in rather than copied: a deep copy of the tree, or its freeing here, would cost the
    // UI thread what the worker is there to take off it.
    auto lay = [body = std::move(parsed.body), images = std::move(images), imageErrors = std::move(imageErrors), families] {
        return layOutPdf(*body, images, imageErrors, families);
    };
    QFuture<PdfBuild> laying = QtConcurrent::run(std::move(lay));
    const PdfBuild build = co_await laying;
    if (!build.error.isEmpty())
        throw ExportError(build.error);
    co_return build.bytes;
}

} // namespace ltt::convert
