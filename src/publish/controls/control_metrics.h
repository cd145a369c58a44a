#pragma once

// The sizes the publish form controls fix.

namespace ltt::publish {

struct ControlMetrics {
    static constexpr int kBoxHeight = 40;
    static constexpr int kListOffset = 44; // the floating list's top below the box's top
    static constexpr int kCaptionGap = 4;
    static constexpr int kCaptionFontSize = 16;
    static constexpr int kStatusRowHeight = 40; // the spinner, "无结果" and "加载更多" rows
    static constexpr int kSpinnerDiameter = 20;
    static constexpr int kCollectionPageSize = 10;
    static constexpr int kCollectionLoadMoreReach = 50; // px from the end that load the next page
    static constexpr int kCollectionBoxWidth = 300;
    static constexpr int kCollectionListHeight = 200;
    static constexpr int kCollectionCaptionWidth = 100;
    static constexpr int kRefreshBandHeight = 30;
    static constexpr int kMultiSelectLimit = 3;
    static constexpr int kMultiSelectDebounceMs = 100;
    static constexpr int kFieldWidth = 360;
    static constexpr int kErrorFontSize = 12;
    static constexpr int kErrorLineHeight = 20; // what a field grows by while it shows an error
};

} // namespace ltt::publish
