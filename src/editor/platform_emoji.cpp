/*
 * Splits a post's raw text into plain runs, emoji pictures and hidden fillers, and draws a line
 * edit from those pieces. buildEmojiSpans is the one source of layout: xForOffset walks its spans
 * to place caret and selection, paintEvent walks them to draw, and offsetAtX inverts xForOffset
 * for clicks. The walks must give each kind of span the same width, or the caret drifts away from
 * the drawing.
 */
#include "editor/platform_emoji.h"

#include <QRegularExpression>

namespace ltt::editor {

const QStringList& platformEmojiCodes()
{
    static const QStringList codes = {
        QStringLiteral("doge"),     QStringLiteral("再见R"),   QStringLiteral("大笑R"),   QStringLiteral("扶墙R"),
        QStringLiteral("派对R"),    QStringLiteral("自拍R"),   QStringLiteral("萌萌哒R"), QStringLiteral("哇R"),
        QStringLiteral("可怜R"),    QStringLiteral("失望R"),   QStringLiteral("抓狂R"),   QStringLiteral("生气R"),
        QStringLiteral("色色R"),    QStringLiteral("黄金薯R"), QStringLiteral("赞R"),     QStringLiteral("叹气R"),
        QStringLiteral("害羞R"),    QStringLiteral("抠鼻R"),   QStringLiteral("皱眉R"),   QStringLiteral("鄙视R"),
        QStringLiteral("暗中观察R"), QStringLiteral("扯脸H"),  QStringLiteral("吃瓜R"),   QStringLiteral("得意R"),
        QStringLiteral("捂脸R"),    QStringLiteral("睡觉R"),   QStringLiteral("飞吻R"),   QStringLiteral("黑薯问号R"),
        QStringLiteral("买爆R"),    QStringLiteral("吧唧R"),   QStringLiteral("微笑R"),   QStringLiteral("斜眼R"),
        QStringLiteral("石化R"),    QStringLiteral("吐舌头H"), QStringLiteral("偷笑R"),   QStringLiteral("哭惹R"),
        QStringLiteral("惊恐R"),    QStringLiteral("汗颜R"),   QStringLiteral("笑哭R"),   QStringLiteral("喝奶茶R"),
    };
    return codes;
}

// The code is used as it stands, without brackets: "赞R" gives "assets/images/xhs/赞R.png".
QString platformEmojiImagePath(const QString& code)
{
    return QStringLiteral("assets/images/xhs/") + code + QStringLiteral(".png");
}

// For "a[赞R]b" the result is text "a", picture "赞R", three hidden spaces and text "b": 1 + 1 + 3 +
// 1 = 6, the length of the raw text. Unknown codes stay in the plain runs with their brackets, and
// an empty text gives no spans.
std::vector<EmojiSpan> buildEmojiSpans(const QString& text)
{
    QStringList alternatives;
    for (const QString& code : platformEmojiCodes())
        alternatives << QRegularExpression::escape(code);
    // The closing bracket is part of the pattern, so a code matches only as a whole and never as
    // the start of a longer name.
    const QRegularExpression pattern(QStringLiteral("\\[(") + alternatives.join(QLatin1Char('|')) + QStringLiteral(")\\]"));

    std::vector<EmojiSpan> spans;
    qsizetype previousEnd = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > previousEnd)
            spans.push_back({EmojiSpan::Kind::text, text.mid(previousEnd, match.capturedStart() - previousEnd)});
        const QString code = match.captured(1);
        spans.push_back({EmojiSpan::Kind::picture, code});
        // The picture counts for one of the code's size + 2 raw characters, brackets included,
        // which leaves size + 1 to cover.
        spans.push_back({EmojiSpan::Kind::hidden, QString(code.size() + 1, QLatin1Char(' '))});
        previousEnd = match.capturedEnd();
    }
    if (previousEnd < text.size())
        spans.push_back({EmojiSpan::Kind::text, text.mid(previousEnd)});
    return spans;
}

} // namespace ltt::editor

#include "kit/theme.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ltt::editor {
namespace {

// Tries the bundled resource first. A file that is absent or can't be decoded leads to the painted
// face, so the caller gets a picture either way.
QPixmap platformEmojiPicture(const QString& code)
{
    QPixmap picture;
    const QString path = QStringLiteral(":/") + platformEmojiImagePath(code);
    if (QFile::exists(path) && picture.load(path))
        return picture;
    // A face with the code's first character, so an unshipped picture still reads as one.
    picture = QPixmap(kPlatformEmojiPictureSize, kPlatformEmojiPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xC8, 0x3D));
    // One pixel in on each side, so that the smoothed edge isn't cut off by the pixmap's border.
    painter.drawEllipse(picture.rect().adjusted(1, 1, -1, -1));
    painter.setPen(QColor(0x5D, 0x40, 0x37));
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, code.left(1));
    return picture;
}

} // namespace

PlatformEmojiTextField::PlatformEmojiTextField(QWidget* parent) : QLineEdit(parent)
{
    // Leaves room for a 24 px picture with 8 px to spare, 32 px in all.
    setMinimumHeight(kPlatformEmojiPictureSize + 8);
}

// The area inside the style's frame, less 2 px at either side. Both painting and xForOffset start
// at its left edge, so a changed inset moves them together.
QRectF PlatformEmojiTextField::textRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, 0, -2, 0);
}

// Adds up span widths until the span that holds the offset. With "[赞R]b", offset 0 is the left
// edge, offsets 1 to 4 all lie 24 px further, and 5 adds the width of "b". An offset past the end
// gives the right end of the drawing.
qreal PlatformEmojiTextField::xForOffset(int offset) const
{
    const QFontMetricsF metrics(font());
    qreal x = textRect().left();
    int at = 0;
    for (const EmojiSpan& span : buildEmojiSpans(text())) {
        const int end = at + span.length();
        // The end of a plain run still counts as inside it, since that x is also where the next
        // span starts. At the end of a picture or filler the walk goes on to the next span.
        const bool inside = offset < end || (offset == end && span.kind == EmojiSpan::Kind::text);
        if (inside)
            return span.kind == EmojiSpan::Kind::text ? x + metrics.horizontalAdvance(span.text.left(offset - at)) : x;
        if (span.kind == EmojiSpan::Kind::picture)
            x += kPlatformEmojiPictureSize;
        else if (span.kind == EmojiSpan::Kind::text)
            x += metrics.horizontalAdvance(span.text);
        at = end;
    }
    return x;
}

// Compares x with the drawn place of every offset through xForOffset, so a change of widths there
// needs no second change here. Points outside the text land on an offset at its near end.
int PlatformEmojiTextField::offsetAtX(qreal x) const
{
    int best = 0;
    qreal bestDistance = std::abs(xForOffset(0) - x);
    for (int offset = 1; offset <= int(text().size()); ++offset) {
        const qreal distance = std::abs(xForOffset(offset) - x);
        if (distance < bestDistance) {
            best = offset;
            bestDistance = distance;
        }
    }
    return best;
}

// Replaces QLineEdit's own drawing entirely, which is why frame, selection, text, placeholder and
// caret are all painted here. The selection goes down before the text so that it lies behind it.
void PlatformEmojiTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRectF area = textRect();
    painter.setClipRect(area);
    const QFontMetricsF metrics(font());
    if (hasSelectedText()) {
        const qreal from = xForOffset(selectionStart());
        const qreal to = xForOffset(selectionEnd());
        painter.fillRect(QRectF(from, area.top(), to - from, area.height()), palette().highlight());
    }
    painter.setPen(palette().text().color());
    qreal x = area.left();
    // Centres the font's box, not the baseline: with ascent 12 and descent 4 the baseline is 4
    // below the middle, and the text reaches 8 up and 8 down.
    const qreal baseline = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    for (const EmojiSpan& span : buildEmojiSpans(text())) {
        if (span.kind == EmojiSpan::Kind::text) {
            painter.drawText(QPointF(x, baseline), span.text);
            x += metrics.horizontalAdvance(span.text);
        } else if (span.kind == EmojiSpan::Kind::picture) {
            const QPixmap picture = platformEmojiPicture(span.text);
            // The picture's bottom rests on the text's descent line. Hidden spans match neither
            // branch, so they draw nothing and take no width.
            const qreal top = baseline + metrics.descent() - kPlatformEmojiPictureSize;
            painter.drawPixmap(QRectF(x, top, kPlatformEmojiPictureSize, kPlatformEmojiPictureSize), picture, picture.rect());
            x += kPlatformEmojiPictureSize;
        }
    }
    if (text().isEmpty() && !placeholderText().isEmpty()) {
        painter.setPen(palette().placeholderText().color());
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, placeholderText());
    }
    if (hasFocus()) {
        const qreal caret = xForOffset(cursorPosition());
        painter.fillRect(QRectF(caret, area.center().y() - metrics.height() / 2, 1, metrics.height()), palette().text());
    }
}

void PlatformEmojiTextField::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // The base class places the caret by the widths of the raw text, so its result is replaced
    // afterwards with the offset under the drawn position. Swapping the two calls would let the
    // base class win.
    if (event->button() == Qt::LeftButton)
        setCursorPosition(offsetAtX(event->position().x()));
}

} // namespace ltt::editor

#include "moc_platform_emoji.cpp"
