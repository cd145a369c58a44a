/*
 * Implements the small widgets that the knowledge views are put together from. Tags and boxes
 * paint themselves from a style value given at construction, and a box also owns the column its
 * children are added to. WrapRow uses no layout: one function, arrange, both measures and places
 * its children, so the height it reports and the positions it gives cannot disagree. The free
 * functions at the end create layouts and texts with the shared settings.
 */
#include "studio/knowledge/ui/knowledge_widgets.h"

#include "kit/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::studio {

KnowledgeTag::KnowledgeTag(QString text, QColor colour, KnowledgeTagStyle style, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_colour(colour), m_style(style)
{
    // Maximum lets a tight layout shrink the tag below its hint but not widen it past that; the
    // height stays at the hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QFont KnowledgeTag::tagFont() const
{
    QFont f = font();
    // Pixel sizes are whole numbers, so a fraction is cut off: 11.5 becomes 11.
    f.setPixelSize(int(m_style.fontSize));
    f.setWeight(QFont::Weight(m_style.weight));
    return f;
}

QSize KnowledgeTag::sizeHint() const
{
    const QFontMetrics fm(tagFont());
    // The 2 px beyond the padding are slack that keeps a full-width tag from being elided. With a
    // padding of 8, a 40 px text asks for 58 px, and paintEvent then has 42 px for it.
    return {fm.horizontalAdvance(m_text) + 2 * m_style.padX + 2, fm.height() + 2 * m_style.padY};
}

QSize KnowledgeTag::minimumSizeHint() const
{
    const QFontMetrics fm(tagFont());
    // A tag may shrink until just the dots fit, but a text shorter than the dots does not ask for
    // more than its full size.
    return {std::min(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("...")) + 2 * m_style.padX),
            sizeHint().height()};
}

void KnowledgeTag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_colour, m_style.borderOpacity), 1));
    p.setBrush(withAlpha(m_colour, m_style.fillOpacity));
    p.drawRoundedRect(box, m_style.radius, m_style.radius);
    p.setFont(tagFont());
    p.setPen(m_colour);
    const QRect textArea = rect().adjusted(m_style.padX, 0, -m_style.padX, 0);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(tagFont()).elidedText(m_text, Qt::ElideRight, textArea.width()));
}

KnowledgeBox::KnowledgeBox(KnowledgeBoxStyle style, QWidget* parent)
    : QWidget(parent), m_style(style), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(style.margin, style.margin, style.margin, style.margin);
    m_column->setSpacing(0);
}

KnowledgeBox* KnowledgeBox::add(QWidget* child, int spacingBefore)
{
    // The first child gets no space before it, since the box's margin already separates it from
    // the edge.
    if (spacingBefore > 0 && m_column->count() > 0)
        m_column->addSpacing(spacingBefore);
    m_column->addWidget(child);
    // Returned so that calls can be chained. The layout has made the child a child of the box,
    // which now owns it.
    return this;
}

void KnowledgeBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_style.gradientEnd.isValid()) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, m_style.fill);
        gradient.setColorAt(1, m_style.gradientEnd);
        p.setBrush(gradient);
    } else {
        p.setBrush(m_style.fill);
    }
    // An explicit NoPen is needed, because a painter starts with a black pen that would outline a
    // borderless box.
    p.setPen(m_style.border.isValid() ? QPen(m_style.border, 1) : QPen(Qt::NoPen));
    p.drawRoundedRect(box, m_style.radius, m_style.radius);
}

KnowledgeBox* tintedBox(const QColor& colour)
{
    return new KnowledgeBox({withAlpha(colour, KnowledgeCardMetrics::kBoxFillOpacity),
                             withAlpha(colour, KnowledgeCardMetrics::kBoxBorderOpacity)});
}

KnowledgeBox* neutralBox(const KnowledgePalette& palette, bool tile, double radius, int margin)
{
    return new KnowledgeBox({tile ? palette.neutralTileFill : palette.neutralFill, palette.neutralBorder, radius, margin});
}

WrapRow::WrapRow(int gap, QWidget* parent) : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the parent's layout would not ask heightForWidth, and wrapped rows would
    // be cut off at the height of the hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

WrapRow* WrapRow::add(QWidget* child)
{
    child->setParent(this);
    m_items.push_back(child);
    // setParent hides a widget, and no layout is there to show it again. updateGeometry then tells
    // the parent layout that the hints have changed.
    child->show();
    updateGeometry();
    return this;
}

// Returns the height needed at this width and moves the children only when apply is set. With a
// gap of 8, a width of 100 and children 40, 40 and 30 wide and 20 high, the first two start at 0
// and 48. The third would end at 96 + 30 = 126, so it starts a row at y = 28, and the height is
// 48.
int WrapRow::arrange(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget* item : m_items) {
        QSize size = item->sizeHint();
        // A child wider than the row is cut to it, and keeps at least 1 px when the width is 0.
        size.setWidth(std::min(size.width(), std::max(1, width)));
        // A child at the start of a row never wraps, however wide it is; otherwise an empty row
        // would come before it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(x, y, size.width(), size.height());
        x += size.width() + m_gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    return m_items.empty() ? 0 : y + rowHeight;
}

int WrapRow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize WrapRow::sizeHint() const
{
    int width = 0;
    for (QWidget* item : m_items)
        width += item->sizeHint().width() + m_gap;
    // Drops the gap counted after the last child. The max covers an empty row, where the sum would
    // be negative.
    width = std::max(0, width - m_gap);
    return {width, arrange(width, false)};
}

QSize WrapRow::minimumSizeHint() const
{
    int width = 0;
    // The narrowest useful row holds one child, so the widest child decides, and the height is
    // taken for wrapping at that width.
    for (QWidget* item : m_items)
        width = std::max(width, item->minimumSizeHint().width());
    return {width, arrange(width, false)};
}

void WrapRow::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

QHBoxLayout* bareRow(QWidget* host, int spacing)
{
    // Installs the layout on the host, which owns it from then on; the host must not have a layout
    // already.
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QVBoxLayout* bareColumn(QWidget* host, int spacing)
{
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

AppText* knowledgeText(const QString& text, const QColor& colour, KnowledgeTextStyle style)
{
    AppTextOptions options;
    options.fontSize = style.size;
    options.fontWeight = style.weight;
    options.maxLines = style.maxLines;
    options.overflow = TextOverflow::ellipsis;
    options.color = colour;
    return new AppText(text, options);
}

} // namespace ltt::studio
