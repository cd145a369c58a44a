/*
 * Holds the sizes, durations and accent colours of the result views in one struct of static
 * members, which the view sources alias as M. The values are fixed and do not follow the theme.
 */
#pragma once

// What the result views fix of their looks.

#include <QColor>

namespace ltt::market {

struct ResultViewMetrics {
    static constexpr double kTextSize = 14;
    static constexpr double kLineHeight = 1.4;
    // Heading level n is found at index n - 1, so h1 is 22 and h5 is 14; resultTextStyleSheet
    // loops over exactly these five.
    static constexpr int kHeadingSizes[5] = {22, 20, 18, 16, 14};
    static constexpr int kBlockSpacing = 12;
    static constexpr int kListIndent = 24;
    static constexpr double kReasoningLineHeight = 1.5;

    static constexpr int kCardRadius = 16;
    static constexpr int kCardMargin = 16;
    static constexpr int kCardPadding = 16;
    static constexpr int kBarButton = 28;
    static constexpr int kBarIcon = 16;
    static constexpr int kBarGap = 4;
    static constexpr int kImageHeight = 200;
    static constexpr int kCaptionSize = 12;

    // The output card's hover glow, and how long one pulse lasts each way.
    static constexpr int kPulseMs = 2000;
    static constexpr double kPulseLow = 0.5;
    static constexpr double kPulseHigh = 1.0;
    static constexpr int kHeightQuietMs = 100;

    // The edit dialog.
    static constexpr int kHeaderHeight = 52;
    static constexpr int kToolbarHeight = 48;
    static constexpr int kEditorBottomReserve = 54;
    static constexpr int kMinEditorHeight = 300;
    static constexpr int kWindowBottomGap = 16;
    static constexpr int kFadeMs = 300;

    // QColor built from such a number ignores the alpha byte and is opaque; callers add
    // transparency with withAlpha.
    static QColor glow() { return QColor(0xFF9500); }
    static QColor amber() { return QColor(0xFFC107); }
    static QColor failure() { return QColor(0xE53935); }
};

} // namespace ltt::market
