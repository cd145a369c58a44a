#pragma once

// The overview's carousel of the first items of five sources: slides 80 % of its width, the
// centre one enlarged, looping both ways, moving on by itself every 4 s (paused while pressed
// and while an arrow or a dot moves it), with arrows and dots over the slides.

#include "creation/hot_lists/hot_records.h"

#include <QImage>
#include <QWidget>

#include <map>
#include <vector>

class QTimer;
class QVariantAnimation;

namespace ltt {
class AppIconButton;
}

namespace ltt::hotlists {

struct CarouselSlide {
    QString source;     // the name of the list the item came from
    QString sourceTitle; // that list's title, for the logo's initial
    HotItemPtr item;
};

// The slides of a reply: the first 3 items of every list but baidu, weibo, 36kr and sspai, in
// the fixed source order.
std::vector<CarouselSlide> carouselSlides(const HotData& data);

struct HotCarouselMetrics {
    static constexpr double kViewportFraction = 0.8;
    static constexpr double kEnlarge = 0.3;
    static constexpr int kAutoPlayMs = 4000;
    static constexpr int kAutoMoveMs = 800;
    static constexpr int kManualMoveMs = 300;
    static constexpr int kSlidePadding = 5;
    static constexpr int kSlideRadius = 10;
    static constexpr int kTitleSize = 18;
    static constexpr int kTitleInset = 20;
    static constexpr int kLogo = 36;
    static constexpr int kLogoInset = 8;
    static constexpr int kArrowInset = 10;
    static constexpr int kDot = 8;
    static constexpr int kDotGap = 4;
    static constexpr int kDotsBottom = 10;
};

class HotCarousel : public QWidget {
    Q_OBJECT
public:
    explicit HotCarousel(std::vector<CarouselSlide> slides, QWidget* parent = nullptr);

    int slideCount() const { return int(m_slides.size()); }
    const std::vector<CarouselSlide>& slides() const { return m_slides; }
    int currentIndex() const { return m_current; }
    bool isAutoPlaying() const;
    bool isMoving() const;

    // Moves by one slide or to a slide, in 300 ms, pausing the automatic play meanwhile.
    void previous();
    void next();
    void goTo(int index);

    // Where the dots and the centre slide are, for the pointer.
    QRect dotRect(int index) const;
    QRect centreSlideRect() const;
    AppIconButton* previousButton() const { return m_previous; }
    AppIconButton* nextButton() const { return m_next; }

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void moveBy(int steps, int durationMs, bool manual);
    void settle();
    void loadPicture(int index);
    QRectF slideRect(double offset) const;
    void paintSlide(QPainter& painter, int index, const QRectF& box) const;
    int slideAt(const QPoint& point) const;
    int wrap(int index) const;
    void openSlide(int index);

    std::vector<CarouselSlide> m_slides;
    std::map<int, QImage> m_pictures;
    std::map<int, bool> m_requested;
    int m_current = 0;
    double m_position = 0; // fractional slide position while moving
    int m_target = 0;
    QTimer* m_autoPlay;
    QVariantAnimation* m_move;
    bool m_manualMove = false;
    bool m_pressed = false;
    QPoint m_pressPoint;
    AppIconButton* m_previous = nullptr;
    AppIconButton* m_next = nullptr;
};

} // namespace ltt::hotlists
