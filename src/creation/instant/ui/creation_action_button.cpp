/*
 * Paints an action button with optional icon, badge and cost, and runs its asynchronous action. A
 * tap goes through onTap() to run(), which marks the button busy, awaits the action and frees the
 * button again, whether or not the action failed. While busy, the spinner stands where the label
 * would start, so labelStart() and paintEvent() must agree on the layout. Hover and press each
 * have an amount from 0 to 1 that animateTo() moves and paintEvent() turns into shade and opacity.
 */
#include "creation/instant/ui/creation_action_button.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <exception>

namespace ltt::creation {

namespace {

using ActionMetrics = CreationActionButtonMetrics;

// The cost of an action is shown in orange in both themes.
QColor costOrange()
{
    return QColor(0xF9, 0x73, 0x16);
}

// Runs a tap's action; the item shows no message of its own, the action shows its toasts.
QCoro::Task<> runTappedAction(QPointer<CreationActionButton> button)
{
    try {
        // run() passes the action's error on to its caller; a tap has no caller to take it, so it
        // ends here in the log.
        co_await button->run();
    } catch (const std::exception& error) {
        logError(QStringLiteral("[Creation] a side-column action failed"), error);
    }
}

} // namespace

CreationActionButton::CreationActionButton(Options options, QWidget* parent)
    : PressableWidget(parent), m_options(std::move(options))
{
    setFixedSize(ActionMetrics::kWidth, ActionMetrics::kHeight);
    setClickCursor(this);
    m_spinner = new Spinner(ActionMetrics::kSpinnerSize, 2, std::nullopt, this);
    m_spinner->hide();
    m_shade = new QVariantAnimation(this);
    m_shade->setDuration(ActionMetrics::kAnimationMs);
    m_shade->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation carries only the progress from 0 to 1; animateTo() maps it to the two amounts.
    m_shade->setStartValue(0.0);
    m_shade->setEndValue(1.0);
    onThemeChanged(this, [this] { update(); });
}

QSize CreationActionButton::sizeHint() const
{
    return {ActionMetrics::kWidth, ActionMetrics::kHeight};
}

QCoro::Task<> CreationActionButton::run()
{
    // setBusy() clears m_enabled, so a second call during a running action returns without
    // starting it again.
    if (!m_enabled || !m_options.action)
        co_return;
    const QPointer<CreationActionButton> self(this);
    setBusy(true);
    // A copy in the coroutine frame keeps the callable alive even if the button and its options
    // are deleted during the wait.
    const Action action = m_options.action;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // The error is kept, not passed on at once, so that the busy state is lifted first;
        // otherwise a failed action would leave the button disabled with its spinner showing.
        failure = std::current_exception();
    }
    if (self)
        self->setBusy(false);
    if (failure)
        std::rethrow_exception(failure);
}

// The returned task is dropped; a QCoro task starts at once and runs on without its handle.
void CreationActionButton::onTap()
{
    (void)runTappedAction(this);
}

void CreationActionButton::setBusy(bool busy)
{
    m_busy = busy;
    m_enabled = !busy;
    setClickCursor(this, !busy);
    m_spinner->setVisible(busy);
    // Placed anew each time, at the label's start and centred in the height; paintEvent() leaves
    // the label out while m_busy is set.
    m_spinner->move(labelStart(), (height() - ActionMetrics::kSpinnerSize) / 2);
    update();
}

// Adds up the same steps as paintEvent(): padding, then icon and badge if present, each with its
// gap. The 8 is the badge's inner space, so a text 24 wide makes a badge of 32. A change to one of
// the two methods needs the same change in the other.
int CreationActionButton::labelStart() const
{
    int x = ActionMetrics::kPadding;
    if (m_options.icon)
        x += ActionMetrics::kIconSize + ActionMetrics::kGap;
    if (!m_options.badge.isEmpty())
        x += QFontMetrics(uiFont(ActionMetrics::kBadgeSize, 700)).horizontalAdvance(m_options.badge) + 8 + ActionMetrics::kGap;
    return x;
}

void CreationActionButton::animateTo(double hover, double pressed)
{
    const double fromHover = m_hoverAmount;
    const double fromPressed = m_pressedAmount;
    m_shade->stop();
    m_shade->disconnect(this);
    connect(m_shade, &QVariantAnimation::valueChanged, this, [this, fromHover, fromPressed, hover, pressed](const QVariant& v) {
        const double t = v.toDouble();
        m_hoverAmount = fromHover + (hover - fromHover) * t;
        m_pressedAmount = fromPressed + (pressed - fromPressed) * t;
        update();
    });
    m_shade->start();
}

void CreationActionButton::hoverChanged()
{
    animateTo(isHovered() ? 1 : 0, isPressed() ? 1 : 0);
}

void CreationActionButton::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so that isPressed() and isHovered() already reflect this event
    // when the targets are chosen.
    PressableWidget::mousePressEvent(event);
    animateTo(isHovered() ? 1 : 0, isPressed() ? 1 : 0);
}

void CreationActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    PressableWidget::mouseReleaseEvent(event);
    animateTo(isHovered() ? 1 : 0, 0);
}

void CreationActionButton::paintEvent(QPaintEvent*)
{
    const AppColors& colors = appColors();
    const bool dark = isDarkTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 wide border is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // Runs from 1 when released to kPressedOpacity when fully pressed. It applies to the card fill
    // alone and is set back to 1 below, so icon, texts and border do not fade.
    p.setOpacity(1.0 - (1.0 - ActionMetrics::kPressedOpacity) * m_pressedAmount);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().cardColor);
    p.drawRoundedRect(box, ActionMetrics::kRadius, ActionMetrics::kRadius);
    p.setOpacity(1.0);
    if (m_hoverAmount > 0) {
        p.setBrush(QColor(0, 0, 0, int(255 * ActionMetrics::kHoverShade * m_hoverAmount)));
        p.drawRoundedRect(box, ActionMetrics::kRadius, ActionMetrics::kRadius);
    }
    QPen dashed(colors.border, 1);
    dashed.setDashPattern({ActionMetrics::kDash, ActionMetrics::kDash});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, ActionMetrics::kRadius, ActionMetrics::kRadius);

    int x = ActionMetrics::kPadding;
    const int mid = height() / 2;
    if (m_options.icon) {
        const QColor tint = m_options.labelColour.value_or(colors.text);
        p.drawPixmap(x, mid - ActionMetrics::kIconSize / 2,
                     renderSvgIcon(*m_options.icon, QSize(ActionMetrics::kIconSize, ActionMetrics::kIconSize), tint,
                                   IconBlendMode::srcIn, devicePixelRatioF()));
        x += ActionMetrics::kIconSize + ActionMetrics::kGap;
    }
    if (!m_options.badge.isEmpty()) {
        const QFont badgeFont = uiFont(ActionMetrics::kBadgeSize, 700);
        const QFontMetrics metrics(badgeFont);
        const QRectF badge(x, mid - (metrics.height() + 4) / 2.0, metrics.horizontalAdvance(m_options.badge) + 8,
                           metrics.height() + 4);
        p.setPen(Qt::NoPen);
        // The badge takes the contrast of the theme, light with dark text in the dark theme and
        // the reverse in the light one.
        p.setBrush(dark ? QColor(0xF3, 0xF4, 0xF6) : QColor(0x1F, 0x29, 0x37));
        p.drawRoundedRect(badge, 4, 4);
        p.setPen(dark ? QColor(0x1F, 0x29, 0x37) : QColor(0xF3, 0xF4, 0xF6));
        p.setFont(badgeFont);
        p.drawText(badge, Qt::AlignCenter, m_options.badge);
        x = int(badge.right()) + ActionMetrics::kGap;
    }
    if (!m_busy) {
        p.setPen(m_options.labelColour.value_or(colors.text));
        p.setFont(uiFont(ActionMetrics::kLabelSize));
        p.drawText(QRect(x, 0, width() - x - ActionMetrics::kPadding, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_options.label);
    }
    // Laid out from the right edge inwards: the text ends at the padding, and the icon stands 4 to
    // the left of it. It stays visible while the button is busy.
    if (m_options.showsCost) {
        const QFont costFont = uiFont(ActionMetrics::kCostSize);
        const int textWidth = QFontMetrics(costFont).horizontalAdvance(kCostText);
        const int right = width() - ActionMetrics::kPadding;
        p.setPen(costOrange());
        p.setFont(costFont);
        p.drawText(QRect(right - textWidth, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignRight, kCostText);
        p.drawPixmap(right - textWidth - 4 - ActionMetrics::kIconSize, mid - ActionMetrics::kIconSize / 2,
                     renderSvgIcon(QStringLiteral("assets/icons/24x/ai_icon.svg"),
                                   QSize(ActionMetrics::kIconSize, ActionMetrics::kIconSize), costOrange(),
                                   IconBlendMode::srcIn, devicePixelRatioF()));
    }
}

} // namespace ltt::creation

#include "moc_creation_action_button.cpp"
