#pragma once

// The sizes of the ability screens and the colours of their own: the two statuses (active green,
// inactive orange; mounted shares the green), the centre's blue and the danger red of deletions,
// each with its light and dark variant.

#include "kit/theme.h"
#include "models/soft_capability.h"

#include <QColor>

namespace ltt::virtual_humans {

struct CapabilityMetrics {
    // Dialogs: create and edit 640 × 760, copy 600 × 700.
    static constexpr int kDialogWidth = 640;
    static constexpr int kDialogHeight = 760;
    static constexpr int kCopyDialogWidth = 600;
    static constexpr int kCopyDialogHeight = 700;
    static constexpr double kDialogRadius = 16;
    static constexpr int kDialogPadding = 24;
    static constexpr int kNameLimit = 100;
    static constexpr int kDescriptionLimit = 200;
    static constexpr int kPromptLimit = 1000;
    static constexpr int kSectionMs = 300;
    // Cards.
    static constexpr double kCardRadius = 14;
    static constexpr int kCardPadding = 16;
    static constexpr int kMenuButton = 36;
    static constexpr int kPromptPreviewHeight = 70;
    static constexpr int kHoverMs = 300;
    static constexpr double kHoverScale = 1.02;
    static constexpr int kCheckMs = 150;
    static constexpr int kEnterMs = 250;
    // Grid.
    static constexpr int kGridSideMargin = 32;
    static constexpr int kGridTopMargin = 24;
    static constexpr int kGridSpacing = 16;
    static constexpr double kTileAspect = 0.7; // width / height
    // Page.
    static constexpr int kPageHeaderHeight = 72;
    static constexpr int kFilterHeight = 40;
    // A studio member's panels: the two detail dialogs, the member panel's rows, the mount list.
    static constexpr int kSheetWidth = 480;
    static constexpr int kMemberRowLimit = 20;
    static constexpr int kPromptPreviewUnits = 200;
    static constexpr int kPromptBoxMin = 80;
    static constexpr int kPromptBoxMax = 200;
    static constexpr int kRowChipLimit = 2;
    static constexpr int kLoadMoreDistance = 200;
    // The management centre: the tab frame and label changes, the chips, the body's entry.
    static constexpr int kTabFrameMs = 350;
    static constexpr int kTabLabelMs = 300;
    static constexpr int kChipMs = 200;
    static constexpr int kEntryDelayMs = 50;
    static constexpr int kEntryMs = 300;
};

// The status colours: the badge, the status button and the status choices.
inline QColor capabilityStatusColor(CapabilityStatus status, bool dark = isDarkTheme())
{
    if (status == CapabilityStatus::active)
        return dark ? QColor(0x4A, 0xDE, 0x80) : QColor(0x16, 0xA3, 0x4A);
    return dark ? QColor(0xFB, 0x92, 0x3C) : QColor(0xEA, 0x58, 0x0C);
}

// The centre's blue: the selected tab and the "全部" chip.
inline QColor capabilityAccentColor(bool dark = isDarkTheme())
{
    return dark ? QColor(0x60, 0xA5, 0xFA) : QColor(0x25, 0x63, 0xEB);
}

// Deletions: the menu entry, the batch action and the confirmation's tint.
inline QColor capabilityDangerColor(bool dark = isDarkTheme())
{
    return dark ? QColor(0xF8, 0x71, 0x71) : QColor(0xDC, 0x26, 0x26);
}

} // namespace ltt::virtual_humans
