/*
 * Gathers the sizes, limits and fixed colours that the card form and its field controls read while
 * building, measuring and painting. All members are static, so no object of the struct is needed.
 */
#pragma once

// What the card form fixes of its looks.

#include <QColor>

namespace ltt::market {

struct CardFormMetrics {
    // The field frame.
    static constexpr int kLabelSize = 13;
    // Negative, so letters move closer together.
    static constexpr double kLabelSpacing = -0.2;
    static constexpr int kHelpCircle = 16;
    static constexpr int kHelpIcon = 10;
    static constexpr int kHeaderGap = 6;
    static constexpr int kErrorIcon = 12;
    static constexpr int kErrorSize = 11;
    static constexpr int kFrameBottom = 12;

    // The controls.
    static constexpr int kStepButton = 36;
    static constexpr int kNumberHeight = 40;
    static constexpr int kChoiceRowHeight = 42;
    // A select field with five options shows them side by side; a sixth turns it into a drop-down.
    static constexpr int kMaxRowChoices = 5;
    // Limits the whole popover; its vertical margins of 6 and 6 leave 288 for the list.
    static constexpr int kDropdownListMax = 300;
    static constexpr int kSliderGap = 18;
    static constexpr int kFieldRadius = 8;

    // The form.
    static constexpr int kMaxWidth = 800;
    static constexpr int kSideMargin = 48;
    static constexpr int kEndMargin = 4;
    static constexpr int kMainMinHeight = 36;
    static constexpr int kMainMaxHeight = 100;
    static constexpr int kSendGap = 10;
    static constexpr int kSendButton = 36;
    static constexpr int kSendAnimationMs = 200;
    static constexpr int kPanelGap = 8;
    static constexpr int kPanelRadius = 16;
    static constexpr int kCellWidth = 320;
    static constexpr int kCellGap = 16;
    // Counted between rows, not after the last.
    static constexpr int kRowGap = 12;

    static QColor errorRed() { return QColor(0xFF, 0x6B, 0x6B); }
    static QColor stopRed() { return QColor(0xEF, 0x44, 0x44); }
    static QColor amber() { return QColor(0xF5, 0x9E, 0x0B); }
    static QColor idleGrey() { return QColor(0x9E, 0x9E, 0x9E); }
};

} // namespace ltt::market
