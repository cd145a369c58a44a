#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt::publish {

// Ten frames side by side under a veil, a marker showing the selected frame, and the marker's
// time under it. A tap puts the marker's middle under the pointer; dragging the marker moves it.
class CoverFrameStrip : public QWidget {
public:
    using OnMarkerMoved = std::function<void(double x)>;

    explicit CoverFrameStrip(OnMarkerMoved onMarkerMoved, QWidget* parent = nullptr);

    void setFrames(const std::vector<QByteArray>& frames);
    void setSelectedFrame(const QByteArray& jpeg);
    void setMarker(double x, const QString& timeText);
    QRectF markerRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    OnMarkerMoved m_onMarkerMoved;
    std::vector<QImage> m_frames;
    QImage m_selected;
    double m_x = 0;
    QString m_timeText;
    bool m_dragging = false;
    double m_dragFrom = 0;
};

} // namespace ltt::publish
