/*
 * Holds compile-time constants, grouped by the part of the screens they belong to. Some depend on
 * each other, such as the positions of the home view's layers, so they have to be changed
 * together.
 */
#pragma once

// The sizes the market screens fix, in logical pixels and milliseconds.

namespace ltt::market {

// Positions count from the top of MarketCardGrid. The banner ends at 8 + 150 = 158 and the search
// bar at 166 + 60 = 226, so the menu at 230 opens just below the bar and covers the tiles from 240
// on.
struct MarketHomeMetrics {
    static constexpr int kTileAreaTop = 240;
    static constexpr int kSearchBarTop = 166;
    static constexpr int kSearchBarHeight = 60;
    static constexpr int kBannerFadeMs = 1000;
    static constexpr int kSearchBarFadeDelayMs = 800;
    static constexpr int kSearchBarFadeMs = 500;
    static constexpr int kMenuTop = 230;
    static constexpr int kMenuHeight = 300;
    static constexpr int kEmptyPicture = 240;
    // The side of the square drawing and also the height of the whole banner.
    static constexpr int kBannerDrawing = 150;
};

struct TypewriterMetrics {
    static constexpr int kStepMs = 150;
    static constexpr int kExtraSteps = 8; // the blinking cursor after the last character
};

struct CardTileMetrics {
    // cardGridColumns() divides by this, so it must not be 0.
    static constexpr int kCellWidth = 260;
    static constexpr int kGap = 12;
    static constexpr double kAspectRatio = 1.1; // width to height
    static constexpr int kSideMargin = 16;
    static constexpr int kVerticalMargin = 12;
    static constexpr int kRadius = 15;
    static constexpr int kIcon = 48;
    static constexpr int kIconRadius = 30;
    static constexpr int kHoverRise = 5;
    static constexpr int kHoverMs = 100;
};

struct CardListMetrics {
    static constexpr int kWidth = 280;
    static constexpr int kHeaderHeight = 56;
    static constexpr int kIcon = 30;
};

struct ConversationMetrics {
    static constexpr int kListPadding = 12;
    static constexpr int kEndBlock = 180;
    static constexpr int kSideSpace = 48;
    static constexpr int kRecordSide = 32;
    static constexpr int kRecordRadius = 18;
    static constexpr int kStreamRadius = 17;
    static constexpr int kWelcomeIcon = 80;
    static constexpr int kWelcomeIconRadius = 40;
    static constexpr double kScrollButtonShare = 0.2; // of the window height
};

struct SwitchDialogMetrics {
    static constexpr int kWidth = 380;
};

} // namespace ltt::market
