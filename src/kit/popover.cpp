/*
 * Shows content beside an anchor in the window's overlay and takes it down again. Popover::open()
 * puts in a barrier and an entry with freshly built content, relayout() computes the final box,
 * and an animation slides and fades the entry there through applyFrame(). Both dismiss() and the
 * destructor go through finishClose(), which clears the popover's state, its place in the
 * manager's list and its hold on the mutex before onClose runs. A non-null m_entry is what counts
 * as open.
 */
#include "kit/popover.h"

#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/painting.h"
#include "kit/theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt {

namespace {

enum class Side { top, right, bottom, left };
enum class Align { start, center, end };

Side sideOf(PopoverDirection d)
{
    switch (d) {
    case PopoverDirection::topWithLeftAligned:
    case PopoverDirection::topWithCenterAligned:
    case PopoverDirection::topWithRightAligned: return Side::top;
    case PopoverDirection::rightWithTopAligned:
    case PopoverDirection::rightWithCenterAligned:
    case PopoverDirection::rightWithBottomAligned: return Side::right;
    case PopoverDirection::bottomWithLeftAligned:
    case PopoverDirection::bottomWithCenterAligned:
    case PopoverDirection::bottomWithRightAligned: return Side::bottom;
    case PopoverDirection::leftWithTopAligned:
    case PopoverDirection::leftWithCenterAligned:
    case PopoverDirection::leftWithBottomAligned: return Side::left;
    }
    return Side::bottom;
}

Align alignOf(PopoverDirection d)
{
    switch (d) {
    case PopoverDirection::topWithLeftAligned:
    case PopoverDirection::rightWithTopAligned:
    case PopoverDirection::bottomWithLeftAligned:
    case PopoverDirection::leftWithTopAligned: return Align::start;
    case PopoverDirection::topWithRightAligned:
    case PopoverDirection::rightWithBottomAligned:
    case PopoverDirection::bottomWithRightAligned:
    case PopoverDirection::leftWithBottomAligned: return Align::end;
    default: return Align::center;
    }
}

// Ease-in-out, cubic (0.42, 0, 0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The content holder in the overlay: transparent, sized to the content box plus its inset.
class PopoverEntry : public QWidget {
public:
    PopoverEntry(QWidget* content, QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        // With no margins the entry's size hint is the content's, which relayout() relies on. The
        // layout also makes the entry the content's parent, so both are deleted together.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
};

// The tap area under open popovers: a tap on it closes them. Unless the popover is a barrier, the
// press and its release also go on to what lies under it, so the click that leaves a dropdown is
// not lost.
class PopoverBarrier : public TapArea {
public:
    explicit PopoverBarrier(bool passThrough)
        : TapArea([] {
              // On the next turn, so the tap that closes is over before the popovers go.
              QTimer::singleShot(0, [] { closePopovers(); });
          }),
          m_passThrough(passThrough)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!m_passThrough) {
            TapArea::mousePressEvent(e);
            return;
        }
        e->accept();
        QWidget* window = parentWidget();
        const QPoint at = window ? mapTo(window, e->position().toPoint()) : QPoint();
        // Collected before closing, since closePopovers() empties the manager's list; guarded
        // pointers, because an onClose handler may delete an anchor.
        std::vector<QPointer<QWidget>> anchors;
        for (Popover* popover : PopoverManager::instance().openPopovers())
            anchors.emplace_back(popover->anchor());
        // The popovers and this barrier are hidden first, so the widget found is the one seen under them.
        closePopovers();
        // childAt() skips hidden widgets and returns the deepest child at the point, or null where
        // only the window itself lies; then nothing is forwarded.
        m_target = window ? window->childAt(at) : nullptr;
        // A tap on an open popover's own anchor only closes it; passed on, it would open it again.
        for (const QPointer<QWidget>& anchor : anchors) {
            if (anchor && m_target && (m_target == anchor || anchor->isAncestorOf(m_target)))
                m_target = nullptr;
        }
        forward(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        e->accept();
        forward(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_passThrough) {
            TapArea::mouseReleaseEvent(e);
            return;
        }
        e->accept();
        forward(e);
        m_target = nullptr;
    }

private:
    void forward(QMouseEvent* e)
    {
        if (!m_target)
            return;
        // The local position is worked out anew for the target: for one whose corner is at global
        // (100, 200), a press at global (110, 205) arrives as (10, 5).
        QMouseEvent copy(e->type(), m_target->mapFromGlobal(e->globalPosition()), e->scenePosition(), e->globalPosition(),
                         e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
        QApplication::sendEvent(m_target, &copy);
    }

    bool m_passThrough;
    QPointer<QWidget> m_target;
};

} // namespace

QSize BoxConstraints::constrain(QSize size) const
{
    // qBound() needs a maximum no smaller than the minimum, so the minimum wins over a conflicting
    // maximum: limits 200 and 100 give 200, while 0 and 240 cut 300 to 240.
    return QSize(qBound(minWidth, size.width(), qMax(minWidth, maxWidth)),
                 qBound(minHeight, size.height(), qMax(minHeight, maxHeight)));
}

// An anchor at (100, 50) of 80 x 20 and a box of 200 x 100 going bottomWithCenterAligned give y =
// 50 + 20 = 70 and x = 100 + (80 - 200) / 2 = 40. The box never changes sides: in a window 150
// high with 8 padding, y is pulled up to 150 - 8 - 100 = 42 and the box covers the anchor.
QRect popoverPlacement(const QRect& anchor, QSize content, PopoverDirection direction, QPoint offset,
                       const QMargins& windowPadding, QSize window)
{
    const Side side = sideOf(direction);
    const Align align = alignOf(direction);
    int x = 0, y = 0;
    const int w = content.width(), h = content.height();
    auto along = [&](int start, int length, int size) {
        switch (align) {
        case Align::start: return start;
        case Align::center: return start + (length - size) / 2;
        case Align::end: return start + length - size;
        }
        return start;
    };
    switch (side) {
    case Side::top:
        y = anchor.top() - h;
        x = along(anchor.left(), anchor.width(), w);
        break;
    case Side::bottom:
        // Top plus height, since QRect::bottom() is one pixel less.
        y = anchor.top() + anchor.height();
        x = along(anchor.left(), anchor.width(), w);
        break;
    case Side::right:
        x = anchor.left() + anchor.width();
        y = along(anchor.top(), anchor.height(), h);
        break;
    case Side::left:
        x = anchor.left() - w;
        y = along(anchor.top(), anchor.height(), h);
        break;
    }
    x += offset.x();
    y += offset.y();
    // Kept inside the window less its padding; a box larger than that room starts at its edge.
    const int minX = windowPadding.left(), minY = windowPadding.top();
    const int maxX = window.width() - windowPadding.right() - w;
    const int maxY = window.height() - windowPadding.bottom() - h;
    // The minimum is applied last, so it wins when there is no room: a 300 wide box in a 300 wide
    // window with 8 padding has maxX = -8 and lands at 8.
    x = qMax(minX, qMin(x, maxX));
    y = qMax(minY, qMin(y, maxY));
    return QRect(x, y, w, h);
}

QPoint popoverStartOffset(PopoverDirection direction)
{
    switch (sideOf(direction)) {
    case Side::right: return QPoint(-5, 0);
    case Side::left: return QPoint(5, 0);
    case Side::bottom:
    case Side::top: {
        const int dy = sideOf(direction) == Side::bottom ? -5 : 5;
        const Align align = alignOf(direction);
        const int dx = align == Align::start ? -5 : align == Align::end ? 5 : 0;
        return QPoint(dx, dy);
    }
    }
    return {};
}

bool PopoverLayoutDelegate::shouldRelayout(const PopoverLayoutDelegate& old) const
{
    if (direction != old.direction)
        return true;
    if (anchor != old.anchor)
        return true;
    // The same link: laid out again when its first value, else its second, differs.
    if (anchorRect.topLeft() != old.anchorRect.topLeft())
        return true;
    return anchorRect.size() != old.anchorRect.size();
}

void PopoverController::show()
{
    if (m_popover)
        m_popover->open();
}

void PopoverController::close()
{
    if (m_popover)
        m_popover->dismiss();
}

bool PopoverController::isOpen() const
{
    return m_popover && m_popover->isOpen();
}

// An anchor that is not the parent is moved into this widget's layout, so the popover takes its
// place on screen and becomes its parent. With a null anchor no clicks are watched, and open()
// looks up the overlay from the popover itself.
Popover::Popover(QWidget* anchor, ContentBuilder builder, Options options, QWidget* parent)
    : QWidget(parent), m_anchor(anchor), m_builder(std::move(builder)), m_options(std::move(options))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_anchor && m_anchor == parent) {
        // A popover made as a child of its anchor only watches it: nothing of its own to show.
        QWidget::hide();
        setAttribute(Qt::WA_DontShowOnScreen);
        m_anchor->installEventFilter(this);
    } else if (m_anchor) {
        layout->addWidget(m_anchor);
        m_anchor->installEventFilter(this);
    }
    if (m_options.controller)
        m_options.controller->m_popover = this;
}

Popover::~Popover()
{
    // Set first, so an onClose handler that calls open() during teardown gets nothing.
    m_disposed = true;
    // The close step runs however the popover goes: what its owner set up for the open popover
    // (a tap blocker on the editor) is taken back also when the anchor's block is removed under it.
    // No closed signal: its receivers may be going in the same teardown.
    const bool wasOpen = isOpen();
    // finishClose() clears m_entry, so wasOpen is read before it. Given false, it runs neither
    // onClose nor the signal, and onClose is called here instead.
    finishClose(false);
    if (wasOpen && m_options.onClose)
        m_options.onClose();
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor && m_options.triggerActions == 1 && !isOpen()) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if ((press && m_options.clickHandler == PopoverClickHandler::listener)
            || (release && m_options.clickHandler == PopoverClickHandler::gestureDetector)) {
            // Opening waits for the next turn so the anchor handles this event before the barrier
            // appears. With this as context, the call is dropped if the popover is destroyed
            // first.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && m_anchor->rect().contains(mouse->position().toPoint()))
                QTimer::singleShot(0, this, [this] { open(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Popover::open()
{
    if (isOpen() || m_disposed || !m_builder)
        return;
    Overlay* overlay = Overlay::of(m_anchor ? m_anchor : this);
    if (!overlay)
        return;
    // The other popover is dismissed first, and its finishClose() empties the mutex; only then
    // does this one claim it.
    if (m_options.mutex) {
        if (Popover* other = m_options.mutex->m_open; other && other != this)
            other->dismiss();
        m_options.mutex->m_open = this;
    }

    auto* barrier = new PopoverBarrier(!m_options.asBarrier);
    barrier->setObjectName(QStringLiteral("popoverBarrier"));
    overlay->insert(barrier, true);
    m_barrier = barrier;

    // Built anew at each opening and deleted with the entry, so no state kept in the content
    // widgets outlasts a close.
    QWidget* content = m_builder();
    auto* entry = new PopoverEntry(content, overlay->window());
    entry->setObjectName(QStringLiteral("popoverEntry"));
    m_entry = entry;
    m_opacity = new QGraphicsOpacityEffect(entry);
    m_opacity->setOpacity(0);
    entry->setGraphicsEffect(m_opacity);
    overlay->insert(entry, false);
    connect(overlay, &Overlay::metricsChanged, entry, [this] { relayout(); });

    // slideDistance scales an offset made for 5 px: 10 turns (-5, -5) into (-10, -10), and 0
    // leaves only the fade.
    m_startOffset = popoverStartOffset(m_options.direction) * (m_options.slideDistance / 5.0);
    // With no animation running, this puts the entry at its final place, fully shown.
    // applyFrame(0) below has to come after it, to set the first frame before anything is painted.
    relayout(true);
    PopoverManager::instance().add(this);

    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { applyFrame(v.toDouble()); });
    }
    m_animation->setDuration(qMax(1, m_options.animationMs));
    m_animation->stop();
    applyFrame(0);
    m_animation->start();
    Q_EMIT opened();
}

void Popover::relayout(bool force)
{
    if (!m_entry)
        return;
    QWidget* window = m_entry->parentWidget();
    PopoverLayoutDelegate next;
    next.direction = m_options.direction;
    next.anchor = m_anchor;
    if (m_anchor)
        next.anchorRect = QRect(m_anchor->mapTo(window, QPoint(0, 0)), m_anchor->size());
    next.offset = m_options.offset;
    if (!force && !next.shouldRelayout(m_layout) && m_target.isValid())
        return;
    m_layout = next;
    const int inset = contentInset();
    // The hint includes the inset on both sides: 280 x 140 with an inset of 20 is a box of 240 x
    // 100.
    QSize box = m_entry->sizeHint() - QSize(2 * inset, 2 * inset);
    // Never larger than the room the window leaves inside its padding.
    const QMargins& pad = m_options.windowPadding;
    box = box.boundedTo(window->size() - QSize(pad.left() + pad.right(), pad.top() + pad.bottom()));
    // At least 1 x 1 keeps m_target valid, which the early return above tests, even in a window
    // smaller than its padding.
    box = box.expandedTo(QSize(1, 1));
    m_target = popoverPlacement(next.anchorRect, box, m_options.direction, m_options.offset, m_options.windowPadding,
                                window->size());
    // A layout during the opening goes on from the present progress towards the new target; at
    // other times the box goes straight to its place.
    const double progress = m_animation && m_animation->state() == QAbstractAnimation::Running
                                ? m_animation->currentValue().toDouble()
                                : 1.0;
    applyFrame(progress);
}

// Progress runs linearly from 0 to 1 and moves the slide directly, while the opacity is eased.
// With a start offset of (0, -5), progress 0.4 leaves a slide of (0, -3).
void Popover::applyFrame(double progress)
{
    if (!m_entry)
        return;
    const int inset = contentInset();
    const QPointF slide = QPointF(m_startOffset) * (1.0 - progress);
    const QRect box = m_target.translated(slide.toPoint());
    // The entry is larger than the box: (40, 70) of 200 x 100 with inset 20 becomes (20, 50) of
    // 240 x 140.
    m_entry->setGeometry(box.adjusted(-inset, -inset, inset, inset));
    if (m_opacity) {
        const double opacity = easeInOut().valueForProgress(progress);
        m_opacity->setOpacity(opacity);
        // A fully shown popover draws without the effect: it would cache and blur text.
        m_opacity->setEnabled(opacity < 1.0);
    }
}

QRect Popover::currentGeometry() const
{
    if (!m_entry)
        return {};
    const int inset = contentInset();
    return m_entry->geometry().adjusted(inset, inset, -inset, -inset);
}

double Popover::currentOpacity() const
{
    if (!m_opacity)
        return 0;
    return m_opacity->isEnabled() ? m_opacity->opacity() : 1.0;
}

void Popover::dismiss()
{
    if (!isOpen())
        return;
    finishClose(true);
}

void Popover::finishClose(bool notify)
{
    const bool wasOpen = m_entry != nullptr;
    if (m_animation)
        m_animation->stop();
    if (m_entry) {
        // Hidden at once but deleted later, because the close may come from an event handler
        // inside the entry. Clearing m_entry makes isOpen() false from here on.
        m_entry->hide();
        m_entry->deleteLater();
        m_entry = nullptr;
    }
    m_opacity = nullptr;
    if (m_barrier) {
        m_barrier->hide();
        m_barrier->deleteLater();
        m_barrier = nullptr;
    }
    m_target = {};
    m_layout = {};
    PopoverManager::instance().remove(this);
    if (m_options.mutex && m_options.mutex->m_open == this)
        m_options.mutex->m_open = nullptr;
    // Last, with the state already cleared: a handler sees a closed popover, and a second
    // dismiss() from it returns at once.
    if (wasOpen && notify) {
        if (m_options.onClose)
            m_options.onClose();
        Q_EMIT closed();
    }
}

PopoverManager& PopoverManager::instance()
{
    static PopoverManager manager;
    return manager;
}

void PopoverManager::add(Popover* popover)
{
    m_open.push_back(popover);
}

void PopoverManager::remove(Popover* popover)
{
    std::erase_if(m_open, [popover](const QPointer<Popover>& p) { return p.isNull() || p == popover; });
}

void PopoverManager::closeAll()
{
    // A copy, since each dismiss() removes its popover from m_open during the loop; its guarded
    // pointers skip a popover that an earlier onClose destroyed.
    const auto open = m_open;
    for (const QPointer<Popover>& p : open) {
        if (p)
            p->dismiss();
    }
    m_open.clear();
}

int PopoverManager::openCount() const
{
    return int(openPopovers().size());
}

std::vector<Popover*> PopoverManager::openPopovers() const
{
    std::vector<Popover*> out;
    for (const auto& p : m_open) {
        if (p)
            out.push_back(p);
    }
    return out;
}

void showPopover(Popover* popover)
{
    if (popover)
        popover->open();
}

void closePopovers()
{
    PopoverManager::instance().closeAll();
}

void closePopoverOfController(PopoverController* controller)
{
    if (controller)
        controller->close();
}

PopoverSurface::PopoverSurface(QWidget* child, QMargins margin, BoxConstraints constraints, QWidget* parent)
    : QWidget(parent), m_child(child), m_constraints(constraints)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin + QMargins(kShadow, kShadow, kShadow, kShadow));
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
}

// The limits apply to the card without its shadow, and the height is asked again for the limited
// width, since wrapped text grows taller. With margin 6 and limit 240, a 300 wide child gives a
// box of 312, cut to 240. The child gets 240 - (52 - 40) = 228; if it needs 80 there, the box is
// 80 + 52 - 40 = 92 high and the hint 280 x 132.
QSize PopoverSurface::sizeHint() const
{
    const QSize shadow(2 * kShadow, 2 * kShadow);
    QSize box = QWidget::sizeHint() - shadow;
    if (m_child && m_child->hasHeightForWidth()) {
        const QMargins m = layout()->contentsMargins();
        const int innerWidth = m_constraints.constrain(box).width() - (m.left() + m.right() - 2 * kShadow);
        box.setHeight(m_child->heightForWidth(innerWidth) + m.top() + m.bottom() - 2 * kShadow);
    }
    return m_constraints.constrain(box) + shadow;
}

void PopoverSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const auto& theme = applicationTheme();
    const QColor shadow = theme.colorScheme.shadow.isValid() ? theme.colorScheme.shadow : QColor(Qt::black);
    BoxDecoration decoration = shadowBoxDecoration(theme.cardColor, shadow);
    // A hairline keeps the card apart from a surface of the same colour in the dark theme.
    decoration.borderColor = withAlpha(appColors().border, theme.isDark() ? 0.9 : 0.5);
    decoration.borderWidth = 1;
    // The card is drawn kShadow inside the widget's edges, which leaves room for the shadow within
    // the widget's own rect.
    paintBoxDecoration(p, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), decoration);
}

namespace {

// Margin and constraints are left out, as the AppPopover constructor hands them to the surface. A
// slideDistance of 5 keeps popoverStartOffset() unscaled.
Popover::Options appPopoverOptions(const AppPopover::Options& o)
{
    Popover::Options options;
    options.controller = o.controller;
    options.offset = o.offset;
    options.triggerActions = o.triggerActions;
    options.direction = o.direction.value_or(PopoverDirection::bottomWithCenterAligned);
    options.windowPadding = o.windowPadding;
    options.onClose = o.onClose;
    options.asBarrier = o.asBarrier;
    options.clickHandler = o.clickHandler;
    options.mutex = o.mutex;
    options.animationMs = 200;
    options.slideDistance = 5;
    return options;
}

} // namespace

AppPopover::AppPopover(QWidget* anchor, ContentBuilder popupBuilder, Options options, QWidget* parent)
    : Popover(anchor,
              [builder = std::move(popupBuilder), margin = options.margin, constraints = options.constraints]() -> QWidget* {
                  // An empty popupBuilder still opens, showing a surface without a child, whereas
                  // a bare Popover with an empty builder does not open.
                  return new PopoverSurface(builder ? builder() : nullptr, margin, constraints);
              },
              appPopoverOptions(options), parent)
{
}

PopoverSurface* AppPopover::surface() const
{
    return popupEntry() ? popupEntry()->findChild<PopoverSurface*>() : nullptr;
}

} // namespace ltt

#include "moc_popover.cpp"
