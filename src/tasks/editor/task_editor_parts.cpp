/*
 * Paints and lays out the small widgets the task editor's cards are made of. A TapBox draws its
 * rounded box from a BoxLook and passes a tap on to a stored callback, while the labels and discs
 * let mouse events through so that a press on them reaches the box below. TileGridLayout derives
 * its height and its tile positions from the same tilesPerRow, which keeps the two in agreement.
 * Colours are read from the theme when editorColors is called, so a widget keeps what it was given
 * until someone sets it again.
 */
#include "tasks/editor/task_editor_parts.h"

#include "kit/theme.h"
#include "tasks/editor/core/task_editor_rules.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ltt::tasks {

TapBox::TapBox(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void TapBox::setLook(BoxLook look)
{
    m_look = look;
    update();
}

void TapBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px pen is centred on the outline, so the box is pulled in by half a pixel: at 100 px
    // wide it runs from 0.5 to 99.5 and the stroke is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_look.border.alpha() ? QPen(m_look.border, 1) : Qt::NoPen);
    painter.setBrush(m_look.fill);
    painter.drawRoundedRect(box, m_look.radius, m_look.radius);
}

void TapBox::onTap()
{
    if (isEnabled() && m_onTap) {
        // The tap may rebuild the box's parent: run it on a copy.
        const std::function<void()> onTap = m_onTap;
        onTap();
    }
}

TileGridLayout::TileGridLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

TileGridLayout::~TileGridLayout()
{
    // A QLayout subclass has to delete its own items. takeAt(0) returns null once the list is
    // empty, which ends the loop; the widgets inside belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TileGridLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

int TileGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* TileGridLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // answer null.
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* TileGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TileGridLayout::heightForWidth(int width) const
{
    if (m_items.isEmpty())
        return 0;
    // Rounds up: 5 tiles at 4 per row give (5 + 3) / 4 = 2 rows, so 2 * 90 + 8 = 188 px. The 8
    // must match the row gap in setGeometry.
    const int rows = (int(m_items.size()) + tilesPerRow(width) - 1) / tilesPerRow(width);
    return rows * kTileHeight + (rows - 1) * 8;
}

QSize TileGridLayout::sizeHint() const
{
    return {kTileBaseWidth * 4, heightForWidth(kTileBaseWidth * 4)};
}

QSize TileGridLayout::minimumSize() const
{
    return {kTileBaseWidth, m_items.isEmpty() ? 0 : kTileHeight};
}

void TileGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int perRow = tilesPerRow(rect.width());
    const double width = tileWidth(rect.width());
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        // Both edges are rounded from the exact position, not from a rounded width, so neighbours
        // meet without gaps: 350 px with 3 tiles gives edges 0, 117, 233 and 350.
        const int left = rect.x() + int(std::lround(column * width));
        const int right = rect.x() + int(std::lround((column + 1) * width));
        m_items[i]->setGeometry(QRect(left, rect.y() + row * (kTileHeight + 8), right - left, kTileHeight));
    }
}

LetterDisc::LetterDisc(QString letter, int diameter, QWidget* parent) : QWidget(parent), m_letter(std::move(letter))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LetterDisc::setColors(QColor fill, QColor text)
{
    m_fill = fill;
    m_text = text;
    update();
}

void LetterDisc::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(m_text);
    // The letter scales with the disc: 40 px across gives a 16 px font.
    painter.setFont(uiFont(height() * 0.4, 600));
    painter.drawText(rect(), Qt::AlignCenter, m_letter);
}

void setTextLook(QLabel* label, double pixelSize, int weight, const QColor& color)
{
    label->setFont(uiFont(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* makeText(const QString& text, double pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    setTextLook(label, pixelSize, weight, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

namespace {

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // QLabel would ask for the width of its whole text; a minimum of 0 lets the layout squeeze the
    // label, and the paint then shortens the text.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        // Shortened at each paint for the current width, so text() keeps the full string.
        painter.drawText(rect(), int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

QLabel* makeElidedText(const QString& text, double pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new ElidedLabel(text, parent);
    setTextLook(label, pixelSize, weight, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

EditorColors editorColors()
{
    const AppColors& colors = appColors();
    const ApplicationTheme& theme = applicationTheme();
    EditorColors c;
    c.dark = theme.isDark();
    c.primary = theme.primaryColor;
    c.text = colors.text;
    c.secondary = colors.secondaryText;
    c.card = c.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xFA, 0xFA, 0xFB);
    c.border = c.dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xE5, 0xE7, 0xEB);
    c.field = c.dark ? QColor(0x38, 0x38, 0x3A) : QColor(Qt::white);
    c.warning = QColor(0xF5, 0x9E, 0x0B);
    c.dialog = c.dark ? QColor(0x24, 0x24, 0x26) : QColor(Qt::white);
    return c;
}

} // namespace ltt::tasks

#include "moc_task_editor_parts.cpp"
