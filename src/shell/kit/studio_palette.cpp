/*
 * Holds two fixed colour sets, one light and one dark, and picks between them by the theme in
 * force at the moment of the call. Each set is built on first use and handed out by reference, so
 * a reference kept by a caller stays with its own set when the theme changes. A widget therefore
 * fetches the palette again in its change callback.
 */
#include "shell/kit/studio_palette.h"

#include "shell/kit/kit_widget.h"
#include "shell/kit/theme.h"

namespace ltt {

const StudioPalette& lightStudioPalette()
{
    static const StudioPalette palette {
        false,
        QColor(0x00, 0x7A, 0xFF),
        QColor(0xFC, 0xFC, 0xFC),
        QColor(0xFF, 0xFF, 0xFF),
        QColor(0x8E, 0x8E, 0x93),
        QColor(0x1C, 0x1C, 0x1E),
        QColor(0x6B, 0x72, 0x80),
        QColor(0xF7, 0xF7, 0xF9),
        QColor(0xFF, 0xFF, 0xFF),
        QColor(0xF2, 0xF2, 0xF7),
        QColor(0xE5, 0xE5, 0xEA),
        QColor(0, 0, 0, 28),
    };
    return palette;
}

const StudioPalette& darkStudioPalette()
{
    static const StudioPalette palette {
        true,
        QColor(0x0A, 0x84, 0xFF),
        QColor(0x3A, 0x3A, 0x3C),
        QColor(0x48, 0x48, 0x4A),
        QColor(0x8E, 0x8E, 0x93),
        QColor(0xF2, 0xF2, 0xF7),
        QColor(0xA1, 0xA1, 0xAA),
        QColor(0x1C, 0x1C, 0x1E),
        QColor(0x2C, 0x2C, 0x2E),
        QColor(0x3A, 0x3A, 0x3C),
        QColor(0x48, 0x48, 0x4A),
        QColor(0, 0, 0, 90),
    };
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
    // Theme changes that leave light or dark as it was are dropped; the lambda is mutable because
    // it remembers the last value seen.
    onThemeChanged(widget, [react = std::move(react), dark = isDarkTheme()]() mutable {
        if (isDarkTheme() == dark)
            return;
        dark = isDarkTheme();
        react();
    });
}

} // namespace ltt
