/*
 * Gathers the compile-time constants that the settings widgets share, so that a value changed here
 * reaches each place that uses it. Nothing needs an instance: the sources alias the struct as M
 * and read its static members.
 */
#pragma once

// The sizes the settings dialog and its pages are drawn with.

namespace ltt::settings {

struct SettingsMetrics {
    // Dialog frame: a box of 70 % of the window, its width kept between 320 and 760.
    static constexpr double kBoxFraction = 0.7;
    // At 70 %, a window 1000 wide gives a box of 700; one of 400 gives 280, raised to 320; one of
    // 1200 gives 840, cut to 760.
    static constexpr int kMinBoxWidth = 320;
    static constexpr int kMaxBoxWidth = 760;
    static constexpr int kDialogRadius = 8;
    static constexpr int kFrameTop = 12;
    static constexpr int kFrameBottom = 16;

    static constexpr int kTitleSize = 20;
    static constexpr int kTitleHorizontal = 16;
    static constexpr int kTitleTop = 12;
    static constexpr int kTitleBottom = 16;
    static constexpr int kBodyHorizontal = 16;

    // Page menu.
    static constexpr int kMenuWidth = 200;
    // Added below each entry, the last included: four entries of 40 with their gaps take 200 in
    // height.
    static constexpr int kMenuGap = 10;
    static constexpr int kMenuIcon = 16;
    static constexpr int kMenuLabelSize = 14;
    // A font weight, not a size.
    static constexpr int kMenuLabelWeight = 600;
    static constexpr int kMenuEntryHeight = 40;
    static constexpr int kMenuTileRadius = 5;
    // Rounds the hover fill, which is painted over the selected tile and its own radius.
    static constexpr int kMenuHoverRadius = 6;
    static constexpr int kPageGap = 10;

    // Option rows and drop-downs.
    static constexpr int kRowTitleSize = 14;
    static constexpr int kRowDescriptionSize = 10;
    static constexpr int kResetButton = 24;
    static constexpr int kPopupMinWidth = 80;
    static constexpr int kPopupMaxWidth = 160;
    // Passed with the two widths as the pop-up's constraints; 400 leaves room for twelve entries
    // of 32, before any padding.
    static constexpr int kPopupMaxHeight = 400;
    static constexpr int kPopupEntryHeight = 32;
    static constexpr int kCheckIcon = 16;

    // Files page.
    static constexpr int kSectionTitleSize = 13;
    static constexpr int kPathHeight = 20;
    static constexpr int kPathSize = 12;
    static constexpr int kOpenFolderButton = 30;
    static constexpr int kOpenFolderGapAfter = 32;
    static constexpr int kCacheSizeLine = 26;
    static constexpr int kCacheSizeText = 20;
    static constexpr int kClearButtonWidth = 60;
    static constexpr int kClearGapAfter = 18;

    // Shortcut page.
    static constexpr int kRetryButton = 30;

    // Upgrade and user pages.
    static constexpr int kLogo = 88;
    static constexpr int kAppNameSize = 16;
    static constexpr int kAppNameWeight = 800;
    static constexpr int kHoverAvatar = 56;
    static constexpr int kHoverIcon = 32;
    static constexpr int kSignOutWidth = 160;
    static constexpr int kIconDialogArea = 300;
    static constexpr int kIconColumns = 5;
    static constexpr int kIconSpacing = 4;
    static constexpr int kIconPadding = 20;
    static constexpr int kIconTile = 60;
    static constexpr int kIconTileRadius = 8;
    static constexpr int kRemoveTileRadius = 6;
    // Milliseconds, unlike the sizes above.
    static constexpr int kRelaunchDelayMs = 1000;
};

} // namespace ltt::settings
