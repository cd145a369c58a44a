/*
 * Replaces a scroll view's own bars with a thin, self-drawn one. The hidden QScrollBar stays the
 * one holder of value, range and page step: SlimScrollbar works out its thumb from it, writes
 * drags back to it and repaints on its signals. A single-shot timer and a flag decide whether the
 * thumb shows. ScrollFrame puts the content into a padded holder inside a QScrollArea and lays the
 * slim bar over its right edge. Free functions set up areas, animate bars and paint a colour
 * behind the see-through layers.
 */
#include "kit/scroll_frame.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt {

void applyListScrollBehaviour(QAbstractScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->verticalScrollBar()->setSingleStep(24);
    area->horizontalScrollBar()->setSingleStep(24);
    // Only a QScrollArea has a single inner widget to stretch to the view; other areas skip this
    // step.
    if (auto* scroll = qobject_cast<QScrollArea*>(area))
        scroll->setWidgetResizable(true);
}

QScrollArea* makeTransparentScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    return area;
}

namespace {

QPropertyAnimation* startScrollAnimation(QScrollBar* bar, int value, int durationMs, QPointF control1)
{
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(durationMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The start (0, 0) is implied. The last point has to be (1, 1), or the animation would not end
    // on its end value.
    curve.addCubicBezierSegment(control1, QPointF(0.58, 1), QPointF(1, 1));
    animation->setEasingCurve(curve);
    animation->setStartValue(bar->value());
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace

void animateScrollToEnd(QScrollBar* bar, int durationMs)
{
    // The target is the maximum at the time of the call; content that grows during the run does
    // not move it.
    startScrollAnimation(bar, bar->maximum(), durationMs, QPointF(0, 0));
}

QPropertyAnimation* animateScrollTo(QScrollBar* bar, int value, int durationMs)
{
    return startScrollAnimation(bar, value, durationMs, QPointF(0.42, 0));
}

SlimScrollbar::SlimScrollbar(QScrollBar* controller, double thickness, Qt::Orientation axis, std::optional<QColor> color,
                             QWidget* parent)
    : QWidget(parent), m_controller(controller), m_thickness(thickness), m_axis(axis), m_color(color),
      m_hide(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    // The timer is not started here: the thumb of long content stays in view until a first
    // movement, or the pointer leaving the bar, starts the countdown.
    m_hide->setSingleShot(true);
    m_hide->setInterval(kHideDelayMs);
    connect(m_hide, &QTimer::timeout, this, [this] {
        m_hidden = true;
        update();
    });
    // Without a controller nothing is connected, contentIsLonger() stays false and no thumb is
    // painted.
    if (m_controller) {
        connect(m_controller, &QScrollBar::valueChanged, this, &SlimScrollbar::scrolled);
        connect(m_controller, &QScrollBar::rangeChanged, this, [this] { update(); });
    }
    // The widget is 4 px wider than its thumb, which thumbRect() centres: a thickness of 4 gives a
    // width of 8 with 2 px free on either side.
    if (axis == Qt::Vertical)
        setFixedWidth(int(thickness) + 4);
    else
        setFixedHeight(int(thickness) + 4);
}

SlimScrollbar::~SlimScrollbar() = default;

void SlimScrollbar::setHideDelay(int ms)
{
    m_hide->setInterval(ms);
}

bool SlimScrollbar::hasPendingHide() const
{
    return m_hide->isActive();
}

void SlimScrollbar::scrolled()
{
    m_hide->stop();
    m_hidden = false;
    m_hide->start();
    update();
}

bool SlimScrollbar::contentIsLonger() const
{
    return m_controller && m_controller->maximum() > m_controller->minimum();
}

double SlimScrollbar::thumbOpacity() const
{
    return (!m_hidden && contentIsLonger()) ? 1.0 : 0.0;
}

QRectF SlimScrollbar::thumbRect() const
{
    // Beyond this point the range is above zero, which the division for the position needs.
    if (!contentIsLonger())
        return {};
    const double range = m_controller->maximum() - m_controller->minimum();
    const double page = m_controller->pageStep();
    const double track = m_axis == Qt::Vertical ? height() : width();
    // The thumb takes the page's share of the whole content. With a track and a page of 300 and a
    // range of 900 it is 300 * 300 / 1200 = 75 px long, and a value of 450 puts it at 0.5 * (300 -
    // 75) = 112.5. Very long content stops shrinking it at 24 px; as the position is scaled to the
    // track less the thumb, it still ends flush at the maximum.
    const double length = qMax(24.0, track * page / (range + page));
    const double position = (m_controller->value() - m_controller->minimum()) / range * (track - length);
    const double cross = ((m_axis == Qt::Vertical ? width() : height()) - m_thickness) / 2;
    return m_axis == Qt::Vertical ? QRectF(cross, position, m_thickness, length)
                                  : QRectF(position, cross, length, m_thickness);
}

void SlimScrollbar::paintEvent(QPaintEvent*)
{
    if (thumbOpacity() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color.value_or(withAlpha(appColors().text, isDarkTheme() ? 0.32 : 0.26));
    if (m_hovered || m_dragOffset)
        color = withAlpha(color, 1.6);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QRectF thumb = thumbRect();
    p.drawRoundedRect(thumb, m_thickness / 2, m_thickness / 2);
}

void SlimScrollbar::mousePressEvent(QMouseEvent* e)
{
    const QRectF thumb = thumbRect();
    if (!contentIsLonger())
        return;
    const double at = m_axis == Qt::Vertical ? e->position().y() : e->position().x();
    const double start = m_axis == Qt::Vertical ? thumb.top() : thumb.left();
    const double length = m_axis == Qt::Vertical ? thumb.height() : thumb.width();
    // A press on the thumb keeps the grabbed point under the pointer; a press beside it takes the
    // thumb by its middle. For a thumb from 100 to 175, a press at 120 gives an offset of 20 and
    // one at 250 gives 37.5.
    m_dragOffset = (at >= start && at <= start + length) ? at - start : length / 2;
    // Runs the drag step at once, so that a press beside the thumb jumps there without waiting for
    // a move.
    mouseMoveEvent(e);
}

void SlimScrollbar::mouseMoveEvent(QMouseEvent* e)
{
    // The offset doubles as the sign that a drag is on. The controller is checked again because it
    // may be destroyed during one.
    if (!m_dragOffset || !m_controller)
        return;
    const QRectF thumb = thumbRect();
    const double length = m_axis == Qt::Vertical ? thumb.height() : thumb.width();
    const double track = (m_axis == Qt::Vertical ? height() : width()) - length;
    const double at = (m_axis == Qt::Vertical ? e->position().y() : e->position().x()) - *m_dragOffset;
    // The inverse of thumbRect(): with 225 px of travel, the pointer at 250 and an offset of 37.5,
    // the fraction is 212.5 / 225 = 0.944, which over a range of 900 sets the value 850. A bar no
    // longer than its thumb has no travel and gives 0 instead of a division by zero.
    const double fraction = track > 0 ? qBound(0.0, at / track, 1.0) : 0.0;
    m_controller->setValue(m_controller->minimum() + qRound(fraction * (m_controller->maximum() - m_controller->minimum())));
}

void SlimScrollbar::mouseReleaseEvent(QMouseEvent*)
{
    m_dragOffset.reset();
    update();
}

void SlimScrollbar::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    // Ends a countdown under way and brings a hidden thumb back, so that it can be seen and
    // grabbed.
    m_hide->stop();
    m_hidden = false;
    update();
}

void SlimScrollbar::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hide->start();
    update();
}

ScrollFrame::ScrollFrame(QWidget* content, std::optional<QColor> scrollbarColor, QWidget* parent) : QWidget(parent)
{
    auto* area = new QScrollArea(this);
    // The view keeps 16 px on the right for the bar.
    auto* holder = new QWidget();
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 16, 0);
    holderLayout->setSpacing(0);
    // The layout makes the holder the content's parent, and setWidget() hands the holder to the
    // area, so the content is deleted with the frame.
    if (content)
        holderLayout->addWidget(content);
    holder->setAutoFillBackground(false);
    holder->setAttribute(Qt::WA_TranslucentBackground);
    area->setWidget(holder);
    applyListScrollBehaviour(area);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This policy only hides the bar. Its value and range go on working, and the slim bar depends
    // on them.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    area->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    area->viewport()->setAutoFillBackground(false);
    if (content)
        content->setAutoFillBackground(false);
    m_area = area;
    m_bar = new SlimScrollbar(area->verticalScrollBar(), kThickness, Qt::Vertical, scrollbarColor, this);
    // The bar comes in over 250 ms, easing out (cubic 0, 0, 0.58, 1).
    auto* effect = new QGraphicsOpacityEffect(m_bar);
    effect->setOpacity(0);
    m_bar->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", m_bar);
    fade->setDuration(250);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    fade->setEasingCurve(curve);
    // Once faded in, the bar no longer needs the effect; disabled, it lets the bar paint directly
    // instead of through an off-screen picture.
    connect(fade, &QPropertyAnimation::finished, effect, [effect] { effect->setEnabled(false); });
    fade->start();
}

void ScrollFrame::resizeEvent(QResizeEvent*)
{
    m_area->setGeometry(rect());
    // For a frame 300 px wide and a bar of 8 the left edge is 290: the widget ends 2 px before the
    // frame's edge and the thumb, centred in it, 4 px before.
    m_bar->setGeometry(width() - m_bar->width() - 4 + 2, 0, m_bar->width(), height());
    m_bar->raise();
}

namespace {

// Paints the colour under whatever it watches, before the watched widget paints itself.
class BackgroundFill : public QObject {
public:
    BackgroundFill(std::function<QColor()> colour, QObject* parent) : QObject(parent), m_colour(std::move(colour)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = static_cast<QWidget*>(watched);
            // The temporary painter ends with this statement, before the widget opens its own; two
            // painters may not be active on one widget.
            QPainter(widget).fillRect(widget->rect(), m_colour());
        }
        return false;
    }

private:
    std::function<QColor()> m_colour;
};

} // namespace

void fillScrollFrameBackground(ScrollFrame* frame, std::function<QColor()> colour)
{
    auto* fill = new BackgroundFill(std::move(colour), frame);
    QWidget* viewport = frame->scrollArea()->viewport();
    viewport->installEventFilter(fill);
    // The cast relies on ScrollFrame creating its area as a QScrollArea, though it hands it out as
    // the base type.
    if (QWidget* holder = static_cast<QScrollArea*>(frame->scrollArea())->widget())
        holder->installEventFilter(fill);
    onThemeChanged(frame, [viewport] { viewport->update(); });
}

} // namespace ltt

#include "moc_scroll_frame.cpp"
