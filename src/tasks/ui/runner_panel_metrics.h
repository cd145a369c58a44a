/*
 * Holds compile-time constants only, without state or behaviour; the Ms values are milliseconds
 * and the Share values are fractions of a whole.
 */
#pragma once

namespace ltt::tasks {

// The sizes and times of the runner panel and of the views inside it.
struct RunnerPanelMetrics {
    static constexpr double kWidthShare = 0.8;
    static constexpr double kHeightShare = 0.7;
    static constexpr int kSheetRadius = 16;
    static constexpr int kEntranceMs = 300;
    static constexpr int kSlideOffset = 80;
    static constexpr int kHeaderHeight = 56;
    static constexpr int kListWidth = 260;
    static constexpr int kMessageTop = 70;
    static constexpr int kDetailPadding = 16;
    // Three minutes: 180 × 1000 ms.
    static constexpr int kDateCheckMs = 180'000;
    static constexpr int kCreateJumpMs = 50;
    static constexpr int kRowRadius = 8;
    static constexpr int kRowAvatar = 36;
    static constexpr int kCardRadius = 12;
    static constexpr int kPreviewGap = 24;
    static constexpr int kSectionGap = 16;
    static constexpr int kInfoAvatar = 48;
    static constexpr int kCountdownBox = 70;
    static constexpr int kRunButtonWidth = 200;
    // Five ticks a second, finer than the whole seconds in which the countdowns are shown.
    static constexpr int kScheduledTickMs = 200;
};

} // namespace ltt::tasks
