#pragma once

// The sizes the cloud-space screens fix, and the few colours they derive from the theme's roles.

#include <QColor>

namespace ltt::workspace {

struct FilesPageMetrics {
    // header
    static constexpr int kHeaderHeight = 56;
    static constexpr int kHeaderPadding = 16;
    static constexpr int kTabGap = 8;
    static constexpr int kTabHorizontalPadding = 14;
    static constexpr int kTabIndicatorHeight = 2;
    static constexpr int kTabFontSize = 14;
    static constexpr int kTabAnimationMs = 300;
    static constexpr int kAddIcon = 20;
    static constexpr int kAddGap = 8;
    static constexpr int kAddFontSize = 14;
    // usage
    static constexpr int kUsagePadding = 16;
    static constexpr int kUsageGap = 8;
    static constexpr int kUsageBarWidth = 100;
    static constexpr int kUsageBarHeight = 8;
    static constexpr int kUsageBarRadius = 4;
    static constexpr int kUsageSpinner = 24;
    static constexpr int kUsageFontSize = 12;
    // grid
    static constexpr int kGridPadding = 8;
    static constexpr int kTileMaxWidth = 180;
    static constexpr int kTileSpacing = 8;
    static constexpr int kTileAspectWidth = 9;
    static constexpr int kTileAspectHeight = 11;
    static constexpr int kTileRadius = 12;
    static constexpr int kSelectedBorder = 3;
    static constexpr int kSelectedInnerRadius = 9;
    static constexpr int kTileTextGap = 4;
    static constexpr int kTileFontSize = 10;
    static constexpr int kTileBrokenIcon = 80;
    static constexpr int kScrollToEndMs = 300;
    static constexpr int kLoadMoreWidth = 80;
    static constexpr int kLoadMoreHeight = 36;
    static constexpr int kLoadMoreMargin = 8;
    static constexpr int kLoadMoreIcon = 20;
    // empty state
    static constexpr int kEmptyPadding = 48;
    static constexpr int kEmptyCircle = 120;
    static constexpr int kEmptyIcon = 52;
    static constexpr int kEmptyTitleSize = 20;
    static constexpr int kEmptySubtitleSize = 16;
    // detail panel
    static constexpr int kPanelPadding = 16;
    static constexpr int kPreviewHeight = 220;
    static constexpr int kPreviewPadding = 16;
    static constexpr int kPreviewRadius = 8;
    static constexpr int kPreviewBrokenIcon = 50;
    static constexpr int kNameFontSize = 13;
    static constexpr int kLabelFontSize = 12;
    static constexpr int kActionsTop = 24;
    static constexpr int kActionGap = 8;
    static constexpr int kStackPadding = 24;
    static constexpr int kStackCards = 3;
    static constexpr double kStackTurnDegrees = 8;
    static constexpr int kStackShift = 5;
    static constexpr int kStackIcon = 100;
    static constexpr int kProbeTimeoutMs = 10'000;
    // dialogs
    static constexpr int kFilePreviewPadding = 32;
    static constexpr int kFilePreviewIcon = 100;
    static constexpr double kImagePreviewShare = 0.8;
};

// The ground behind file icons: a light grey on the light theme, a lifted surface on the dark.
QColor fileGroundColor();
// The 3 px mark of a selected tile.
inline QColor selectionMarkColor() { return QColor::fromRgba(0xFF2196F3); }
// The broken-picture glyph.
inline QColor brokenPictureColor() { return QColor::fromRgba(0xFFE53935); }
// The track of the usage bar.
QColor usageTrackColor();

} // namespace ltt::workspace
