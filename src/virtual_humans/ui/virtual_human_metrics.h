#pragma once

// The sizes and the two badge colours of the virtual-human page.

#include <QColor>

namespace ltt::virtual_humans {

struct VirtualHumanMetrics {
    // The grid of the left pane: two columns of cards, width to height 0.72.
    static constexpr int kColumns = 2;
    static constexpr double kCardAspect = 0.72;
    static constexpr int kCardMargin = 4;
    static constexpr double kCardRadius = 12;
    static constexpr double kSelectedBorder = 2;
    static constexpr int kBorderAnimationMs = 200;
    // The panes share the width 2 : 5.
    static constexpr int kLeftStretch = 2;
    static constexpr int kRightStretch = 5;
    // The profile's section cards.
    static constexpr double kSectionRadius = 12;
    static constexpr int kSectionGap = 12;
    static constexpr int kSectionSide = 16;
    static constexpr int kHeaderAnimation = 120;
    static constexpr int kActionHeight = 60;
    static constexpr int kChipGap = 8;
};

// The corner badges of the cards: built-in personas and the user's own.
inline QColor systemBadgeColor()
{
    return QColor(0xFF, 0x98, 0x00);
}
inline QColor ownBadgeColor()
{
    return QColor(0x4C, 0xAF, 0x50);
}
// The delete action's red.
inline QColor deleteActionColor()
{
    return QColor(0xF5, 0x3F, 0x3F);
}

} // namespace ltt::virtual_humans
