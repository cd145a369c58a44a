#pragma once

// What the streaming text view and its frame fix of their looks and pace.

#include <QColor>

namespace ltt::studio {

struct StreamingTextMetrics {
    // The card: it keeps 4 px free around it, as cards do, where a frame's outline (1.5 px in
    // from the frame's box, behind the card) stays visible.
    static constexpr int kCardMargin = 4;
    static constexpr double kCardRadius = 16;
    static constexpr int kCardPadding = 16;
    static constexpr double kTextSize = 14;
    static constexpr double kReasoningLineHeight = 1.5;
    static constexpr int kReasoningIconSize = 16;
    static constexpr int kReasoningHeaderGap = 8;  // between "推理思考:" and the reasoning
    static constexpr int kReasoningIndent = 10;    // from the amber line to the reasoning text
    static constexpr int kReasoningLineWidth = 2;
    static constexpr int kReasoningBottomGap = 16; // between the reasoning and the content
    static constexpr double kReasoningLineOpacity = 0.5;

    // Pace: per UTF-16 unit of a piece, and the idle poll while the stream is open.
    static constexpr int kLongTextDelayMs = 5;
    static constexpr int kCompletionDelayMs = 20;
    static constexpr int kIdlePollMs = 100;

    // The frame: its margin, box radius, the outline's inset and the time of one turn.
    static constexpr int kFrameMargin = 16;
    static constexpr double kFrameRadius = 16;
    static constexpr double kFrameRingInset = 1.5;
    static constexpr int kFrameTurnMs = 3000;
    static constexpr int kFrameTickMs = 16;

    // The reasoning's accent (heading, icon, line), the same in both themes.
    static QColor amber() { return QColor(0xFFC107); }
    // The reasoning text: grey on the dark card, black at 62 % on the light one.
    static QColor reasoningText(bool dark) { return dark ? QColor(0x9E9E9E) : QColor(0, 0, 0, 158); }
};

} // namespace ltt::studio
