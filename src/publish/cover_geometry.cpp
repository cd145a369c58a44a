/*
 * Holds the arithmetic of the cover tools as functions without shared state. A frame is laid out
 * over the crop window, dragging returns a moved copy of that layout, and the source rectangle is
 * read from it. Positions and shown sizes are in widget units, crop offsets in the frame's own
 * pixels; rate is the number of frame pixels per unit. The strip functions map durations and
 * marker positions to whole seconds.
 */
#include "publish/cover_geometry.h"

#include <cmath>

namespace ltt::publish {

CropLayout layoutCropFrame(QSize natural, double areaWidth)
{
    CropLayout layout;
    layout.natural = natural;
    const double w = natural.width();
    const double h = natural.height();
    // An empty frame gets a layout with only its natural size filled in, which avoids dividing by
    // zero below.
    if (w <= 0 || h <= 0)
        return layout;
    // Portrait frames fill the window's width and move vertically; the others, squares included,
    // fill its height and move horizontally.
    layout.portrait = w < h;
    if (layout.portrait) {
        layout.rate = w / CoverMetrics::kFrameWidth;
        layout.shown = QSizeF(CoverMetrics::kFrameWidth, h * CoverMetrics::kFrameWidth / w);
        layout.imagePosition = QPointF((areaWidth - CoverMetrics::kFrameWidth) / 2,
                                       (CoverMetrics::kAreaHeight - layout.shown.height()) / 2);
        layout.cropY = (layout.shown.height() - CoverMetrics::kAreaHeight) / 2 * layout.rate;
    } else {
        layout.rate = h / CoverMetrics::kAreaHeight;
        layout.shown = QSizeF(w * CoverMetrics::kAreaHeight / h, CoverMetrics::kAreaHeight);
        layout.imagePosition = QPointF((areaWidth - layout.shown.width()) / 2, 0);
        layout.cropX = (layout.shown.width() - CoverMetrics::kFrameWidth) / 2 * layout.rate;
    }
    return layout;
}

std::optional<CropLayout> dragCropFrame(const CropLayout& layout, double areaWidth, QPointF delta)
{
    CropLayout moved = layout;
    if (!layout.portrait) {
        // An edge may come up to 1 unit inside the crop window, never more.
        const double left = (areaWidth - CoverMetrics::kFrameWidth) / 2;
        const double right = areaWidth - left - layout.shown.width();
        const double x = layout.imagePosition.x() + delta.x();
        // A step beyond the limits is refused whole, not shortened, so the caller keeps its old
        // layout.
        if (x < right - 1 || x > left + 1)
            return std::nullopt;
        moved.imagePosition.setX(x);
        moved.cropX = (left - x) * layout.rate;
    } else {
        const double top = CoverMetrics::kAreaHeight - layout.shown.height();
        const double bottom = 0;
        const double y = layout.imagePosition.y() + delta.y();
        // A portrait frame no taller than the window, such as 900 × 1000, has no y that passes, so
        // it cannot be dragged.
        if (y < top + 1 || y >= bottom - 1)
            return std::nullopt;
        moved.imagePosition.setY(y);
        moved.cropY = -y * layout.rate;
    }
    return moved;
}

QRectF cropSourceRect(const CropLayout& layout)
{
    const double w = layout.natural.width();
    const double h = layout.natural.height();
    // Centred, a 1080 × 1920 frame gives 1080 × 1440 from y = 240, and a 1920 × 1080 frame gives
    // 810 × 1080 from x = 555.
    if (layout.portrait)
        return QRectF(0, layout.cropY, w, w * 4 / 3);
    return QRectF(layout.cropX, 0, h * 3 / 4, h);
}

PlacementPreviewGeometry placementPreviewGeometry(PlacementPreview preview)
{
    struct Factors {
        double width, coverWidth, coverX, coverY;
    };
    // Width and coverY are fractions of the area height, coverWidth and coverX of the preview's
    // width. At a height of 324 the discovery screen is 167 wide with a 60 × 80 cover at (23, 55).
    const Factors f = preview == PlacementPreview::discovery
        ? Factors {167.0 / 324, 60.0 / 167, 23.0 / 167, 55.0 / 324}
        : Factors {164.0 / 324, 0.25, 22.0 / 164, 143.0 / 324};
    PlacementPreviewGeometry geometry;
    geometry.width = f.width * CoverMetrics::kAreaHeight;
    const double coverWidth = f.coverWidth * geometry.width;
    geometry.coverBox = QRectF(geometry.width * f.coverX, CoverMetrics::kAreaHeight * f.coverY, coverWidth,
                               coverWidth * 4 / 3);
    return geometry;
}

QString placementPreviewTitle(PlacementPreview preview)
{
    return preview == PlacementPreview::discovery ? QStringLiteral("发现页") : QStringLiteral("个人页");
}

std::vector<int> stripFrameTimes(double durationSeconds)
{
    // For 100 s the step is 12: nine times from 0 to 96, then 100. Under 8 s the step is 0, so the
    // first nine are all second 0.
    const int step = int(durationSeconds / 8);
    std::vector<int> times;
    for (int j = 0; j <= 8; ++j)
        times.push_back(j * step);
    times.push_back(int(durationSeconds));
    return times;
}

int stripSecond(double durationSeconds, double x)
{
    return int(durationSeconds * x / CoverMetrics::kStripTrack);
}

QString stripTimeLabel(int seconds)
{
    // Minutes are not wrapped into hours: 75 gives 01:15 and 3725 gives 62:05.
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace ltt::publish
