#pragma once

// The colours and metrics of the AI blocks. Two fixed palettes, chosen by the theme's brightness:
// the blocks keep their own look on both editor backgrounds.

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

namespace ltt::editor::ai {

struct AIBlockPalette {
    QColor background;       // the block's box, the submenu panel
    QColor text;             // titles, options, results
    QColor secondaryText;    // counters, headers, the badge of an unknown operation in results
    QColor hover;            // rows and buttons under the pointer
    QColor pressed;          // rows and buttons held down
    QColor divider;          // thin borders and separators
    QColor shadow;           // the submenu's shadow
    QColor hint;             // the prompt's hint
    QColor error;            // the error section
    QColor reasoning;        // the reasoning icon and its bar
    QColor accent;           // the badge of an unknown operation while running
    QColor actionBackground; // the result actions' buttons
    QColor gradientTop;      // the prompt box's faint gradient
    QColor gradientBottom;

    [[nodiscard]] static AIBlockPalette current();
    [[nodiscard]] static AIBlockPalette light();
    [[nodiscard]] static AIBlockPalette dark();
};

struct AIBlockMetrics {
    static constexpr int kBodyPadding = 8;      // above and below the body, part of its box
    static constexpr int kRadius = 10;
    static constexpr int kInnerPadding = 12;
    static constexpr int kPromptMaxLength = 1000;
    static constexpr int kSpinnerBoxHeight = 100;
    static constexpr int kRunningMinHeight = 60;
    static constexpr int kRunningMaxHeight = 600;
    static constexpr int kResultMinHeight = 100;
    static constexpr int kResultMaxHeight = 600;
    static constexpr int kBadge = 22;
    static constexpr int kSendButton = 28;
    static constexpr int kMenuRowHeight = 32;
    static constexpr int kScrollMs = 200;
    static constexpr int kSubmenuWidth = 180;
    static constexpr int kSubmenuMargin = 8;
    static constexpr int kSubmenuAnchorInset = 190;
    static constexpr int kSubmenuBelow = 40;
    static constexpr int kSubmenuAbove = 160;
    static constexpr int kSubmenuListenDelayMs = 100;
    static constexpr int kSubmenuEnterMs = 150;
};

// The drop-down mark of the blocks' menus and groups.
inline const QString kAIDropDownIcon = QStringLiteral("assets/icons/16x/drop_menu_show.svg");

// The chip and send-button fill of an operation (its gradient for the theme).
[[nodiscard]] QLinearGradient operationBrush(const QString& operationName, const QRectF& box);

} // namespace ltt::editor::ai
