#pragma once

// The colours and sizes of the comparison page, its state views, its rendered view and its file
// list, light and dark side by side. The page's theme picks one of the two palettes; the views
// read their colours only from here.

#include <QColor>

namespace ltt::diff {

struct ComparisonPalette {
    bool dark = false;
    QColor background;    // behind the views and the panel's column
    QColor card;          // cards of the state views, slots, rows and the rendered panes
    QColor cardBorder;    // outlines of cards and empty slots
    QColor divider;       // rules between the panel's sections, the panes and the header
    QColor text;          // titles and file names
    QColor secondaryText; // explanations, captions, ages
    QColor hint;          // greyed labels: the disabled swap button, empty slot texts
    QColor blue;          // the tips and analysing accents, filled buttons, the toggle
    QColor orange;        // the identical view's accent and the toggle in its diff mode
    QColor red;           // the error view's accent
    QColor leftSide;      // the left slot, its rows and badges
    QColor rightSide;     // the right slot, its rows and badges
    QColor filledSlotBorder;
    QColor dropTarget;    // the 2 px border of a slot a file is dragged over
    QColor chipComplete;  // the count chip with both files chosen
    QColor chipPartial;   // the count chip below two files
    QColor placeholder;   // a dragged row's place in the list
    QColor codeBackground;
};

[[nodiscard]] const ComparisonPalette& comparisonPalette(bool dark);

struct ComparisonMetrics {
    static constexpr int kPanelWidth = 320;
    static constexpr int kHeaderHeight = 56;
    static constexpr int kSlotHeight = 160;
    static constexpr int kSwapHeight = 48;
    static constexpr int kRowIcon = 32;
    static constexpr int kDragCardWidth = 200;
    static constexpr int kDragPlaceholderHeight = 60;
    static constexpr int kBadge = 64;
    static constexpr int kCardRadius = 12;
    static constexpr int kCardPadding = 32;
    static constexpr int kStateCardWidth = 440;
    static constexpr int kToggleFadeMs = 180;
    static constexpr int kRowAnimationMs = 180;
    static constexpr int kSwapAnimationMs = 250;
    static constexpr int kBodyTextSize = 13;
};

} // namespace ltt::diff
