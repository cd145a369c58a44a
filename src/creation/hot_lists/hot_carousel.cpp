/*
 * Picks the slides for a looping carousel, paints them itself and animates between them. The
 * timer, arrows, dots and drags all reach moveBy(), which animates m_position from m_current to a
 * target that may lie outside the slide range; settle() then folds that target back, restarts the
 * timer after a manual move and emits currentChanged. paintEvent() turns m_position into boxes and
 * starts the picture load of a slide just before drawing it, and a finished load asks for another
 * repaint. wrap() must be applied before an index derived from a position is used to look up a
 * slide.
 */
#include "creation/hot_lists/hot_carousel.h"

#include "creation/hot_lists/hot_cover_image.h"
#include "kit/buttons.h"
#include "kit/theme.h"
#include "shell/hot_list_card.h"
#include "shell/navigation_history.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace ltt::hotlists {

namespace {

using CarM = HotCarouselMetrics;

// An exclusion list: a source name that is not listed here qualifies, so a newly added source
// enters the carousel by itself.
bool inCarousel(const QString& name)
{
    static const QStringList left = {"baidu", "weibo", "36kr", "sspai"};
    return !left.contains(name);
}

// At most two lines of `text` in `width`, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, double width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, because it decides where the
        // line breaks.
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        lines << part;
    }
    layout.endLayout();
    if (lines.size() == 2) {
        const int used = int(lines[0].size() + lines[1].size());
        // Text is left over after two lines, so the second is rebuilt from everything after the
        // first. With 60 characters broken 20 + 20, used is 40 and characters 20 to 59 are elided
        // to one line's width.
        if (used < text.size())
            lines[1] = QFontMetricsF(font).elidedText(text.mid(lines[0].size()), Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

std::vector<CarouselSlide> carouselSlides(const HotData& data)
{
    std::vector<CarouselSlide> slides;
    for (const HotListPtr& list : data.lists()) {
        if (!inCarousel(list->name))
            continue;
        // A shorter list gives as many slides as it has items, and an empty one gives none.
        const std::size_t count = std::min<std::size_t>(3, list->items.size());
        for (std::size_t i = 0; i < count; ++i)
            slides.push_back({list->name, list->title, list->items[i]});
    }
    return slides;
}

HotCarousel::HotCarousel(std::vector<CarouselSlide> slides, QWidget* parent)
    : QWidget(parent), m_slides(std::move(slides))
{
    setObjectName(QStringLiteral("HotCarousel"));
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not appear on plain hovering.
    setMouseTracking(true);
    m_autoPlay = new QTimer(this);
    m_autoPlay->setInterval(CarM::kAutoPlayMs);
    connect(m_autoPlay, &QTimer::timeout, this, [this] { moveBy(1, CarM::kAutoMoveMs, false); });
    m_move = new QVariantAnimation(this);
    connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
    connect(m_move, &QVariantAnimation::finished, this, [this] { settle(); });
    // The timer and the animation exist even without slides, so isAutoPlaying() and isMoving()
    // work. The arrows stay null and the timer is not started.
    if (m_slides.empty())
        return;
    AppIconButton::Options arrow;
    arrow.iconSize = 24;
    arrow.iconColor = QColor(Qt::white);
    arrow.hoverIconColor = QColor(Qt::white);
    // A dark disc keeps the white arrow readable beside the slide on a light page.
    arrow.color = QColor(0, 0, 0, 70);
    arrow.hoverColor = QColor(0, 0, 0, 110);
    m_previous = new AppIconButton(36, QStringLiteral("assets/icons/kit/chevron_left.svg"), [this] { previous(); }, arrow, this);
    m_previous->setObjectName(QStringLiteral("carouselPrevious"));
    m_next = new AppIconButton(36, QStringLiteral("assets/icons/kit/chevron_right.svg"), [this] { next(); }, arrow, this);
    m_next->setObjectName(QStringLiteral("carouselNext"));
    m_autoPlay->start();
}

bool HotCarousel::isAutoPlaying() const
{
    return m_autoPlay->isActive();
}

bool HotCarousel::isMoving() const
{
    return m_move->state() == QAbstractAnimation::Running;
}

// C++ keeps the sign of the dividend in %, hence the second step: with 5 slides, -1 gives -1, then
// 4, and 5 gives 0. No slides gives 0, which is then not a valid slide index.
int HotCarousel::wrap(int index) const
{
    const int n = slideCount();
    return n == 0 ? 0 : ((index % n) + n) % n;
}

void HotCarousel::previous()
{
    moveBy(-1, CarM::kManualMoveMs, true);
}

void HotCarousel::next()
{
    moveBy(1, CarM::kManualMoveMs, true);
}

void HotCarousel::goTo(int index)
{
    if (slideCount() == 0)
        return;
    moveBy(wrap(index) - m_current, CarM::kManualMoveMs, true);
}

// Every move goes through here. The target is left unwrapped so the strip runs on past the end:
// from slide 4 of 5, one step animates 4 to 5, which is painted as slide 0, and settle() then
// stores 0.
void HotCarousel::moveBy(int steps, int durationMs, bool manual)
{
    if (slideCount() == 0 || steps == 0)
        return;
    // Stopping an animation midway does not emit finished, so the interrupted move is settled by
    // hand. It jumps to its target, and the new move counts its steps from there.
    if (isMoving()) {
        m_move->stop();
        settle();
    }
    m_manualMove = manual;
    // This must follow the settle() above, which may have started the timer again for an
    // interrupted manual move.
    if (manual)
        m_autoPlay->stop();
    m_target = m_current + steps;
    m_move->setStartValue(double(m_current));
    m_move->setEndValue(double(m_target));
    m_move->setDuration(durationMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (manual)
        curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1, 1));
    m_move->setEasingCurve(curve);
    m_move->start();
}

// Ends a move, whether it ran out or was interrupted. Replacing the unwrapped position with the
// wrapped one causes no visible jump, since both stand for the same slide.
void HotCarousel::settle()
{
    const int landed = wrap(m_target);
    m_position = landed;
    const bool changed = landed != m_current;
    m_current = landed;
    m_target = landed;
    // An automatic move leaves the timer running, so only a manual one restarts it, with a full
    // interval ahead. While the button is held, the restart is left to the release or to the move
    // that a drag begins.
    if (m_manualMove && !m_pressed)
        m_autoPlay->start();
    m_manualMove = false;
    update();
    // Emitted last, when the position, index and target already agree for a slot that reads them.
    // With a single slide the index stays 0 and nothing is emitted.
    if (changed)
        Q_EMIT currentChanged(m_current);
}

// The box of a slide `offset` places from the centre, shrinking with distance up to one place. At
// width 1000 and offset 0.5, the centre is 500 + 0.5 × 800 = 900, the scale is 1 - 0.3 × 0.5 =
// 0.85 and the width is 680, so it spans 560 to 1240 before the padding.
QRectF HotCarousel::slideRect(double offset) const
{
    const double slideWidth = width() * CarM::kViewportFraction;
    const double centreX = width() / 2.0 + offset * slideWidth;
    const double scale = 1.0 - CarM::kEnlarge * std::min(1.0, std::abs(offset));
    const double w = slideWidth * scale;
    const double h = height() * scale;
    return QRectF(centreX - w / 2, (height() - h) / 2, w, h)
        .adjusted(CarM::kSlidePadding, CarM::kSlidePadding, -CarM::kSlidePadding, -CarM::kSlidePadding);
}

QRect HotCarousel::centreSlideRect() const
{
    return slideRect(0).toRect();
}

// The cell around a dot, larger than the dot so that it is easier to hit, with neighbouring cells
// touching. For 15 slides at width 1000, a cell is 8 + 2 × 4 = 16 wide, the row is 240 and starts
// at x = 380.
QRect HotCarousel::dotRect(int index) const
{
    const int n = slideCount();
    const int cell = CarM::kDot + 2 * CarM::kDotGap;
    const int rowWidth = n * cell;
    const int left = (width() - rowWidth) / 2;
    const int top = height() - CarM::kDotsBottom - CarM::kDot - CarM::kDotGap * 2;
    return QRect(left + index * cell, top, cell, CarM::kDot + CarM::kDotGap * 2);
}

void HotCarousel::loadPicture(int index)
{
    if (m_requested[index])
        return;
    // Marked before the outcome is known and not reset, so repaints do not start a second load,
    // and a slide with no cover or a failed load stays grey.
    m_requested[index] = true;
    const QString cover = m_slides[std::size_t(index)].item->cover;
    if (cover.isEmpty())
        return;
    // The lambda captures nothing: its parameters are copied into the coroutine's frame, while
    // captures would end with the lambda object. The QPointer tells whether the carousel still
    // exists when the picture arrives.
    const auto load = [](QPointer<HotCarousel> self, int at, QString url, QSize bound) -> QCoro::Task<> {
        QImage picture = co_await loadHotCover(std::move(url), bound);
        if (!self || picture.isNull())
            co_return;
        self->m_pictures[at] = std::move(picture);
        self->update();
    };
    // The unscaled centre slide in device pixels: 1000 × 300 at a pixel ratio of 2 gives 1600 ×
    // 600.
    const QSize bound = (QSizeF(width() * CarM::kViewportFraction, height()) * devicePixelRatioF()).toSize();
    (void)load(QPointer<HotCarousel>(this), index, cover, bound);
}

void HotCarousel::paintSlide(QPainter& painter, int index, const QRectF& box) const
{
    const CarouselSlide& slide = m_slides[std::size_t(index)];
    // The rounded clip set below must not carry over to the next slide, so the painter's state is
    // saved here and restored at the end.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, CarM::kSlideRadius, CarM::kSlideRadius);
    painter.setClipPath(clip);
    const auto picture = m_pictures.find(index);
    if (picture != m_pictures.end())
        drawCoverCropped(painter, box, picture->second);
    else
        painter.fillRect(box, QColor(0x9E, 0x9E, 0x9E));
    // Runs from the bottom upwards, darkest behind the title and fully transparent at the top
    // edge.
    QLinearGradient shade(box.bottomLeft(), box.topLeft());
    shade.setColorAt(0, QColor(0, 0, 0, int(255 * 0.7)));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(box, shade);
    const QFont font = uiFont(CarM::kTitleSize, 700);
    const double textWidth = box.width() - 2 * CarM::kTitleInset;
    if (textWidth > 0) {
        const QStringList lines = twoLines(slide.item->title, font, textWidth);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Lines are placed from the last one up, so a one-line title sits on the bottom inset as
        // well. With the box ending at 300, an inset of 20, a descent of 5 and a spacing of 25,
        // the baselines are 275 and 250.
        double baseline = box.bottom() - CarM::kTitleInset - metrics.descent();
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            painter.drawText(QPointF(box.left() + CarM::kTitleInset, baseline), lines[i]);
            baseline -= metrics.lineSpacing();
        }
    }
    const QRect logo(int(box.right()) - CarM::kLogoInset - CarM::kLogo, int(box.top()) + CarM::kLogoInset, CarM::kLogo, CarM::kLogo);
    paintSourceLogo(painter, logo, slide.source, slide.sourceTitle);
    painter.restore();
}

void HotCarousel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_slides.empty()) {
        // Nothing qualifies: a grey box of the carousel's size in place of the slides.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x9E, 0x9E, 0x9E));
        painter.drawRoundedRect(QRectF(rect()).adjusted(CarM::kSlidePadding, CarM::kSlidePadding, -CarM::kSlidePadding, -CarM::kSlidePadding),
                                CarM::kSlideRadius, CarM::kSlideRadius);
        return;
    }
    // floor() keeps the fraction within 0 to 1 for negative positions too: -0.25 gives base -1 and
    // fraction 0.75, where a plain cast would give base 0.
    const int base = int(std::floor(m_position));
    const double fraction = m_position - base;
    // Back to front: the outer neighbours first, the one nearest the centre last.
    std::vector<std::pair<double, int>> shown;
    for (int k = -2; k <= 3; ++k) {
        const double offset = k - fraction;
        // At position 4.9 the fraction is 0.9, so k = 3 lies at 2.1 and stays, while k = -2 lies
        // at -2.9 and is dropped.
        if (std::abs(offset) > 2.2)
            continue;
        shown.emplace_back(offset, base + k);
    }
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return std::abs(a.first) > std::abs(b.first); });
    for (const auto& [offset, position] : shown) {
        const QRectF box = slideRect(offset);
        // Skipping a box outside the widget also puts off its picture. At rest with width 1000,
        // the next slide's box starts at 1025, so its load begins once a move brings it into view.
        if (box.right() < 0 || box.left() > width())
            continue;
        const int index = wrap(position);
        const_cast<HotCarousel*>(this)->loadPicture(index);
        paintSlide(painter, index, box);
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < slideCount(); ++i) {
        // m_current changes only in settle(), so the bright dot switches when a move ends.
        painter.setBrush(i == m_current ? QColor(Qt::white) : QColor(255, 255, 255, int(255 * 0.4)));
        const QRect cell = dotRect(i);
        painter.drawEllipse(QRectF(cell.center().x() - CarM::kDot / 2.0 + 0.5, cell.center().y() - CarM::kDot / 2.0 + 0.5, CarM::kDot, CarM::kDot));
    }
}

void HotCarousel::resizeEvent(QResizeEvent*)
{
    // Both arrows are created together, so testing one covers the other.
    if (m_previous) {
        const int y = (height() - m_previous->height()) / 2;
        m_previous->move(CarM::kArrowInset, y);
        m_next->move(width() - CarM::kArrowInset - m_next->width(), y);
    }
}

void HotCarousel::showEvent(QShowEvent*)
{
    // The handler does not read its event, which is what makes the null argument valid here.
    resizeEvent(nullptr);
}

// Tests the boxes as they stand at rest, centre first, and gives -1 when the point is on none of
// them.
int HotCarousel::slideAt(const QPoint& point) const
{
    if (slideRect(0).contains(point))
        return m_current;
    if (slideRect(-1).contains(point))
        return wrap(m_current - 1);
    if (slideRect(1).contains(point))
        return wrap(m_current + 1);
    return -1;
}

void HotCarousel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_slides.empty())
        return;
    m_pressed = true;
    m_pressPoint = event->position().toPoint();
    // Keeps an automatic move from starting under a held button.
    m_autoPlay->stop();
}

void HotCarousel::mouseMoveEvent(QMouseEvent* event)
{
    bool overDot = false;
    for (int i = 0; i < slideCount() && !overDot; ++i)
        overDot = dotRect(i).contains(event->position().toPoint());
    setCursor(overDot || slideAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HotCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    // Cleared before any move starts, because settle() restarts the timer only when the button is
    // up.
    m_pressed = false;
    const QPoint point = event->position().toPoint();
    const int dragged = point.x() - m_pressPoint.x();
    // More than 40 pixels sideways is a drag, and exactly 40 still counts as a click. Dragging
    // left, say by -60, brings the next slide.
    if (std::abs(dragged) > 40) {
        moveBy(dragged < 0 ? 1 : -1, CarM::kManualMoveMs, true);
        return;
    }
    if (!isMoving())
        m_autoPlay->start();
    // Dots are tested before slides because they lie over the centre slide, which would otherwise
    // take their clicks.
    for (int i = 0; i < slideCount(); ++i) {
        if (dotRect(i).contains(point)) {
            goTo(i);
            return;
        }
    }
    const int index = slideAt(point);
    if (index >= 0)
        openSlide(index);
}

void HotCarousel::leaveEvent(QEvent*)
{
    unsetCursor();
}

void HotCarousel::openSlide(int index)
{
    const HotItemPtr item = m_slides[std::size_t(index)].item;
    navigateWithHistory(this, QStringLiteral("/my/hot_detail"), QVariantMap {{QStringLiteral("item"), QVariant::fromValue(item)}});
}

} // namespace ltt::hotlists

#include "moc_hot_carousel.cpp"
