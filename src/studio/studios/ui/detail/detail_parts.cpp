/*
 * Supplies the colours, labels, tinted icon squares, cards, dividers, dialog surface and switch
 * look from which the detail views are put together. The factories hand out base pointers and keep
 * the painted classes private; those that take no parent leave it to the caller to place the
 * widget in a layout or under a parent. Cards and the dialog surface read the palette at each
 * paint, while icon boxes and dividers keep the colours they were made with.
 */
#include "studio/studios/ui/detail/detail_parts.h"

#include "kit/app_text.h"
#include "kit/painting.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {


// The glyph has the full colour and the square behind it the faded one; an alpha of 0 leaves the
// bare glyph.
class IconBox : public QWidget {
public:
    IconBox(const QString& icon, int box, int iconSize, QColor colour, double alpha)
        : m_fill(detailFaded(colour, alpha))
    {
        setFixedSize(box, box);
        auto* glyph = new SvgIcon(IconAsset(icon), iconSize, colour, IconBlendMode::srcIn, this);
        // Centres the glyph: a 20 icon in a 36 box sits at offset 8.
        glyph->move((box - iconSize) / 2, (box - iconSize) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        // The corner radius is a quarter of the side, so 9 for a 36 box.
        p.drawRoundedRect(QRectF(rect()), width() / 4.0, height() / 4.0);
    }

private:
    QColor m_fill;
};

class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const StudioPalette& palette = studioPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(detailFaded(palette.outlineGrey, 0.1), 1));
        p.setBrush(palette.cardFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DetailMetrics::kCardRadius,
                          DetailMetrics::kCardRadius);
    }
};

} // namespace

// Replaces the colour's alpha instead of scaling it. The parameter is a copy, so the caller's
// colour is unchanged.
QColor detailFaded(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QColor detailGreen() { return QColor(16, 185, 129); }
QColor detailCyan() { return QColor(6, 182, 212); }
QColor detailViolet() { return QColor(139, 92, 246); }
QColor detailAmber() { return QColor(245, 158, 11); }
QColor detailRed() { return QColor(239, 68, 68); }

AppText* detailText(const QString& value, double size, int weight, QColor colour, int lines, Qt::Alignment align)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = colour;
    options.maxLines = lines;
    options.overflow = TextOverflow::ellipsis;
    options.textAlign = align;
    return new AppText(value, options);
}

QWidget* detailIconBox(const QString& icon, int box, int iconSize, QColor colour, double alpha)
{
    return new IconBox(icon, box, iconSize, colour, alpha);
}

// The card comes with its column layout installed, so callers add through layout() and must not
// set another.
QWidget* detailCard(QWidget* parent)
{
    auto* card = new Card(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(DetailMetrics::kCardPadding, DetailMetrics::kCardPadding, DetailMetrics::kCardPadding,
                               DetailMetrics::kCardPadding);
    column->setSpacing(12);
    return card;
}

QWidget* detailDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(studioPalette().divider.name(QColor::HexArgb)));
    return line;
}

DetailDialogSurface::DetailDialogSurface(QWidget* parent) : QWidget(parent) {}

void DetailDialogSurface::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(detailFaded(palette.outlineGrey, 0.2), 1));
    // The dark palette uses its section fill and the light one plain white.
    p.setBrush(palette.dark ? palette.sectionFill : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

SwitchOptions studioSwitchOptions()
{
    SwitchOptions options;
    options.look.size = {40, 22};
    // Colours are given as functions, so each call reads the palette current at that moment.
    options.look.onColour = [] { return accentBlue(studioPalette()); };
    options.look.offColour = [] { return detailFaded(studioPalette().outlineGrey, 0.4); };
    options.look.blendsTrack = false;
    options.look.hoverTint = false;
    options.look.focusRing = false;
    options.look.slideMs = 0;
    options.flipsBeforeAnswer = false;
    return options;
}

} // namespace ltt::studio

#include "moc_detail_parts.cpp"
