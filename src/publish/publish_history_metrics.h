#pragma once

// What the publish history's side panel and date-range box fix of their looks.

#include <QColor>

namespace ltt::publish {

struct PublishHistoryMetrics {
    static constexpr int kPanelWidth = 350;
    static constexpr int kHeaderHeight = 120;
    static constexpr int kCoverWidth = 120;
    static constexpr int kCoverHeight = 60;
    static constexpr int kCoverRadius = 5;
    static constexpr int kGap = 10;
    static constexpr int kTitleSize = 16;
    static constexpr int kCloseLift = 20;

    static constexpr int kAvatarSize = 48;
    static constexpr int kLogoSize = 16;
    static constexpr int kUsernameSize = 14;

    static constexpr int kRangeRadius = 4;
    static constexpr int kRangeMargin = 10;
    static constexpr int kRangePadding = 8;
    static constexpr int kRangeTextSize = 14;
    static constexpr int kRangeIconSize = 20;

    // The result of an account's post: green for a success, red for anything else.
    static QColor succeeded() { return QColor::fromRgba(0xFF4CAF50); }
    static QColor failed() { return QColor::fromRgba(0xFFF44336); }
};

} // namespace ltt::publish
