/*
 * Paints a row of thumbnails with a marker over it and turns mouse input into marker positions.
 * The widget does not move its own marker: a press or drag reports an x through the callback, and
 * the owner is expected to answer with setMarker, which stores the position and repaints. Dragging
 * depends on that answer, because each move is added to the stored position. Image bytes are
 * decoded when they are set, so painting only scales and crops.
 */
#include "publish/cover_frame_strip.h"

#include "publish/cover_geometry.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ltt::publish {

namespace {

struct StripMetrics {
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 100;
    static constexpr int kLabelHeight = 20; // the strip is 100 high: the label fits under the frames
    static constexpr double kVeil = 0.4;
};

// Scaled to cover the box, cut to it.
void drawCovering(QPainter& p, const QRectF& box, const QImage& image)
{
    // The box is mapped back into image pixels, centred. A 160 × 90 image in a 40 × 80 box scales
    // to about 142.2 × 80, so the source is 45 × 90 starting at x = 57.5. Both callers check for a
    // null image first.
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF source((scaled.width() - box.width()) / 2 * image.width() / scaled.width(),
                        (scaled.height() - box.height()) / 2 * image.height() / scaled.height(),
                        box.width() * image.width() / scaled.width(), box.height() * image.height() / scaled.height());
    p.drawImage(box, image, source);
}

} // namespace

CoverFrameStrip::CoverFrameStrip(OnMarkerMoved onMarkerMoved, QWidget* parent)
    : QWidget(parent), m_onMarkerMoved(std::move(onMarkerMoved))
{
    setFixedSize(StripMetrics::kWidth, StripMetrics::kHeight);
}

void CoverFrameStrip::setFrames(const std::vector<QByteArray>& frames)
{
    m_frames.clear();
    for (const QByteArray& bytes : frames) {
        QImage image;
        // Empty or undecodable bytes leave a null image, which is still added so that later
        // thumbnails keep their slots.
        image.loadFromData(bytes);
        m_frames.push_back(image);
    }
    update();
}

void CoverFrameStrip::setSelectedFrame(const QByteArray& jpeg)
{
    // With bytes that cannot be decoded the image stays null: no marker frame is painted and a
    // press cannot start a drag.
    m_selected = QImage();
    m_selected.loadFromData(jpeg);
    update();
}

void CoverFrameStrip::setMarker(double x, const QString& timeText)
{
    m_x = x;
    m_timeText = timeText;
    update();
}

QRectF CoverFrameStrip::markerRect() const
{
    return QRectF(m_x, 0, CoverMetrics::kStripFrameWidth, CoverMetrics::kStripFrameHeight);
}

void CoverFrameStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(QRectF(0, 0, StripMetrics::kWidth, CoverMetrics::kStripFrameHeight), Qt::black);
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const QRectF box(double(i) * CoverMetrics::kStripFrameWidth, 0, CoverMetrics::kStripFrameWidth,
                         CoverMetrics::kStripFrameHeight);
        if (m_frames[i].isNull()) {
            // A frame FFmpeg could not give: a grey slot with a cross, the others still show.
            p.fillRect(box.adjusted(1, 1, -1, -1), QColor(0x3A, 0x3A, 0x3A));
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
            const QPointF c = box.center();
            p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
            p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
        } else {
            drawCovering(p, box, m_frames[i]);
        }
    }
    // The veil goes over the thumbnails but before the selected frame, which therefore keeps its
    // full brightness. Its alpha is 255 × 0.4 = 102.
    p.fillRect(QRectF(0, 0, StripMetrics::kWidth, CoverMetrics::kStripFrameHeight),
               QColor(0, 0, 0, int(255 * StripMetrics::kVeil)));
    if (!m_selected.isNull()) {
        drawCovering(p, markerRect(), m_selected);
        p.setPen(QPen(QColor(0xF4, 0x43, 0x36), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1-pixel outline inside the marker's rectangle.
        p.drawRect(markerRect().adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(0x60, 0x7D, 0x8B)); // blue-grey
    // A little wider than the marker, so that "mm:ss" is never cut; centred on the marker.
    p.drawText(QRectF(m_x - 10, CoverMetrics::kStripFrameHeight, CoverMetrics::kStripFrameWidth + 20, StripMetrics::kLabelHeight),
               Qt::AlignCenter, m_timeText);
}

void CoverFrameStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->position().y() > CoverMetrics::kStripFrameHeight)
        return;
    // Grabbing the marker reports nothing until the pointer moves; a press elsewhere on the frames
    // jumps there without starting a drag.
    if (!m_selected.isNull() && markerRect().contains(event->position())) {
        m_dragging = true;
        m_dragFrom = event->position().x();
        return;
    }
    const double x = std::clamp(event->position().x() - CoverMetrics::kStripFrameWidth / 2, 0.0, CoverMetrics::kStripTrack);
    if (m_onMarkerMoved)
        m_onMarkerMoved(x);
}

void CoverFrameStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Only the step since the last event is added: with the marker at 100, a move from 110 to 125
    // reports 115. m_dragFrom then becomes 125, so the same distance is not counted twice.
    const double x = std::clamp(m_x + event->position().x() - m_dragFrom, 0.0, CoverMetrics::kStripTrack);
    m_dragFrom = event->position().x();
    if (m_onMarkerMoved)
        m_onMarkerMoved(x);
}

void CoverFrameStrip::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

} // namespace ltt::publish
