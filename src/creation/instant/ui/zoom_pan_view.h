#pragma once

// The large area of a preview dialog: its content fills the area and can be zoomed from 1x to
// 4x with the wheel (around the pointer) and moved by dragging while zoomed; a tap (a press and
// a release that did not drag) is reported.

#include <QPointF>
#include <QWidget>

#include <functional>

namespace ltt::creation {

struct ZoomPanMetrics {
    static constexpr double kMinScale = 1.0;
    static constexpr double kMaxScale = 4.0;
    static constexpr double kWheelStep = 1.1; // per notch of 120
    static constexpr int kDragThreshold = 4;
};

class ZoomPanView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomPanView(QWidget* parent = nullptr);

    // Replaces the content (the old one is deleted) and returns to 1x.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    double scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Zooms by `factor` keeping the point `at` (in the view) where it is.
    void zoomAt(double factor, QPointF at);

protected:
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void clampOffset();

    QWidget* m_content = nullptr;
    std::function<void()> m_onTap;
    double m_scale = 1.0;
    QPointF m_offset; // of the content's top left corner
    QPointF m_pressAt;
    QPointF m_pressOffset;
    bool m_pressed = false;
    bool m_dragged = false;
};

} // namespace ltt::creation
