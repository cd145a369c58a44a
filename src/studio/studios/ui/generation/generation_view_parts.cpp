/*
 * Builds and paints the pieces shared by the generation views: a scroll style sheet, a text
 * factory and three self-painted widgets. The widgets hold their colours as members and read them
 * again on every paint, so a setter only stores the new colour and calls update(). Texts that may
 * run over several lines get an event filter that follows their width and keeps the minimum height
 * in step with the wrapping.
 */
#include "studio/studios/ui/generation/generation_view_parts.h"

#include "kit/app_text.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace ltt::studio {

namespace {

// Some layouts (a fixed-width card, a scrolling pane) hand a wrapping text less height than it
// needs for its width and cut its lines; the text then asks for that height as its minimum.
class WrappedHeight : public QObject {
public:
    using QObject::QObject;

protected:
    // Raising the minimum can cause another resize, so it is set only when it differs, which lets
    // the exchange settle. heightForWidth gives -1 for a widget without such a height, hence the
    // test for a positive value.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* text = static_cast<QWidget*>(watched);
            const int needed = text->heightForWidth(text->width());
            if (needed > 0 && text->minimumHeight() != needed)
                text->setMinimumHeight(needed);
        }
        // The event is passed on, so the text still handles its own resize.
        return false;
    }
};

} // namespace

QString slimScrollStyle(QColor handle)
{
    // The bar is 6 px wide with 1 px margins at the sides, leaving a 4 px handle whose 2 px radius
    // rounds its ends fully. name() yields #rrggbb, so any alpha in the handle colour is dropped.
    return QStringLiteral("QScrollArea { background: transparent; }"
                          "QScrollBar:vertical { width: 6px; background: transparent; margin: 4px 1px; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 32px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(handle.name());
}

AppText* generationText(const QString& text, double size, int weight, QColor colour, int maxLines)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = colour;
    options.maxLines = maxLines;
    options.overflow = TextOverflow::ellipsis;
    auto* shown = new AppText(text, options);
    // A single line can't wrap, so only longer texts are watched. The filter is a child of the
    // text and is destroyed with it.
    if (maxLines > 1)
        shown->installEventFilter(new WrappedHeight(shown));
    return shown;
}

IconTile::IconTile(QString icon, int size, QColor colour, std::optional<QColor> gradientEnd, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_colour(colour), m_gradientEnd(gradientEnd)
{
    setFixedSize(size, size);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor iconColour = m_colour;
    if (m_gradientEnd) {
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, m_colour);
        g.setColorAt(1, *m_gradientEnd);
        p.setBrush(g);
        iconColour = Qt::white;
    } else {
        p.setBrush(withAlpha(m_colour, 0.12));
    }
    p.drawRoundedRect(QRectF(rect()), width() * 0.28, height() * 0.28);
    // A 36 px tile gets an 18 px glyph at offset 9. Rendering at the device pixel ratio keeps it
    // sharp on scaled screens.
    const int glyph = int(width() * 0.5);
    p.drawPixmap(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0),
                 renderSvgIcon(m_icon, QSize(glyph, glyph), iconColour, IconBlendMode::srcIn, devicePixelRatioF()));
}

PillBox::PillBox(QWidget* child, QColor fill, QWidget* parent) : QWidget(parent), m_fill(fill)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 3, 10, 3);
    row->addWidget(child);
}

void PillBox::setFill(QColor fill)
{
    m_fill = fill;
    update();
}

void PillBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    // A radius of half the height makes both ends semicircles whatever the child's size.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

GenerationCard::GenerationCard(StudioFormTheme theme, QWidget* parent) : QWidget(parent), m_theme(std::move(theme)) {}

void GenerationCard::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

void GenerationCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget instead of clipping its outer half.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_tint ? withAlpha(*m_tint, 0.5) : m_theme.border, 1));
    p.setBrush(m_tint ? withAlpha(*m_tint, m_theme.dark ? 0.16 : 0.08) : m_theme.sectionFill);
    p.drawRoundedRect(r, StudioFormMetrics::kCardRadius, StudioFormMetrics::kCardRadius);
}

} // namespace ltt::studio

#include "moc_generation_view_parts.cpp"
