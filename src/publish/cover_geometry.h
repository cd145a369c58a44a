#pragma once

// The numbers of the cover tools: the 3:4 crop window over a video frame, the phone-screen
// previews of a cover, and the frame strip's times and label. Pure functions, no widgets.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::publish {

struct CoverMetrics {
    static constexpr double kFrameWidth = 300;  // the crop window, in display units
    static constexpr double kAreaHeight = 400;
    static constexpr double kCropAreaWidth = 500;
    static constexpr int kStripFrames = 10;
    static constexpr double kStripFrameWidth = 40;
    static constexpr double kStripFrameHeight = 80;
    static constexpr double kStripTrack = 360; // strip width minus one frame: the marker's range
    static constexpr int kSliderDebounceMs = 400;
    static constexpr int kCropRenderDebounceMs = 200;
};

// A frame laid out under the crop window. A square frame counts as landscape.
struct CropLayout {
    QSize natural;
    bool portrait = false;
    double rate = 1.0;     // frame pixels per display unit
    QSizeF shown;          // the frame as drawn
    QPointF imagePosition; // top left of the drawn frame in the crop area
    double cropX = 0;      // offset of the crop window in frame pixels (landscape)
    double cropY = 0;      // the same for portrait frames

    friend bool operator==(const CropLayout&, const CropLayout&) = default;
};

// The centred layout of a frame in a crop area `areaWidth` wide.
CropLayout layoutCropFrame(QSize natural, double areaWidth);
// The layout after dragging the frame by `delta`, or none when the move would carry the frame
// beyond its limits (then nothing changes).
std::optional<CropLayout> dragCropFrame(const CropLayout& layout, double areaWidth, QPointF delta);
// The 3:4 rectangle of the frame, in frame pixels, that becomes the 300 × 400 cover.
QRectF cropSourceRect(const CropLayout& layout);

enum class PlacementPreview { discovery, personal };

// A phone screen drawn 400 high with the cover box in it.
struct PlacementPreviewGeometry {
    double width = 0;
    QRectF coverBox;
};
PlacementPreviewGeometry placementPreviewGeometry(PlacementPreview preview);
QString placementPreviewTitle(PlacementPreview preview);

// j × whole(D / 8) for j = 0…8, then whole(D).
std::vector<int> stripFrameTimes(double durationSeconds);
// The whole second under a marker at `x` on the 360-unit track.
int stripSecond(double durationSeconds, double x);
// "mm:ss", each part at least two digits.
QString stripTimeLabel(int seconds);

} // namespace ltt::publish
