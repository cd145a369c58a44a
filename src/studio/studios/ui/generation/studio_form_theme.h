#pragma once

// The dark or light look of the studio forms (the one-click generation dialog and its sections),
// picked by the theme's brightness alone, like the other studio views.

#include <QColor>

namespace ltt::studio {

struct StudioFormTheme {
    bool dark = false;
    QColor dialogFill;    // the dialog panel
    QColor sectionFill;   // cards inside the panes (strategy, capabilities, presets)
    QColor fieldFill;     // text fields
    QColor border;        // field and card borders
    QColor divider;       // the line between the panes and above the footer
    QColor text;          // labels, titles, field text
    QColor secondaryText; // hints, subtitles, counters in range
    QColor accent;        // selection, primary button, badges
    QColor accentSoft;    // the tint of selected cards and chips
    QColor danger;        // the required mark, counters out of range, the field's error
    QColor warning;       // the timed-out view's icon and its circle
    QColor shadow;        // soft shadows of selected chips and hovered cards
    QColor scrim;         // the dimming over the blurred panel while generating

    static StudioFormTheme of(bool isDarkTheme);
};

struct StudioFormMetrics {
    static constexpr int kDialogWidth = 1000;
    static constexpr int kDialogMinWidth = 800;
    static constexpr int kDialogMaxWidth = 1200;
    static constexpr int kDialogMaxHeight = 1160;
    static constexpr double kDialogRadius = 20;
    static constexpr double kCardRadius = 12;
    static constexpr int kPaneMargin = 24;
    static constexpr int kSectionGap = 20;
    static constexpr int kChipGap = 8;
    static constexpr int kPresetGap = 12;
    static constexpr int kPresetFadeMs = 240;
    static constexpr int kPresetLookMs = 200;
    static constexpr int kHoverMs = 200;
};

} // namespace ltt::studio
