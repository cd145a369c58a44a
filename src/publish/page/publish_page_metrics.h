#pragma once

// The sizes the publish page fixes: the grid's cards and gaps, the list column, the load-more
// button and the video preview's two boxes.

#include <QSize>
#include <QSizeF>

namespace ltt::publish {

struct PublishPageMetrics {
    static constexpr int kGridInset = 20;
    static constexpr int kCardWidth = 212;
    static constexpr int kMinGap = 12;
    static constexpr int kRowGapExtra = 8;
    static constexpr int kListWidth = 200;
    static constexpr int kLoadMoreWidth = 120;
    static constexpr int kLoadMoreHeight = 36;
    static constexpr int kLoadMoreIcon = 18;
    static constexpr int kLoadMoreSpacing = 24;
    static constexpr int kScrollDelayMs = 200;
    static constexpr int kScrollDurationMs = 200;
    static constexpr int kValidateToastSeconds = 4;
    static constexpr int kTitleLimit = 30;
    static constexpr int kCardRadius = 8;
    static constexpr QSizeF kPlayerFrame {273, 476};
    static constexpr QSizeF kVideoBox {210, 373};
    static constexpr QSizeF kUploadBox {215, 455};
    static constexpr double kPreviewShare = 0.85;
};

} // namespace ltt::publish
