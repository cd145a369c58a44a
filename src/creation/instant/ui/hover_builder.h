#pragma once

// The hover effect of the side column's pictures, videos and chart cards: while the pointer is
// over the box its content is drawn at 1.05 around the centre, else at 1.0, the change animated
// over 200 ms (linear). The content grows inside the box and is clipped by it, so the neighbours
// do not move.

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ltt::creation {

struct HoverBuilderMetrics {
    static constexpr double kHoveredScale = 1.05;
    static constexpr int kAnimationMs = 200;
};

class HoverBuilder : public QWidget {
    Q_OBJECT
public:
    // Takes `content` as its child. Content that draws itself scaled (a picture) is given
    // `applyScale` and fills the box; other content is laid out larger and clipped.
    explicit HoverBuilder(QWidget* content, QWidget* parent = nullptr, std::function<void(double)> applyScale = {});

    QWidget* content() const { return m_content; }
    bool isHovered() const { return m_hovered; }
    // The scale the content is drawn at now.
    double scale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void setHovered(bool hovered);
    void placeContent();

    QWidget* m_content;
    std::function<void(double)> m_applyScale;
    QVariantAnimation* m_animation;
    bool m_hovered = false;
    double m_scale = 1.0;
};

} // namespace ltt::creation
