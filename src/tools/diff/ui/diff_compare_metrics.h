#pragma once

// The sizes of the side-by-side view and the colours of the three kinds of text, light and dark.

#include "tools/diff/diff_alignment.h"

#include <QColor>

namespace ltt::diff {

struct DiffCompareMetrics {
    static constexpr int kHeaderPadding = 12;
    static constexpr int kHeaderGap = 10;
    static constexpr int kIconSize = 20;
    static constexpr int kNameFontSize = 14;
    static constexpr int kCaptionFontSize = 12;
    static constexpr int kPillFontSize = 11;
    static constexpr int kPillHorizontalPadding = 8;
    static constexpr int kPillHeight = 20;
    static constexpr int kPillRadius = 10;
    static constexpr double kPillFillOpacity = 0.12;
    static constexpr int kCodeFontSize = 13;
    static constexpr int kNumberPadding = 8;
    // around the text, right of the rule
    static constexpr int kTextMargin = 6;
    // the row tint: the first segment's background colour at this opacity
    static constexpr double kRowTintOpacity = 0.05;
};

// The text colour and the background of one kind of text (transparent for `unchanged`).
struct DiffTypeColors {
    QColor text;
    QColor background;
};

[[nodiscard]] DiffTypeColors diffTypeColors(DiffBlockType type, bool dark);

} // namespace ltt::diff
