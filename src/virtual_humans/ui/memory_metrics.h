#pragma once

// The sizes of the memory section of a persona's profile and of its dialogs, and the one colour
// of its own: the frame of a file drag over the upload card.

#include <QColor>

namespace ltt::virtual_humans {

struct MemoryMetrics {
    // The section's row: the upload card 2 parts (at most 400 wide), the grid 3 parts.
    static constexpr int kRowHeight = 380;
    static constexpr int kUploadStretch = 2;
    static constexpr int kGridStretch = 3;
    static constexpr int kUploadMaxWidth = 400;
    static constexpr int kRowGap = 16;
    // The grid: one column per 180 px of width, square cells 8 apart.
    static constexpr int kCellWidth = 180;
    static constexpr int kCellGap = 8;
    static constexpr int kLoadMoreSlack = 200;
    static constexpr double kCardRadius = 12;
    static constexpr int kCardIcon = 56;
    static constexpr int kActionIcon = 16;
    static constexpr int kActionButton = 30;
    // The dialogs.
    static constexpr int kPreviewWidth = 600;
    static constexpr int kPreviewHeight = 800;
    static constexpr int kUploadDialogWidth = 600;
    static constexpr int kTabContentHeight = 300;
    static constexpr int kRenameWidth = 460;
    static constexpr int kNameLimit = 100;
};

// The frame of the upload card while local files are dragged over it.
inline QColor memoryDropFrameColor()
{
    return QColor(0x16, 0x77, 0xFF);
}

} // namespace ltt::virtual_humans
