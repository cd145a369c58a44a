#pragma once

// The fixed light and dark colours of the studio, task and notification views. They keep their
// own values rather than the application's roles: those views were drawn against these exact
// tones, and pick the set by the theme's brightness alone.

#include <QColor>

#include <functional>

class QWidget;

namespace ltt {

struct StudioPalette {
    bool dark = false;
    QColor accentBlue;    // selection, links, primary buttons of the studio views
    QColor cardFill;      // a card at rest
    QColor cardHoverFill; // a card under the pointer
    QColor outlineGrey;   // card borders, drawn at 10 % or 30 %
    QColor text;          // titles and values
    QColor secondaryText; // descriptions, captions, relative times
    QColor panelFill;     // panels behind their cards
    QColor sectionFill;   // boxes inside a panel
    QColor mutedFill;     // grey notice boxes
    QColor divider;       // hairlines between rows and columns
    QColor shadow;        // soft shadows of hovered and selected cards
};

const StudioPalette& lightStudioPalette();
const StudioPalette& darkStudioPalette();
// The set of the application theme's brightness now.
const StudioPalette& studioPalette();
// (10, 132, 255) on the dark set, (0, 122, 255) on the light one.
QColor accentBlue(const StudioPalette& palette = studioPalette());

// Runs `react` in `widget`'s context when the theme's brightness flips (once per change, not at
// every frame of the transition): the studio colours are picked by brightness alone.
void onStudioPaletteChanged(QWidget* widget, std::function<void()> react);

} // namespace ltt
