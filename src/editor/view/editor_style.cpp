/*
 * Supplies the light and dark looks and works out how one run of text is drawn. Both themes start
 * from commonStyle, which holds the sizes, weights and families, and then add their colours.
 * runStyle stacks partial styles through mergedWith, and EditorTextStyle::font turns a style into
 * a QFont. Colours and line height do not travel in that QFont, so drawing code has to take them
 * from the style itself.
 */
#include "editor/view/editor_style.h"

#include "editor/core/block_types.h"
#include "editor/view/block_color.h"

namespace ltt::editor {

namespace {

// Tests whether a value is present, not whether it is true: a layer that sets italic to false
// switches italic off, while an open field leaves the lower layer alone.
template <typename T>
void over(std::optional<T>& base, const std::optional<T>& value)
{
    if (value)
        base = value;
}

EditorStyle commonStyle()
{
    EditorStyle s;
    s.text.normal.families = defaultEditorFontFamilies();
    s.text.normal.pixelSize = 16;
    s.text.normal.weight = 400;
    s.text.normal.lineHeight = 1.5;
    // The inline layers set just the fields they change, so bold text in a heading keeps the
    // heading's size and family.
    s.text.bold.weight = 600;
    s.text.italic.italic = true;
    s.text.underline.underline = true;
    s.text.strikethrough.strikethrough = true;
    s.text.link.underline = true;
    s.text.code.pixelSize = 14;
    s.text.code.families = QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                                       QStringLiteral("monospace")};
    s.text.autoComplete.color = QColor(0x9E, 0x9E, 0x9E);  // grey 500
    return s;
}

} // namespace

EditorTextStyle EditorTextStyle::mergedWith(const EditorTextStyle& o) const
{
    // Fields are listed by hand. One added to the struct needs its line here too, or merging drops
    // the upper layer's value.
    EditorTextStyle r = *this;
    over(r.families, o.families);
    over(r.pixelSize, o.pixelSize);
    over(r.weight, o.weight);
    over(r.italic, o.italic);
    over(r.underline, o.underline);
    over(r.strikethrough, o.strikethrough);
    over(r.color, o.color);
    over(r.background, o.background);
    over(r.lineHeight, o.lineHeight);
    return r;
}

QFont EditorTextStyle::font(qreal textScale) const
{
    QFont f;
    f.setFamilies(families.value_or(defaultEditorFontFamilies()));
    // QFont takes whole pixel sizes above zero. Size 14 at scale 1.25 gives 17.5 and becomes 18; a
    // result that rounds to 0 is raised to 1.
    f.setPixelSize(qMax(1, qRound(pixelSize.value_or(16) * textScale)));
    // QFont accepts weights from 1 to 1000, so values outside are pulled to the nearest end.
    f.setWeight(QFont::Weight(qBound(1, weight.value_or(400), 1000)));
    f.setItalic(italic.value_or(false));
    f.setUnderline(underline.value_or(false));
    f.setStrikeOut(strikethrough.value_or(false));
    // Subpixel positions keep the caret where the glyphs really are while typing.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QStringList defaultEditorFontFamilies()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Color Emoji")};
}

EditorStyle EditorStyle::light()
{
    EditorStyle s = commonStyle();
    s.isDark = false;
    const QColor text(0x1F, 0x23, 0x29);
    s.cursorColor = QColor(0x00, 0xBC, 0xF0);
    // Bold, italic, underline and strikethrough get no colour of their own, so they show the
    // colour of the layer below.
    s.text.normal.color = text;
    s.text.link.color = QColor(0x00, 0xBC, 0xF0);
    s.text.code.color = text;
    s.text.placeholder.color = QColor(0xA8, 0xAE, 0xB7);
    s.colors.background = QColor(0xFF, 0xFF, 0xFF);
    s.colors.listMarker = text;
    s.colors.quoteBar = QColor(0x00, 0xBC, 0xF0);
    s.colors.divider = QColor(0xE0, 0xE0, 0xE0);
    s.colors.checkboxBorder = QColor(0x8F, 0x95, 0x9E);
    s.colors.checkboxFill = QColor(0x00, 0xBC, 0xF0);
    s.colors.checkmark = QColor(0xFF, 0xFF, 0xFF);
    s.colors.checkedText = QColor(0x9E, 0x9E, 0x9E);
    s.colors.tableBorder = QColor(0xDD, 0xDF, 0xE3);
    s.colors.tableHandle = QColor(0xBD, 0xC1, 0xC7);
    s.colors.tableCellDefault = QColor(0xF7, 0xF8, 0xFA);
    s.colors.inlineCodeBackground = QColor(0xEF, 0xF1, 0xF4);
    s.colors.fallbackBackground = QColor(0xF5, 0xF6, 0xF7);
    s.colors.fallbackText = QColor(0x8F, 0x95, 0x9E);
    // The fourth number is alpha: 0x0D is 13 of 255, about 5% black, so what lies beneath shows
    // through.
    s.colors.blockHover = QColor(0x00, 0x00, 0x00, 0x0D);
    return s;
}

EditorStyle EditorStyle::dark()
{
    EditorStyle s = commonStyle();
    s.isDark = true;
    const QColor text(0xE3, 0xE6, 0xEA);
    s.cursorColor = QColor(0x3C, 0xC8, 0xF5);
    s.text.normal.color = text;
    s.text.link.color = QColor(0x3C, 0xC8, 0xF5);
    s.text.code.color = text;
    s.text.placeholder.color = QColor(0x6E, 0x75, 0x7E);
    s.colors.background = QColor(0x23, 0x26, 0x2B);
    s.colors.listMarker = text;
    s.colors.quoteBar = QColor(0x3C, 0xC8, 0xF5);
    s.colors.divider = QColor(0x4A, 0x4F, 0x56);
    s.colors.checkboxBorder = QColor(0x8A, 0x91, 0x9A);
    s.colors.checkboxFill = QColor(0x3C, 0xC8, 0xF5);
    s.colors.checkmark = QColor(0x1B, 0x1D, 0x21);
    s.colors.checkedText = QColor(0x80, 0x86, 0x8E);
    s.colors.tableBorder = QColor(0x44, 0x49, 0x50);
    s.colors.tableHandle = QColor(0x5F, 0x65, 0x6D);
    s.colors.tableCellDefault = QColor(0x2B, 0x2F, 0x35);
    s.colors.inlineCodeBackground = QColor(0x33, 0x37, 0x3D);
    s.colors.fallbackBackground = QColor(0x2C, 0x30, 0x36);
    s.colors.fallbackText = QColor(0x8A, 0x91, 0x9A);
    // White instead of black, at 18 of 255 (about 7%), since black would hardly show on the dark
    // background.
    s.colors.blockHover = QColor(0xFF, 0xFF, 0xFF, 0x12);
    return s;
}

EditorStyle EditorStyle::forTheme(bool dark)
{
    return dark ? EditorStyle::dark() : light();
}

EditorTextStyle runStyle(const EditorStyle& style, const EditorTextStyle& blockStyle, const Json& attributes)
{
    EditorTextStyle s = style.text.normal.mergedWith(blockStyle);
    if (!attributes.is_object() || attributes.empty())
        return s;
    // Counts a key only when it holds the boolean true. A string "true" or the number 1 is
    // ignored, and the type test keeps get<bool> from throwing.
    auto flag = [&](const char* key) {
        const auto it = attributes.find(key);
        return it != attributes.end() && it->is_boolean() && it->get<bool>();
    };
    if (flag(attrs::kCode)) {
        // Works on a copy, so the shared style stays as it is. A block at 32 pixels gives code at
        // 30, and normal text at 16 gives 14. Sizes below 2 end at 0, which font() raises to 1.
        EditorTextStyle code = style.text.code;
        // Inline code follows the size of its block (a heading's code is large), two below it.
        code.pixelSize = qMax<qreal>(0, s.pixelSize.value_or(style.baseFontSize()) - 2);
        // A background set in the code style wins over the general inline code colour.
        if (!code.background)
            code.background = style.colors.inlineCodeBackground;
        // Both built-in themes set a code colour, so this layer also replaces the block's own text
        // colour.
        s = s.mergedWith(code);
    }
    if (flag(attrs::kBold))
        s = s.mergedWith(style.text.bold);
    if (flag(attrs::kItalic))
        s = s.mergedWith(style.text.italic);
    if (flag(attrs::kUnderline))
        s = s.mergedWith(style.text.underline);
    if (flag(attrs::kStrikethrough))
        s = s.mergedWith(style.text.strikethrough);
    // The link layer comes before the font colour, so a coloured link shows the run's colour and
    // keeps the link's underline.
    if (const auto it = attributes.find(attrs::kHref); it != attributes.end() && it->is_string())
        s = s.mergedWith(style.text.link);
    if (const auto it = attributes.find(attrs::kFontColor); it != attributes.end() && it->is_string()) {
        // Text that does not parse as a colour leaves the colour of the layers below.
        if (const auto c = parseColorText(toQString(it->get<std::string>())))
            s.color = *c;
    }
    // Comes after the code layer, so a highlight replaces the box colour behind inline code.
    if (const auto it = attributes.find(attrs::kBgColorInline); it != attributes.end() && it->is_string()) {
        if (const auto c = parseColorText(toQString(it->get<std::string>())))
            s.background = *c;
    }
    if (const auto it = attributes.find(attrs::kFontFamily); it != attributes.end() && it->is_string()) {
        const QString family = toQString(it->get<std::string>());
        if (!family.isEmpty()) {
            // The chosen family goes in front and the others stay as fallbacks for glyphs it
            // lacks. In a code run those are the monospace families.
            QStringList families = s.families.value_or(defaultEditorFontFamilies());
            families.prepend(family);
            s.families = families;
        }
    }
    return s;
}

} // namespace ltt::editor
