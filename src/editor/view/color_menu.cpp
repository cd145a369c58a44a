/*
 * Shows a popup with a title, a reset row and one row per named colour, and applies the chosen one
 * to the editor's selection. Rows are known by an entry number: -2 for none, -1 for reset, and
 * from 0 the index into namedColors(). A pointer event goes through entryAt() to that number,
 * which either sets the hovered row or goes to choose(), which formats the selection and closes
 * the popups. sizeHint(), entryAt() and paintEvent() each work out the rows from the same metrics,
 * so a change to the arrangement must be made in all three.
 */
#include "editor/view/color_menu.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/view/block_color.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_icons.h"
#include "editor/view/editor_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace ltt::editor {

namespace {

// Sizes in pixels. With eight colours and the reset row the height is 2 × 6 + 30 + 9 × 32 = 330.
struct ColorMenuMetrics {
    int width = 220;
    int titleHeight = 30;
    int rowHeight = 32;
    int padding = 6;
};
constexpr ColorMenuMetrics kColorMenu;

// The constructor reads the selection's current colour under this key and choose() writes under
// it, so the tick and the stored value refer to the same attribute.
const char* attributeKey(ColorMenuMode mode)
{
    return mode == ColorMenuMode::text ? attrs::kFontColor : attrs::kBgColorInline;
}

QColor menuBackground(const EditorStyle& s)
{
    return s.isDark ? QColor(0x2D, 0x31, 0x37) : QColor(0xFF, 0xFF, 0xFF);
}

} // namespace

const std::vector<NamedColor>& namedColors()
{
    // The order here is the order of the rows. The names also end the text keys used for the
    // labels, as in "fontColorGray", so renaming one changes the key that is looked up.
    static const std::vector<NamedColor> colors = {
        {QStringLiteral("Gray"), QColor(0x9E, 0x9E, 0x9E)},   {QStringLiteral("Brown"), QColor(0x79, 0x55, 0x48)},
        {QStringLiteral("Yellow"), QColor(0xFF, 0xEB, 0x3B)}, {QStringLiteral("Green"), QColor(0x4C, 0xAF, 0x50)},
        {QStringLiteral("Blue"), QColor(0x21, 0x96, 0xF3)},   {QStringLiteral("Purple"), QColor(0x9C, 0x27, 0xB0)},
        {QStringLiteral("Pink"), QColor(0xE9, 0x1E, 0x63)},   {QStringLiteral("Red"), QColor(0xF4, 0x43, 0x36)},
    };
    return colors;
}

QString namedColorValue(const NamedColor& color, ColorMenuMode mode)
{
    QColor c = color.color;
    // A background lies under the text at 0.3 of full strength (0.3 × 255, cut: 0x4c).
    c.setAlpha(mode == ColorMenuMode::text ? 0xFF : int(0.3 * 255));
    return colorToArgbText(c);
}

ColorMenu::ColorMenu(EditorWidget& editor, ColorMenuMode mode, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_mode(mode)
{
    // Without tracking, Qt sends move events only while a button is held, and rows would not light
    // up under the pointer.
    setMouseTracking(true);
    // Clicking the menu must not take keyboard focus, which can then stay where it was while the
    // colour is applied.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    if (const auto current = editing::selectionAttributeText(editor.state(), attributeKey(mode)))
        m_current = *current;
}

QSize ColorMenu::sizeHint() const
{
    return QSize(kColorMenu.width, kColorMenu.padding * 2 + kColorMenu.titleHeight + kColorMenu.rowHeight * int(namedColors().size() + 1));
}

// Takes off the padding and title, then divides by the row height. At y 40 the remainder 4 is row
// 0, the reset entry; at y 70 it is 34, row 1, so colour 0. In the bottom padding, y 326 gives row
// 9, past the last colour, so -2.
int ColorMenu::entryAt(const QPoint& point) const
{
    const int y = point.y() - kColorMenu.padding - kColorMenu.titleHeight;
    // Negative values must go before the division, which rounds towards zero and would turn a
    // point on the title into row 0.
    if (y < 0 || point.x() < 0 || point.x() >= width())
        return -2;
    const int row = y / kColorMenu.rowHeight;
    if (row == 0)
        return -1;
    return row - 1 < int(namedColors().size()) ? row - 1 : -2;
}

void ColorMenu::choose(int index)
{
    Json format = Json::object();
    // Any index outside the list resets the colour, so callers have to keep -2 out, as
    // mousePressEvent does.
    if (index >= 0 && index < int(namedColors().size()))
        format[attributeKey(m_mode)] = toStd(namedColorValue(namedColors()[size_t(index)], m_mode));
    else
        format[attributeKey(m_mode)] = nullptr;  // reset: the text goes back to no colour of its own
    editing::formatSelection(m_editor.state(), format);
    // This comes last, and mousePressEvent touches only its event afterwards, so neither needs the
    // menu to outlive the call.
    m_editor.closePopups();
}

void ColorMenu::mouseMoveEvent(QMouseEvent* event)
{
    const int entry = entryAt(event->position().toPoint());
    // Repaints only when the pointer enters another row, not on each movement.
    if (entry != m_hovered) {
        m_hovered = entry;
        update();
    }
}

void ColorMenu::leaveEvent(QEvent*)
{
    m_hovered = -2;
    update();
}

void ColorMenu::mousePressEvent(QMouseEvent* event)
{
    const int entry = entryAt(event->position().toPoint());
    // A press on the title or padding picks nothing and leaves the menu open.
    if (entry >= -1)
        choose(entry);
    event->accept();
}

void ColorMenu::paintEvent(QPaintEvent*)
{
    const EditorStyle& style = m_editor.editorStyle();
    const QColor text = style.text.normal.color.value_or(Qt::black);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = text;
    edge.setAlphaF(0.12);
    p.setPen(QPen(edge, 1));
    p.setBrush(menuBackground(style));
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    QFont font = style.text.normal.font();
    font.setPixelSize(13);
    QFont titleFont = font;
    titleFont.setPixelSize(12);
    QColor dim = text;
    dim.setAlphaF(0.55);
    p.setFont(titleFont);
    p.setPen(dim);
    const bool textMode = m_mode == ColorMenuMode::text;
    p.drawText(QRectF(kColorMenu.padding + 10, kColorMenu.padding, width() - 2 * kColorMenu.padding - 10, kColorMenu.titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               editorText(textMode ? QStringLiteral("textColor") : QStringLiteral("highlightColor")));

    p.setFont(font);
    const int count = int(namedColors().size());
    // Starts at -1 so that i is the entry number entryAt() returns; i + 1 is the row, which puts
    // colour 0 at y 6 + 30 + 32 = 68.
    for (int i = -1; i < count; ++i) {
        const QRectF row(kColorMenu.padding, kColorMenu.padding + kColorMenu.titleHeight + (i + 1) * kColorMenu.rowHeight, width() - 2 * kColorMenu.padding, kColorMenu.rowHeight);
        if (m_hovered == i) {
            QColor hover = text;
            hover.setAlphaF(0.07);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawRoundedRect(row, 6, 6);
        }
        const QRectF swatch(row.left() + 8, row.center().y() - 10, 20, 20);
        QString label;
        bool current = false;
        if (i < 0) {
            paintEditorIcon(p, swatch.adjusted(1, 1, -1, -1), QStringLiteral("editor/reset_color"), dim);
            label = editorText(textMode ? QStringLiteral("resetToDefaultColor") : QStringLiteral("clearHighlightColor"));
            // No colour on record ticks the reset row.
            current = m_current.isEmpty();
        } else {
            const NamedColor& c = namedColors()[size_t(i)];
            const QString value = namedColorValue(c, m_mode);
            // Compared as text, which works because choose() stores this same string; a colour
            // from outside the list ticks no row.
            current = value == m_current;
            p.setPen(QPen(edge, 1));
            if (textMode) {
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                QFont a = font;
                a.setWeight(QFont::DemiBold);
                p.setFont(a);
                p.setPen(c.color);
                p.drawText(swatch, Qt::AlignCenter, QStringLiteral("A"));
                // Back to the normal weight, since the label below is drawn with the painter's
                // current font.
                p.setFont(font);
            } else {
                QColor fill = c.color;
                // The same strength that namedColorValue() gives a background, so the swatch has
                // the alpha that would be applied.
                fill.setAlpha(int(0.3 * 255));
                p.setBrush(fill);
                p.drawRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            }
            label = editorText((textMode ? QStringLiteral("fontColor") : QStringLiteral("backgroundColor")) + c.name);
        }
        p.setPen(text);
        // The label starts 38 from the row's left edge. At the default width the row is 208 wide,
        // so the label ends at 176, clear of the tick at 182.
        p.drawText(QRectF(swatch.right() + 10, row.top(), row.width() - 70, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   label);
        if (current)
            paintEditorIcon(p, QRectF(row.right() - 26, row.center().y() - 8, 16, 16), QStringLiteral("editor/check"),
                            style.cursorColor);
    }
}

} // namespace ltt::editor

#include "moc_color_menu.cpp"
