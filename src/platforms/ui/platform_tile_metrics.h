#pragma once

// The sizes of the platform tiles and of their login dialog.

namespace ltt::platforms {

struct PlatformTileMetrics {
    static constexpr int kLogoSize = 48;
    static constexpr int kLogoRadius = 12;
    static constexpr int kNameGap = 8;
    static constexpr int kNameFontSize = 13;
    static constexpr int kTileWidth = 96;
    static constexpr int kTilePadding = 8;
    // The login dialog takes this share of the window's width and of its height.
    static constexpr double kLoginDialogShare = 0.8;
};

} // namespace ltt::platforms
