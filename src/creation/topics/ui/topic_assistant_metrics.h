#pragma once

// The measures the topic assistant's views fix, in one place.

#include <QColor>

namespace ltt::topics {

struct TopicAssistantMetrics {
    static constexpr int kPanelMinHeight = 120;
    static constexpr int kPanelRadius = 12;
    static constexpr int kPanelPadding = 16;
    static constexpr int kSectionGap = 12;
    static constexpr int kHeaderIcon = 18;
    static constexpr int kHeaderProgress = 16;
    static constexpr int kCloseButton = 24;

    static constexpr int kChipWidth = 220;
    static constexpr int kChipPadding = 12;
    static constexpr int kChipRadius = 8;
    static constexpr int kChipIcon = 14;
    static constexpr int kChipIconGap = 8;
    static constexpr int kTopicGap = 12; // between topic chips and between their rows

    static constexpr int kInfoChipGap = 8;
    static constexpr int kInfoRowGap = 10;
    static constexpr int kInfoChipHeight = 28;
    static constexpr int kRequirementInputWidth = 200;
    static constexpr int kRequirementMaxLength = 100;
    static constexpr int kRequirementFocusDelayMs = 50;

    static constexpr int kPillHeight = 40;
    static constexpr int kPillRadius = 20;
    static constexpr int kErrorIcon = 48;
    static constexpr int kAccentLineWidth = 2;
    static constexpr int kReasoningPercentLineHeight = 150;
    // The error view's frame, in the red of its error icon (readable on light and dark cards).
    static constexpr QRgb kErrorTint = 0xEF4444;
};

} // namespace ltt::topics
