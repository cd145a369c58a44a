/*
 * Turns a theme, a palette, the document's appearance and a layout direction into the style
 * structs that the editor, slash menu and floating toolbars take. A builder holds its own copies
 * of these inputs and its build methods are const, so they can be called in any order and each
 * returns a fresh struct. The dark or light choice comes from the palette's brightness through
 * isDark(), while accent and surface colours come from the theme or from literals here. The video
 * editor's style is derived from the article's, but its toolbar is set up separately.
 */
#include "editor/editor_style_builder.h"

#include "editor/view/standard_blocks.h"

namespace ltt::editor {

namespace {

const QColor kGrey500(0x9E, 0x9E, 0x9E);
const QColor kGrey800(0x42, 0x42, 0x42);
const QColor kLightBlue(0x03, 0xA9, 0xF4);

// Resolves the stored preference to a Qt direction. With no preference the layout's direction
// wins, which differs from an explicit auto_: that one returns LayoutDirectionAuto whatever the
// layout is.
Qt::LayoutDirection textDirectionOf(const std::optional<AppTextDirection>& direction, Qt::LayoutDirection layout)
{
    if (!direction)
        return layout;
    switch (*direction) {
    case AppTextDirection::auto_:
        return Qt::LayoutDirectionAuto;
    case AppTextDirection::rtl:
        return Qt::RightToLeft;
    // Leaves the switch for the final return, which also gives the function a result for a value
    // outside the listed cases.
    case AppTextDirection::ltr:
        break;
    }
    return Qt::LeftToRight;
}

} // namespace

EditorStyleBuilder::EditorStyleBuilder(AppColors colors, ApplicationTheme theme, DocumentAppearance document,
                                       Qt::LayoutDirection layoutDirection)
    : m_colors(std::move(colors)), m_theme(std::move(theme)), m_document(std::move(document)),
      m_layoutDirection(layoutDirection)
{
}

// Takes the colours and theme as they are at the call. The builder does not follow later theme
// changes, so a caller needs a new one after a switch.
EditorStyleBuilder EditorStyleBuilder::current(DocumentAppearance document, Qt::LayoutDirection layoutDirection)
{
    return EditorStyleBuilder(appColors(), applicationTheme(), std::move(document), layoutDirection);
}

// Starts from the preset for the brightness and overwrites selected fields; whatever is not
// assigned here keeps the preset's value.
EditorStyle EditorStyleBuilder::buildEditorStyle() const
{
    const qreal base = m_document.fontSize;
    const QColor text = m_colors.text;
    EditorStyle s = EditorStyle::forTheme(isDark());
    // QMarginsF takes left, top, right, bottom, so only the sides are inset here.
    s.padding = QMarginsF(EditorPageMetrics::kArticleLeftInset, 0, EditorPageMetrics::kArticleRightInset, 0);
    s.cursorColor = m_theme.primaryColor;
    s.cursorWidth = 2;
    // The last argument is alpha: 0x35 is 53 of 255, about 21 %, so the selected text stays
    // readable through the fill.
    s.selectionColor = QColor(0x6F, 0xC9, 0xE7, 0x35);
    s.defaultTextDirection = textDirectionOf(m_document.defaultTextDirection, m_layoutDirection);
    s.textScale = 1.0;
    s.text.normal.pixelSize = base;
    s.text.normal.color = text;
    s.text.normal.lineHeight = 1.5;
    s.text.bold.weight = EditorPageMetrics::kHeadingWeight;
    s.text.link.underline = true;
    s.text.link.color = m_theme.primaryColor;
    s.text.code.color = text;
    // Code is set two pixels smaller than the body: a base of 14 gives 12. The clamp keeps a tiny
    // base from going negative, so a base of 1 gives 0 instead of -1.
    s.text.code.pixelSize = std::max<qreal>(0, base - 2);
    s.text.autoComplete.color = kGrey500;
    s.text.placeholder.color = m_colors.hint;
    s.text.placeholder.pixelSize = base;
    s.colors.background = m_colors.surface;
    s.colors.listMarker = text;
    s.colors.tableCellDefault = m_colors.tableCellDefault;
    return s;
}

// Replaces only the padding, so any change to the article style reaches the video editor too.
EditorStyle EditorStyleBuilder::buildVideoEditorStyle() const
{
    EditorStyle s = buildEditorStyle();
    s.padding = QMarginsF(EditorPageMetrics::kVideoInset, 0, EditorPageMetrics::kVideoInset, 0);
    return s;
}

SlashMenuStyle EditorStyleBuilder::buildSlashMenuStyle() const
{
    SlashMenuStyle s;
    const bool dark = isDark();
    s.backgroundColor = m_theme.cardColor;
    s.itemTextColor = m_colors.text;
    s.itemIconColor = m_colors.text;
    s.selectedTextColor = m_theme.colorScheme.onSurface;
    s.selectedIconColor = m_theme.colorScheme.onSurface;
    // The theme's own hover fill, so the highlighted row reads like a hovered row elsewhere.
    s.selectedBackgroundColor = m_colors.hover;
    s.unselectedLabelColor = dark ? QColor(0xBB, 0xC3, 0xCD) : QColor(0x33, 0x33, 0x33);
    s.dividerColor = dark ? QColor(0x3A, 0x3F, 0x44) : QColor(0x00, 0xBC, 0xF0);
    // Copies the divider's colour, so it has to come after the line that sets it. The icon colour
    // below depends on the button text colour in the same way.
    s.linkBorderColor = s.dividerColor;
    s.invalidLinkColor = QColor(0xE5, 0x39, 0x35);
    s.buttonColor = QColor(0x00, 0xBC, 0xF0);
    s.buttonTextColor = dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x33, 0x33, 0x33);
    s.buttonIconColor = s.buttonTextColor;
    s.buttonBorderColor = QColor(0x00, 0xBC, 0xF0);
    s.tabIndicatorColor = QColor(0x00, 0xBC, 0xF0);
    return s;
}

// The preset supplies the fields not set here; the colours, border, height and direction are then
// fixed for the application.
FloatingToolbarStyle EditorStyleBuilder::buildToolbarStyle() const
{
    FloatingToolbarStyle s = isDark() ? FloatingToolbarStyle::dark() : FloatingToolbarStyle::light();
    s.backgroundColor = isDark() ? kGrey800 : QColor(Qt::white);
    s.activeColor = kLightBlue;
    s.iconColor = isDark() ? QColor(Qt::white) : QColor(Qt::black);
    if (isDark()) {
        // A default QColor is invalid, and together with the zero width it leaves the dark toolbar
        // without a border.
        s.borderColor = QColor();
        s.borderWidth = 0;
    } else {
        s.borderColor = withAlpha(kGrey500, 0.3);
        s.borderWidth = 0.5;
    }
    s.height = EditorPageMetrics::kToolbarHeight;
    s.direction = m_layoutDirection;
    return s;
}

// Begins from a default-constructed style, not from the dark or light preset, and has no
// brightness branch. The direction is fixed as well: m_layoutDirection has no effect here.
FloatingToolbarStyle EditorStyleBuilder::buildVideoToolbarStyle() const
{
    FloatingToolbarStyle s;
    s.backgroundColor = m_theme.colorScheme.surface;
    s.activeColor = kLightBlue;
    s.iconColor = QColor(Qt::white);
    s.height = EditorPageMetrics::kToolbarHeight;
    s.direction = Qt::LeftToRight;
    return s;
}

EditorTextStyle EditorStyleBuilder::buildHeadingStyle(int level) const
{
    return standardHeadingStyle(level, m_document.fontSize);
}

// Called without an argument, it leaves the weight unset too, so the style overrides nothing of
// its own.
EditorTextStyle EditorStyleBuilder::baseTextStyle(std::optional<int> weight) const
{
    EditorTextStyle s;
    s.weight = weight;
    return s;
}

} // namespace ltt::editor
