#pragma once

// The sizes the template picker and the template details keep.

#include <QColor>

namespace ltt::templates {

struct TemplatePickerMetrics {
    // The box: its height by state, its corners and the room its shadow takes around it.
    static constexpr int kCollapsedHeight = 66;
    static constexpr int kCollapsedSelectedHeight = 160;
    static constexpr int kExpandedHeight = 400;       // own templates only
    static constexpr int kExpandedSystemHeight = 660; // with the system row
    static constexpr double kBoxRadius = 16;
    static constexpr double kShadowOpacity = 0.08;
    static constexpr int kShadowOffset = 2;
    static constexpr double kShadowBlur = 8;
    static constexpr int kShadowRoom = 10;
    static constexpr int kPadding = 16;
    static constexpr int kRowGap = 32;

    // A row of cards: an item is a card and the gap after it; an arrow steps by one item.
    static constexpr int kCardWidth = 280;
    static constexpr int kCardGap = 16;
    static constexpr int kScrollStep = kCardWidth + kCardGap;
    static constexpr int kRowHeight = 230;
    static constexpr int kArrowWidth = 40;
    static constexpr int kScrollMs = 300;
    static constexpr double kCardRadius = 12;
    static constexpr int kIconBox = 40;
    static constexpr int kIconFont = 20;

    // The delay before the own list is reloaded after a save, a copy or a deletion.
    static constexpr int kReloadDelayMs = 100;
    static constexpr int kDialogTransitionMs = 100;

    // The detail dialog and its copy form.
    static constexpr int kDetailMaxSide = 800;
    static constexpr double kDetailRadius = 20;
    static constexpr int kCopyDialogWidth = 480;
    // The copy form's texts have no length limit of their own.
    static constexpr int kUnlimitedText = 1'000'000;

    // The error texts and the delete button.
    static constexpr QColor kErrorColor = QColor(0xF4, 0x43, 0x36);
};

} // namespace ltt::templates
