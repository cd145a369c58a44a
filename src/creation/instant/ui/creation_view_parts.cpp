/*
 * Provides the text wrapping, divider, section header and chip that the creation views are
 * assembled from. The header and chip derive their size hints from the same font and metrics
 * constants that their painting uses, so a change to one side must be matched in the other. The
 * painted widgets repaint on a theme change, whereas the divider has its palette rewritten.
 */
#include "creation/instant/ui/creation_view_parts.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QPainter>
#include <QTextLayout>

namespace ltt::creation {

namespace {
using PartsMetrics = CreationViewPartsMetrics;
}

QStringList elidedLines(const QString& text, const QFont& font, int width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just its wrapped part, so the
        // ellipsis appears exactly when that remainder is wider than the line. For text wrapping
        // to three lines with a limit of two, line one is the wrapped piece and line two is the
        // elided rest.
        if (i == lines - 1)
            out << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        else
            out << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return out;
}

QWidget* dividerRule(QWidget* parent, Qt::Orientation orientation)
{
    auto* rule = new QWidget(parent);
    if (orientation == Qt::Horizontal)
        rule->setFixedHeight(1);
    else
        rule->setFixedWidth(1);
    // The colour comes from the palette and not from a paintEvent, so a repaint alone would keep
    // the old one; the theme hook has to write a new palette.
    rule->setAutoFillBackground(true);
    onThemeChanged(rule, [rule] {
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, applicationTheme().dividerColor);
        rule->setPalette(palette);
    });
    return rule;
}

CreationSectionHeader::CreationSectionHeader(IconAsset icon, QString title, QWidget* parent, int iconSize, int textSize)
    : QWidget(parent), m_icon(std::move(icon)), m_title(std::move(title)), m_iconSize(iconSize), m_textSize(textSize)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Measured once, here: a 24 icon beside text 26 high fixes the height at 26.
    setFixedHeight(sizeHint().height());
    onThemeChanged(this, [this] { update(); });
}

QSize CreationSectionHeader::sizeHint() const
{
    const QFontMetrics metrics(uiFont(m_textSize));
    // The 2 is slack so that rounding does not elide a title given exactly its hinted width. A
    // title 60 wide asks for 24 + 8 + 60 + 2 = 94.
    return {m_iconSize + PartsMetrics::kGap + metrics.horizontalAdvance(m_title) + 2, std::max(m_iconSize, metrics.height())};
}

void CreationSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = appColors().text;
    p.drawPixmap(0, (height() - m_iconSize) / 2,
                 renderSvgIcon(m_icon, QSize(m_iconSize, m_iconSize), colour, IconBlendMode::srcIn, devicePixelRatioF()));
    p.setFont(uiFont(m_textSize));
    p.setPen(colour);
    const QRect textRect(m_iconSize + PartsMetrics::kGap, 0, width() - m_iconSize - PartsMetrics::kGap, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_title, Qt::ElideRight, textRect.width()));
}

CardChip::CardChip(QString text, int fontSize, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_fontSize(fontSize)
{
    // Maximum lets a layout shrink the chip but not stretch it past its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    onThemeChanged(this, [this] { update(); });
}

QSize CardChip::sizeHint() const
{
    const QFontMetrics metrics(uiFont(m_fontSize));
    return {metrics.horizontalAdvance(m_text) + 2 * PartsMetrics::kChipPaddingX, metrics.height() + 2 * PartsMetrics::kChipPaddingY};
}

void CardChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().cardColor);
    p.drawRoundedRect(QRectF(rect()), PartsMetrics::kChipRadius, PartsMetrics::kChipRadius);
    p.setFont(uiFont(m_fontSize));
    p.setPen(appColors().text);
    // Set after the box is painted, or the box would lose its sides. Text too long for the chip is
    // cut at the right padding, without an ellipsis.
    p.setClipRect(rect().adjusted(PartsMetrics::kChipPaddingX, 0, -PartsMetrics::kChipPaddingX, 0));
    p.drawText(rect().adjusted(PartsMetrics::kChipPaddingX, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace ltt::creation

#include "moc_creation_view_parts.cpp"
