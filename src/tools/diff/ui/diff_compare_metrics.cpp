/*
 * Maps a kind of text and the theme to a colour pair; added and removed return from the switch,
 * while unchanged falls out to the neutral pair at the end.
 */
#include "tools/diff/ui/diff_compare_metrics.h"

namespace ltt::diff {

DiffTypeColors diffTypeColors(DiffBlockType type, bool dark)
{
    switch (type) {
    case DiffBlockType::added:
        return dark ? DiffTypeColors {QColor(0x71E094), QColor(0x24392C)} : DiffTypeColors {QColor(0x166534), QColor(0xF0FDF4)};
    case DiffBlockType::removed:
        return dark ? DiffTypeColors {QColor(0xFFD090), QColor(0x453021)} : DiffTypeColors {QColor(0x9A3412), QColor(0xFEF7F0)};
    case DiffBlockType::unchanged:
        break;
    }
    return {dark ? QColor(0xD2D4D8) : QColor(0x374151), QColor(Qt::transparent)};
}

} // namespace ltt::diff
