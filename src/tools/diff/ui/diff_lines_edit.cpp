#include "tools/diff/ui/diff_lines_edit.h"

#include "kit/theme.h"
#include "tools/diff/ui/diff_compare_metrics.h"
#include "tools/diff/ui/diff_rows.h"
#include "tools/diff/ui/diff_scroll_bar.h"
#include "tools/diff/ui/line_number_glyphs.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QGlyphRun>
#include <QHash>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QRawFont>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace ltt::diff {

namespace {

using M = DiffCompareMetrics;

// A block's user state: the type of its line's first segment, or this for a band (the state of
// the lone block of an empty document too).
constexpr int kBandState = -1;

QFont diffCodeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(M::kCodeFontSize);
    return font;
}

// The family `font` falls back to for Chinese characters; empty where the font has them.
QString hanFallbackFamily(const QFont& font)
{
    static QHash<QString, QString> known;
    const QString key = font.key();
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    QTextLayout probe(QStringLiteral("中"), font);
    probe.beginLayout();
    probe.createLine();
    probe.endLayout();
    const QList<QGlyphRun> runs = probe.glyphRuns();
    QString family = runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
    if (family == QFontInfo(font).family())
        family.clear();
    known.insert(key, family);
    return family;
}

// The Chinese characters that the fallback family has: one it lacks is left to the usual search,
// which may find it elsewhere or show it as missing.
class HanCoverage {
public:
    HanCoverage(const QFont& font, const QString& family) : m_metrics(familyOnly(font, family)) {}

    bool covers(char32_t point)
    {
        if (point >= kPoints)
            return false;
        if (!m_known[point]) {
            m_known[point] = true;
            m_covered[point] = m_metrics.inFontUcs4(point);
        }
        return m_covered[point];
    }

private:
    static QFont familyOnly(QFont font, const QString& family)
    {
        font.setFamilies({family});
        font.setStyleStrategy(QFont::NoFontMerging);
        return font;
    }

    // Beyond the planes that hold Chinese characters.
    static constexpr char32_t kPoints = 0x40000;
    QFontMetrics m_metrics;
    std::vector<bool> m_known = std::vector<bool>(kPoints);
    std::vector<bool> m_covered = std::vector<bool>(kPoints);
};

// The formats of a run's Chinese characters. Both name the family the code font falls back to
// for them first: a character the code font lacks is looked for in every fallback family in turn,
// and for Chinese text that search cost more than shaping it. Ideographs alone need no shaping,
// which cost as much as drawing them, and take `plain`; a variation selector or a combining mark
// among them does, and takes `shaped`.
struct HanFormats {
    QTextCharFormat plain;
    QTextCharFormat shaped;
};

// Inserts `text` with `format`, its Chinese characters with one of `han`.
void insertRun(QTextCursor& cursor, const QString& text, const QTextCharFormat& format, const HanFormats* han,
               HanCoverage* coverage)
{
    if (!han || !coverage) {
        cursor.insertText(text, format);
        return;
    }
    qsizetype start = 0;
    bool inHan = false;
    bool marked = false;
    const auto flush = [&](qsizetype end) {
        cursor.insertText(text.sliced(start, end - start), !inHan ? format : marked ? han->shaped : han->plain);
        start = end;
        marked = false;
    };
    for (qsizetype at = 0; at < text.size();) {
        char32_t point = text.at(at).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(point) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
            units = 2;
        }
        const QChar::Script script = QChar::script(point);
        // A variation selector or a combining mark stays with the character before it.
        const bool inherited = inHan && script == QChar::Script_Inherited;
        const bool nowHan = (script == QChar::Script_Han && coverage->covers(point)) || inherited;
        if (nowHan != inHan && at > start)
            flush(at);
        inHan = nowHan;
        marked = marked || inherited;
        at += units;
    }
    if (start < text.size())
        flush(text.size());
}

// Runs on a worker thread: a document of 10 000 lines takes tens of milliseconds to fill. It
// is handed to `target`'s thread before it is returned, and has no parent until it is shown.
QTextDocument* makeDiffDocument(const DiffLines& lines, bool dark, const QFont& font, const QString& hanFamily, QThread* target)
{
    const int rows = lastLineNumber(lines);
    auto* document = new QTextDocument();
    // The plain layout before the first block: the rich one would lay out every line at once.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    document->setDocumentMargin(M::kTextMargin);

    std::array<QTextCharFormat, 3> runFormats;
    std::array<QTextBlockFormat, 3> rowFormats;
    for (const DiffBlockType type : {DiffBlockType::added, DiffBlockType::removed, DiffBlockType::unchanged}) {
        const DiffTypeColors colours = diffTypeColors(type, dark);
        QTextCharFormat& run = runFormats[std::size_t(type)];
        run.setForeground(colours.text);
        QTextBlockFormat& row = rowFormats[std::size_t(type)];
        if (colours.background.alpha() > 0) {
            run.setBackground(colours.background);
            row.setBackground(withAlpha(colours.background, M::kRowTintOpacity));
        }
    }
    std::array<HanFormats, 3> hanFormats;
    for (std::size_t type = 0; type < hanFormats.size(); ++type) {
        HanFormats& han = hanFormats[type];
        han.shaped = runFormats[type];
        han.shaped.setFontFamilies(QStringList(font.families()) << hanFamily);
        han.plain = han.shaped;
        han.plain.setFontStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    }
    std::optional<HanCoverage> coverage;
    if (!hanFamily.isEmpty())
        coverage.emplace(font, hanFamily);

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (int number = 1; number <= rows; ++number) {
        const DiffRow row = diffRow(lines.line(number));
        const QTextBlockFormat& blockFormat = row.isBand ? QTextBlockFormat() : rowFormats[std::size_t(row.leadType)];
        if (number == 1)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat, QTextCharFormat());
        for (const DiffRun& run : row.runs)
            insertRun(cursor, run.text, runFormats[std::size_t(run.type)], &hanFormats[std::size_t(run.type)],
                      coverage ? &*coverage : nullptr);
        cursor.block().setUserState(row.isBand ? kBandState : int(row.leadType));
    }
    cursor.endEditBlock();

    if (rows == 0)
        document->firstBlock().setUserState(kBandState);
    document->moveToThread(target);
    return document;
}

} // namespace

class DiffLinesGutter : public QWidget {
public:
    explicit DiffLinesGutter(DiffLinesEdit* edit) : QWidget(edit), m_edit(edit) {}

protected:
    void paintEvent(QPaintEvent* event) override { m_edit->paintGutter(event); }

private:
    DiffLinesEdit* m_edit;
};

DiffLinesEdit::DiffLinesEdit(QWidget* parent) : QPlainTextEdit(parent), m_gutter(new DiffLinesGutter(this))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFrameShape(QFrame::NoFrame);
    setFont(diffCodeFont());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new DiffScrollBar);
    connect(this, &QPlainTextEdit::updateRequest, m_gutter, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    applyColours();
    updateGutterWidth();
}

DiffLinesEdit::~DiffLinesEdit()
{
    // A build still running delivers its document to nobody: it is waited for and dropped.
    for (QFuture<QTextDocument*>& build : m_builds) {
        build.waitForFinished();
        delete build.result();
    }
}

void DiffLinesEdit::setLines(const DiffLines& lines, bool dark)
{
    const quint64 generation = ++m_generation;
    QFuture<QTextDocument*> build = QtConcurrent::run(makeDiffDocument, lines, dark, font(), hanFallbackFamily(font()), thread());
    m_builds.push_back(build);
    auto* watcher = new QFutureWatcher<QTextDocument*>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, dark, rows = lastLineNumber(lines)] {
        watcher->deleteLater();
        QTextDocument* document = watcher->result();
        std::erase_if(m_builds, [&](const QFuture<QTextDocument*>& running) {
            return running.isFinished() && running.result() == document;
        });
        // Only the last request is shown: a theme that flips twice in a row builds twice.
        if (generation != m_generation) {
            delete document;
            return;
        }
        showDocument(document, dark, rows);
    });
    watcher->setFuture(build);
}

void DiffLinesEdit::showDocument(QTextDocument* document, bool dark, int rows)
{
    m_dark = dark;
    m_rowCount = rows;
    document->setParent(this);
    const int offset = verticalScrollBar()->value();
    // The first document belongs to the editor's text control, which deletes it when replaced;
    // later ones are ours.
    QTextDocument* previous = this->document();
    const bool ours = previous && previous->parent() == this;
    setDocument(document);
    if (ours)
        delete previous;
    verticalScrollBar()->setValue(offset);
    applyColours();
    updateGutterWidth();
    m_gutter->update();
    Q_EMIT linesShown();
}

bool DiffLinesEdit::isBand(int index) const
{
    if (index < 0 || index >= m_rowCount)
        return false;
    return document()->findBlockByNumber(index).userState() == kBandState;
}

double DiffLinesEdit::pixelsPerScrollStep() const
{
    return QFontMetricsF(font()).lineSpacing();
}

void DiffLinesEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(area.left(), area.top(), viewportMargins().left(), area.height());
}

void DiffLinesEdit::paintEvent(QPaintEvent* event)
{
    // Glyphs blended straight onto an opaque surface take the raster engine's gamma-corrected
    // path, a table look-up per pixel, which made painting a page of Chinese text cost more
    // than everything else on a scroll together. On a transparent layer they take the plain
    // blend, and the layer goes onto the tints as one image a block. Each block goes through
    // the same top rows of the layer, which stay in the processor's cache from the clearing to
    // the blend; a layer the size of the page went out to memory three times a paint.
    const QRect exposed = event->rect() & viewport()->rect();
    if (exposed.isEmpty())
        return;
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize layerSize = exposed.size() * ratio;
    if (m_textLayer.width() < layerSize.width() || m_textLayer.height() < layerSize.height())
        m_textLayer = QImage(layerSize.expandedTo(m_textLayer.size()), QImage::Format_ARGB32_Premultiplied);
    m_textLayer.setDevicePixelRatio(ratio);
    uchar* const layerBits = m_textLayer.bits();
    const qsizetype layerStride = m_textLayer.bytesPerLine();

    QPainter surface(viewport());
    surface.setClipRect(exposed);
    QPainter text(&m_textLayer);

    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    text.setPen(context.palette.text().color());
    const qreal width = std::max<qreal>(viewport()->width(), document()->documentLayout()->documentSize().width());
    const bool showsCursor = textInteractionFlags() & Qt::TextSelectableByKeyboard;
    QPointF offset = contentOffset();
    text.setBrushOrigin(offset);
    // Each line laid out for the first time tells the editor that the document changed size, and
    // the editor measures its last page and resets the bar each time: told once after the loop,
    // it does that once a paint instead of once a new line.
    QAbstractTextDocumentLayout* documentLayout = document()->documentLayout();
    QSignalBlocker quiet(documentLayout);
    bool laidOut = false;
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && offset.y() <= exposed.bottom(); block = block.next()) {
        if (!block.isVisible())
            continue;
        // A layout lets its glyphs go when it is laid out and shapes the text again to draw it;
        // kept from the layout to the draw, which lets them go after, a new line is shaped once.
        QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0) {
            layout->setCacheEnabled(true);
            laidOut = true;
        }
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        layout->setCacheEnabled(false);
        // The block's rows of the exposed area, in whole pixels, so that its glyphs fall on the
        // layer's pixels as they would on the surface's.
        const QRect band = QRect(QPoint(exposed.left(), qFloor(bounds.top())),
                                 QPoint(exposed.right(), qCeil(bounds.bottom()) - 1))
                           & exposed;
        if (bounds.bottom() >= exposed.top() && !band.isEmpty()) {
            if (const QBrush tint = block.blockFormat().background(); tint != Qt::NoBrush)
                surface.fillRect(QRectF(bounds.left(), bounds.top(), std::max(bounds.width(), width), bounds.height()), tint);
            const int start = block.position();
            const int length = block.length();
            QList<QTextLayout::FormatRange> selections;
            for (const QAbstractTextDocumentLayout::Selection& range : context.selections) {
                const int from = range.cursor.selectionStart() - start;
                const int to = range.cursor.selectionEnd() - start;
                if (from < length && to > 0 && to > from)
                    selections.append({from, to - from, range.format});
            }
            const QSize bandSize = band.size() * ratio;
            for (int y = 0; y < bandSize.height(); ++y)
                std::memset(layerBits + y * layerStride, 0, size_t(bandSize.width()) * sizeof(quint32));
            text.setTransform(QTransform::fromTranslate(-band.left(), -band.top()));
            text.setClipRect(band);
            layout->draw(&text, offset, selections, exposed);
            if (showsCursor && context.cursorPosition >= start && context.cursorPosition < start + length)
                layout->drawCursor(&text, offset, context.cursorPosition - start, cursorWidth());
            surface.drawImage(band.topLeft(), m_textLayer, QRect(QPoint(0, 0), bandSize));
        }
        offset.ry() += bounds.height();
    }
    quiet.unblock();
    if (laidOut)
        Q_EMIT documentLayout->documentSizeChanged(documentLayout->documentSize());
}

void DiffLinesEdit::updateGutterWidth()
{
    const int digits = QString::number(std::max(m_rowCount, 1)).size();
    const int width = M::kNumberPadding * 2 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + 1;
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    m_gutter->setGeometry(area.left(), area.top(), width, area.height());
}

void DiffLinesEdit::applyColours()
{
    const AppColors& colours = appColors();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colours.surface);
    palette.setColor(QPalette::Text, diffTypeColors(DiffBlockType::unchanged, m_dark).text);
    setPalette(palette);
}

void DiffLinesEdit::paintGutter(QPaintEvent* event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), appColors().surface);
    const int width = m_gutter->width();
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    if (!m_numberGlyphs || m_numberGlyphs->fontKey() != font().key())
        m_numberGlyphs = std::make_unique<LineNumberGlyphs>(font());
    LineNumberGlyphs& numbers = *m_numberGlyphs;

    // Blocks follow one another from the first visible one: asked for each block's place, the
    // editor walks there from the top block, which made a page of numbers cost the square of its
    // lines.
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    for (; block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF bounds = blockBoundingRect(block);
        const QRectF geometry(bounds.left(), top, bounds.width(), bounds.height());
        top += bounds.height();
        if (geometry.top() > event->rect().bottom())
            break;
        const int state = block.userState();
        if (geometry.bottom() >= event->rect().top() && state != kBandState) {
            const DiffTypeColors colours = diffTypeColors(DiffBlockType(state), m_dark);
            if (colours.background.alpha() > 0)
                painter.fillRect(QRectF(0, geometry.top(), width - 1, geometry.height()),
                                 withAlpha(colours.background, M::kRowTintOpacity));
            // On the baseline of the block's first line, which a fallback font for Chinese may
            // make taller than a line of the code font.
            qreal baseline = geometry.top() + metrics.ascent();
            if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
                const QTextLine first = layout->lineAt(0);
                baseline = geometry.top() + first.y() + first.ascent();
            }
            painter.setPen(colours.text);
            const qreal right = width - 1 - M::kNumberPadding;
            if (numbers.isValid()) {
                painter.drawGlyphRun(QPointF(right, baseline), numbers.rightAligned(block.blockNumber() + 1));
            } else {
                const QString number = QString::number(block.blockNumber() + 1);
                painter.drawText(QPointF(right - metrics.horizontalAdvance(number), baseline), number);
            }
        }
    }
    painter.fillRect(QRect(width - 1, event->rect().top(), 1, event->rect().height()), appColors().divider);
}

} // namespace ltt::diff

#include "moc_diff_lines_edit.cpp"
