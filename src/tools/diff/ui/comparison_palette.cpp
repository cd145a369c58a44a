/*
 * Supplies the light and dark colour sets as two constants built on the first call; callers get a
 * reference that stays valid until static destruction.
 */
#include "tools/diff/ui/comparison_palette.h"

namespace ltt::diff {

const ComparisonPalette& comparisonPalette(bool dark)
{
    // Values are matched to the struct's fields by position, so a field inserted or moved there
    // needs the same change in both lists, or later colours shift.
    static const ComparisonPalette light {
        false,
        QColor(0xF7F8FA), QColor(0xFFFFFF), QColor(0xE5E7EB), QColor(0xE5E7EB),
        QColor(0x111827), QColor(0x6B7280), QColor(0x9CA3AF),
        QColor(0x3B82F6), QColor(0xF97316), QColor(0xEF4444),
        QColor(0xF97316), QColor(0x22C55E),
        QColor(0x0066CC), QColor(0x22C55E), QColor(0x10B981), QColor(0xF59E0B),
        QColor(0xE5E7EB), QColor(0xF3F4F6),
    };
    static const ComparisonPalette darkPalette {
        true,
        QColor(0x17181C), QColor(0x23252B), QColor(0x363940), QColor(0x363940),
        QColor(0xE5E7EB), QColor(0x9CA3AF), QColor(0x6B7280),
        QColor(0x4F8FF7), QColor(0xFFA45C), QColor(0xF87171),
        QColor(0xFFC068), QColor(0x41F0A6),
        QColor(0x4F8FF7), QColor(0x41F0A6), QColor(0x10B981), QColor(0xF59E0B),
        QColor(0x363940), QColor(0x2C2F36),
    };
    return dark ? darkPalette : light;
}

} // namespace ltt::diff
