/*
 * Breaks a text into lines, elides or cuts what does not fit, and paints the result. Size requests
 * go through natural() and heightForWidth() to layoutLines(), and painting goes through
 * visibleLines() to the same place and then to drawLine(). Fonts, the natural size, the broken
 * lines and the shaped lines are each kept until their inputs differ. changed() drops what depends
 * on the text or the options, while a new font is noticed by comparison. Colour takes no part in
 * the layout, so changing it only repaints.
 */
#include "kit/app_text.h"

#include "kit/kit_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ltt {

AppText::AppText(QString text, QWidget* parent) : AppText(std::move(text), Options {}, parent) {}

AppText::AppText(QString text, Options options, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_options(options)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Only a text that may wrap has a height that depends on its width.
    policy.setHeightForWidth(m_options.maxLines != 1);
    setSizePolicy(policy);
}

void AppText::changed()
{
    // No layout is asked for at width -1, so the next request breaks the lines anew. m_shaped can
    // stay, because drawLine() compares each line before it reuses one.
    m_laidOut.width = -1;
    m_natural.reset();
    updateGeometry();
    update();
}

void AppText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    changed();
}

void AppText::setColor(std::optional<QColor> color)
{
    m_options.color = color;
    update();
}

void AppText::setFontSize(double size)
{
    m_options.fontSize = size;
    changed();
}

void AppText::setFontWeight(int weight)
{
    m_options.fontWeight = weight;
    changed();
}

void AppText::setMaxLines(int lines)
{
    // Zero and negative counts become one line here. A limit of zero given in the constructor's
    // options stays as it is and means no limit when the lines are broken.
    m_options.maxLines = qMax(1, lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_options.maxLines != 1);
    setSizePolicy(policy);
    changed();
}

void AppText::setOverflow(TextOverflow overflow)
{
    m_options.overflow = overflow;
    // The kept lines were elided or cut for the old overflow and have to be made again.
    m_laidOut.width = -1;
    update();
}

void AppText::setAlignment(Qt::Alignment alignment)
{
    // Alignment is applied while painting; the line breaks do not depend on it.
    m_options.textAlign = alignment;
    update();
}

TextStyle AppText::effectiveStyle() const
{
    TextStyle style = ownStyle();
    // A colour set on the text itself wins; the inherited one is looked up only without it.
    if (m_options.color)
        return style;
    if (auto inherited = inheritedForeground(this))
        style.color = *inherited;
    return style;
}

TextStyle AppText::ownStyle() const
{
    TextStyle style = applicationTheme().bodyMedium;
    if (m_options.color)
        style.color = *m_options.color;
    if (m_options.fontSize) {
        style.fontSize = *m_options.fontSize;
        // Spacing follows a size set on the text: 20 pixels give 0.1 pixel between letters.
        // Without such a size the theme's own spacing stays.
        style.letterSpacing = style.fontSize * 0.005;
    }
    if (m_options.fontWeight)
        style.fontWeight = *m_options.fontWeight;
    return style;
}

const AppText::OwnFont& AppText::ownFont() const
{
    const TextStyle style = ownStyle();
    // The style is read from the theme on each call, so a theme with another size, weight or
    // spacing is noticed here; the font and its metrics are rebuilt only then.
    if (style.fontSize != m_ownFont.fontSize || style.fontWeight != m_ownFont.fontWeight
        || style.letterSpacing != m_ownFont.letterSpacing) {
        const QFont font = style.font();
        m_ownFont = {style.fontSize, style.fontWeight, style.letterSpacing, font, QFontMetricsF(font).height()};
    }
    return m_ownFont;
}

QStringList AppText::layoutLines(int width, int maxLines) const
{
    const QFont& font = ownFont().font;
    // One result is kept. A request with another width, limit or font replaces it, so painting in
    // a low box and asking for the height can take turns in breaking the lines.
    if (width == m_laidOut.width && maxLines == m_laidOut.maxLines && font == m_laidOut.font)
        return m_laidOut.lines;
    m_laidOut = {width, maxLines, font, breakLines(font, width, maxLines)};
    return m_laidOut.lines;
}

QStringList AppText::breakLines(const QFont& font, int width, int maxLines) const
{
    const QFontMetricsF metrics(font);
    // A text that fits the width whole is one line at any width: a wider or narrower layout of a
    // short title needs no shaping again. A pixel is left for the rounding of the line breaker.
    static const QString kBreaks = QStringLiteral("\n\u2028\u2029");
    // With an advance of 80, a width of 82 takes this way out, while 81 still goes to the line
    // breaker. A separator inside the text forces a new line even when everything would fit, so
    // such texts go on.
    if (maxLines != 1 && natural(font).advance + 1 < width
        && std::none_of(kBreaks.begin(), kBreaks.end(), [&](QChar c) { return m_text.contains(c); }))
        return {m_text.trimmed()};
    if (maxLines == 1) {
        QString line = m_text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Without the ellipsis the line is returned at full length, and the clip in paintEvent()
        // cuts it unless the overflow is visible.
        if (m_options.overflow == TextOverflow::ellipsis && metrics.horizontalAdvance(line) > width)
            line = metrics.elidedText(line, Qt::ElideRight, width);
        return {line};
    }
    QStringList lines;
    QTextLayout layout(m_text, font);
    QTextOption option;
    // Lines break between words; a single word wider than the line is broken inside.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of zero this is never true, and the loop runs until the text ends.
        const bool last = lines.size() + 1 == maxLines;
        if (last) {
            // The last line takes all the remaining text, not just its own share, so that the
            // ellipsis lands where the width ends. With two lines allowed and "one" on the first,
            // "two three" is elided as a whole to something like "two t…" instead of stopping
            // after "two".
            QString rest = m_text.mid(line.textStart()).trimmed();
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const bool cut = line.textStart() + line.textLength() < m_text.size();
            if (cut && m_options.overflow == TextOverflow::ellipsis)
                rest = metrics.elidedText(rest, Qt::ElideRight, width);
            else if (cut)
                rest = m_text.mid(line.textStart(), line.textLength());
            lines << rest.trimmed();
            break;
        }
        // Trimming drops the space or the newline at which the line was broken.
        lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // At least one line is returned, so an empty text still has the height of a line.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QStringList AppText::visibleLines() const
{
    // A box shorter than its lines (a layout that kept the one-line height of a wrapping text)
    // shows the lines that fit whole, the last one elided, instead of every line cut through.
    if (m_options.overflow == TextOverflow::visible || m_options.maxLines == 1)
        return layoutLines(width());
    // A box 50 pixels high with lines of 20 shows two lines, even if three are allowed. The lower
    // bounds keep one line in a box that is too low and prevent a division by zero.
    const int lineHeight = int(std::ceil(ownFont().lineHeight));
    const int fitting = qMax(1, height() / qMax(1, lineHeight));
    return layoutLines(width(), m_options.maxLines > 0 ? qMin(m_options.maxLines, fitting) : fitting);
}

const AppText::Natural& AppText::natural(const QFont& font) const
{
    // Only the font is compared; a new text or line limit reaches this cache through changed().
    if (m_natural && m_natural->font == font)
        return *m_natural;
    const QFontMetricsF metrics(font);
    const int lineHeight = int(std::ceil(metrics.height()));
    Natural natural {font, {}, 0};
    if (m_options.maxLines == 1) {
        QString line = m_text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        natural.advance = metrics.horizontalAdvance(line);
        natural.size = QSize(int(std::ceil(natural.advance)) + 1, lineHeight);
        m_natural = natural;
    } else {
        natural.advance = metrics.horizontalAdvance(m_text);
        // A wrapping text asks for 360 pixels at most: an advance of 1000 gives a width of 360 and
        // the height of the lines broken at it.
        const int width = qMin(360, int(std::ceil(natural.advance)) + 1);
        // Stored before the height is asked: breaking the lines reads the advance.
        m_natural = natural;
        // heightForWidth() can come back into natural() with the font from ownFont(). It must
        // equal the one stored here, or the two would call each other without end.
        m_natural->size = QSize(width, heightForWidth(width));
    }
    return *m_natural;
}

QSize AppText::sizeHint() const
{
    return natural(ownFont().font).size;
}

QSize AppText::minimumSizeHint() const
{
    // A single line that may overflow visibly is not shortened, so it cannot go below its full
    // width.
    if (m_options.overflow == TextOverflow::visible && m_options.maxLines == 1)
        return sizeHint();
    const OwnFont& own = ownFont();
    // Other texts may shrink to about two characters; a text shorter than that asks for no more
    // than its own width.
    const int twoChars = int(QFontMetricsF(own.font).averageCharWidth() * 2);
    return QSize(qMin(sizeHint().width(), twoChars), int(std::ceil(own.lineHeight)));
}

int AppText::heightForWidth(int width) const
{
    // Each line counts with its height rounded up, while painting steps by the exact one. Three
    // lines of 17.2 reserve 54 pixels and use 51.6, so the last is not cut.
    return int(std::ceil(ownFont().lineHeight)) * int(layoutLines(qMax(1, width)).size());
}

void AppText::paintEvent(QPaintEvent*)
{
    const TextStyle style = effectiveStyle();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(ownFont().font);
    p.setPen(style.color);
    const QFontMetricsF metrics(p.font());
    const QStringList lines = visibleLines();
    const double lineHeight = metrics.height();
    const double total = lineHeight * lines.size();
    double y = 0;
    // In a box lower than the text, y becomes negative and the lines stick out equally at the top
    // and bottom.
    if (m_options.textAlign & Qt::AlignVCenter)
        y = (height() - total) / 2.0;
    else if (m_options.textAlign & Qt::AlignBottom)
        y = height() - total;
    if (m_options.overflow != TextOverflow::visible)
        p.setClipRect(rect());
    // The vertical part is already in y, so drawLine() gets only the horizontal one.
    const Qt::Alignment horizontal = m_options.textAlign & Qt::AlignHorizontal_Mask;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        drawLine(p, QRectF(0, y, width(), lineHeight), horizontal, lines[i], std::size_t(i));
        y += lineHeight;
    }
    // Drops the shaped lines left over from a paint that had more lines.
    m_shaped.resize(std::size_t(lines.size()));
}

// Draws `line` in `box` as drawText(box, horizontal | AlignVCenter | TextSingleLine, line) does,
// from a layout kept from the last paint while the line and the font stay. What that call does
// beyond one line (right-to-left painting, decorations, justification, separators that break the
// line, length variants) is left to it.
void AppText::drawLine(QPainter& painter, const QRectF& box, Qt::Alignment horizontal, const QString& line,
                       std::size_t index)
{
    const QFont& font = painter.font();
    const bool breaks = std::any_of(line.begin(), line.end(), [](QChar c) {
        return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\x9c';
    });
    // Right-aligned right-to-left text is moved by its trailing spaces, which only the painter knows.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const bool rightToLeft = direction == Qt::RightToLeft || ((horizontal & Qt::AlignRight) && line.isRightToLeft());
    // An empty line is turned away here too, so the layout made below has text for its first line.
    if (line.isEmpty() || breaks || rightToLeft || (horizontal & Qt::AlignJustify) || font.underline() || font.overline()
        || font.strikeOut()) {
        painter.drawText(box, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        return;
    }
    if (m_shaped.size() <= index)
        m_shaped.resize(index + 1);
    ShapedLine& shaped = m_shaped[index];
    // The box is not compared: position and alignment are worked out at each paint, so a resize
    // that leaves the line unchanged reuses the shaping.
    if (!shaped.layout || shaped.text != line || shaped.font != font || shaped.direction != direction) {
        // drawText's own replacements for a single line.
        QString text = line;
        for (QChar& c : text) {
            if (c == u'\r' || c == u'\n' || c == u'\t')
                c = u' ';
        }
        auto layout = std::make_shared<QTextLayout>(text, font);
        QTextOption option;
        option.setAlignment(Qt::AlignLeft);
        option.setTextDirection(direction);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine first = layout->createLine();
        // Far wider than the text needs, so nothing wraps. Alignment in such a line would be
        // useless, which is why it is left-aligned and moved into the real box below.
        first.setLineWidth(0x01000000);
        first.setPosition(QPointF(0, 0));
        layout->endLayout();
        shaped = {line, font, direction, std::move(layout)};
    }
    const QTextLine laidOut = shaped.layout->lineAt(0);
    // The line's height unrounded, as drawText centres it.
    const qreal height = laidOut.ascent() + laidOut.descent();
    // The natural width serves the test against the box, the advance places the text. In a box of
    // 100, a natural width of 60 and an advance of 58 centre to left = 20 and start = 21.
    const qreal natural = std::max<qreal>(0, laidOut.naturalTextWidth());
    const qreal advance = laidOut.horizontalAdvance();
    const qreal top = (box.height() - height) / 2;
    qreal left = 0;
    qreal start = 0;
    if (horizontal & Qt::AlignRight) {
        left = box.width() - natural;
        start = box.width() - advance;
    } else if (horizontal & Qt::AlignHCenter) {
        left = (box.width() - natural) / 2;
        start = (box.width() - advance) / 2;
    }
    const bool clipped = !box.contains(QRectF(box.x() + left, box.y() + top, natural, height));
    if (clipped) {
        painter.save();
        // Intersecting keeps the clip that paintEvent() may have set; the restore after drawing
        // gives the next line that clip back.
        painter.setClipRect(box, Qt::IntersectClip);
    }
    laidOut.draw(&painter, QPointF(box.x() + start, box.y() + top));
    if (clipped)
        painter.restore();
}

CenteredLabel::CenteredLabel(const QString& text, std::optional<TextStyle> style, QMargins padding, QWidget* parent)
    : QWidget(parent)
{
    AppText::Options options;
    options.textAlign = Qt::AlignCenter;
    // A given style fixes colour, size and weight. Without one the label follows the theme and can
    // take an inherited colour.
    if (style) {
        options.color = style->color;
        options.fontSize = style->fontSize;
        options.fontWeight = style->fontWeight;
    }
    m_label = new AppText(text, options, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    // The alignment keeps the label at its own size in the middle instead of stretching it over
    // the row.
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

LegendSwatch::LegendSwatch(QColor color, const QString& label, QWidget* parent)
    : LegendSwatch(std::move(color), label, LegendSwatchOptions {}, parent)
{
}

LegendSwatch::LegendSwatch(QColor color, const QString& label, LegendSwatchOptions options, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)), m_options(options)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_options.square + m_options.gap, 0, 0, 0); // room for the swatch
    layout->setSpacing(0);
    AppText::Options text;
    text.fontSize = m_options.fontSize;
    text.fontWeight = m_options.fontWeight;
    m_label = new AppText(label, text, this);
    layout->addWidget(m_label);
    // Spare width goes behind the label, which keeps it next to the swatch.
    layout->addStretch();
    // A label lower than the square must not make the row cut it.
    setMinimumHeight(m_options.square);
}

void LegendSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Drawn in the left margin that the layout leaves free, centred vertically: a square of 10 in
    // a height of 20 starts at 5.
    p.fillRect(QRectF(0, (height() - m_options.square) / 2.0, m_options.square, m_options.square), m_color);
}

} // namespace ltt

#include "moc_app_text.cpp"
