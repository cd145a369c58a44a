#pragma once

#include "publish/cover_geometry.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>

class QTimer;

namespace ltt::publish {

// A phone screen of a Kuaishou account with the cropped cover where that page shows covers.
// The phone screens themselves are our own drawing.
class CoverPlacementPreview : public QWidget {
public:
    CoverPlacementPreview(PlacementPreview preview, QWidget* parent = nullptr);
    void setCover(const QByteArray& jpeg);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PlacementPreview m_preview;
    PlacementPreviewGeometry m_geometry;
    QImage m_cover;
};

// The chosen frame under a fixed 3:4 window; dragging the frame moves the window over it, and
// the part inside is rendered into a 300 × 400 JPEG on white once the frame rests for 200 ms.
class CoverCropBox : public QWidget {
public:
    using OnCropped = std::function<void(const QByteArray& jpeg)>;

    explicit CoverCropBox(OnCropped onCropped, QWidget* parent = nullptr);

    void setFrame(const QByteArray& jpeg);
    // The cover the dialog keeps: the previews show it.
    void setCroppedCover(const QByteArray& jpeg);
    const CropLayout& layout() const { return m_layout; }
    QRect cropAreaRect() const;
    void renderCroppedCover();
    void cancelRender();
    bool isRenderPending() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    OnCropped m_onCropped;
    QImage m_frame;
    CropLayout m_layout;
    QTimer* m_renderTimer;
    CoverPlacementPreview* m_discovery;
    CoverPlacementPreview* m_personal;
    QPointF m_dragFrom;
    bool m_dragging = false;
};

} // namespace ltt::publish
