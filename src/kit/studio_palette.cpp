/*
 * Holds one light and one dark set of studio colours and hands out the one that fits the theme's
 * brightness. Each set is built on first use and never changed, so a reference taken from
 * studioPalette() keeps its old tones after a flip and has to be fetched again.
 */
#include "kit/studio_palette.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

namespace ltt {

namespace {

// Each role's light tone beside its dark one, in the order of the struct's fields.
StudioPalette studioPaletteOf(bool dark)
{
    const auto tone = [dark](QColor light, QColor darkTone) { return dark ? darkTone : light; };
    // The values go in by position, and every field after the first is a QColor: two swapped lines
    // would still compile and only show as wrong colours.
    return StudioPalette {
        dark,
        tone(QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF)), // accentBlue
        tone(QColor(0xFC, 0xFC, 0xFC), QColor(0x3A, 0x3A, 0x3C)), // cardFill
        tone(QColor(0xFF, 0xFF, 0xFF), QColor(0x48, 0x48, 0x4A)), // cardHoverFill
        tone(QColor(0x8E, 0x8E, 0x93), QColor(0x8E, 0x8E, 0x93)), // outlineGrey
        tone(QColor(0x1C, 0x1C, 0x1E), QColor(0xF2, 0xF2, 0xF7)), // text
        tone(QColor(0x6B, 0x72, 0x80), QColor(0xA1, 0xA1, 0xAA)), // secondaryText
        tone(QColor(0xF7, 0xF7, 0xF9), QColor(0x1C, 0x1C, 0x1E)), // panelFill
        tone(QColor(0xFF, 0xFF, 0xFF), QColor(0x2C, 0x2C, 0x2E)), // sectionFill
        tone(QColor(0xF2, 0xF2, 0xF7), QColor(0x3A, 0x3A, 0x3C)), // mutedFill
        tone(QColor(0xE5, 0xE5, 0xEA), QColor(0x48, 0x48, 0x4A)), // divider
        tone(QColor(0, 0, 0, 28), QColor(0, 0, 0, 90)),           // shadow
    };
}

} // namespace

const StudioPalette& lightStudioPalette()
{
    static const StudioPalette palette = studioPaletteOf(false);
    return palette;
}

const StudioPalette& darkStudioPalette()
{
    static const StudioPalette palette = studioPaletteOf(true);
    return palette;
}

const StudioPalette& studioPalette()
{
    return isDarkTheme() ? darkStudioPalette() : lightStudioPalette();
}

QColor accentBlue(const StudioPalette& palette)
{
    return palette.accentBlue;
}

void onStudioPaletteChanged(QWidget* widget, std::function<void()> react)
{
    onThemeChanged(widget, [react = std::move(react), dark = isDarkTheme()]() mutable {
        if (isDarkTheme() == dark)
            return;
        // The new brightness is stored before react() runs, so later notices of the same
        // transition return early.
        dark = isDarkTheme();
        react();
    });
}

} // namespace ltt
