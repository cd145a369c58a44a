/*
 * Shows a bubble window of its own once the pointer has rested on a widget. attach ties a tooltip
 * to its target as a child and through a property, by which of() finds it again. The event filter
 * restarts the m_rest timer while the pointer moves; when the timer runs out, show() builds a
 * fresh bubble and places it on the screen. Leaving, pressing, hiding the target or deactivating
 * its window stops the timer and removes the bubble.
 */
#include "kit/hover_tooltip.h"

#include "kit/painting.h"
#include "kit/theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt {

namespace {

// Written by attach and read by of(); both must use the same name.
constexpr const char* kTooltipProperty = "lttHoverTooltip";

class TooltipBubble : public QWidget {
public:
    // Transparent room on every side for the shadow. The visible box is smaller than the window by
    // this much, which the margins, the painting and the placement in show() all take into
    // account.
    static constexpr int kShadow = 8;

    TooltipBubble(const QString& message, const std::optional<RichText>& rich)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Without this the bubble could take activation from the target's window, and the
        // WindowDeactivate that follows would hide it again.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kShadow + 10, kShadow + 6, kShadow + 10, kShadow + 6);
        auto* label = new QLabel(this);
        if (rich)
            setRichText(label, *rich);
        else
            label->setText(message);
        label->setFont(uiFont(12));
        // For rich text `message` is the HTML, so its tags count towards the 40 characters too.
        label->setWordWrap(message.size() > 40);
        label->setMaximumWidth(320);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, isDarkTheme() ? QColor(0xE6E8EC) : QColor(Qt::white));
        label->setPalette(palette);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        BoxDecoration decoration;
        // An inverted bubble reads as a tooltip on both themes.
        decoration.fill = isDarkTheme() ? QColor(0x3A3F49) : QColor(0x2B2F36);
        decoration.radius = 6;
        decoration.shadow = QColor(0, 0, 0, 50);
        decoration.blur = kShadow;
        paintBoxDecoration(p, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), decoration);
    }
};

} // namespace

HoverTooltip* HoverTooltip::attach(QWidget* target, const QString& message, Options options)
{
    return attach(target, message, std::nullopt, options);
}

HoverTooltip* HoverTooltip::attach(QWidget* target, const RichText& message, Options options)
{
    // The HTML also serves as the plain message, so the tests for an empty message work for both
    // kinds.
    return attach(target, message.html(), message, options);
}

HoverTooltip* HoverTooltip::attach(QWidget* target, QString message, std::optional<RichText> rich, Options options)
{
    // The old tooltip lives on until control returns to the event loop, but the property is
    // overwritten below, so of() answers the new one at once.
    if (auto* existing = of(target))
        existing->deleteLater();
    auto* tooltip = new HoverTooltip(target, std::move(message), std::move(rich), options);
    target->setProperty(kTooltipProperty, QVariant::fromValue(static_cast<QObject*>(tooltip)));
    return tooltip;
}

HoverTooltip* HoverTooltip::of(const QWidget* target)
{
    // A target without the property gives a null object, and the cast then answers null.
    return qobject_cast<HoverTooltip*>(target->property(kTooltipProperty).value<QObject*>());
}

HoverTooltip::HoverTooltip(QWidget* target, QString message, std::optional<RichText> rich, Options options)
    : QObject(target), m_target(target), m_message(std::move(message)), m_rich(std::move(rich)), m_options(options),
      m_rest(new QTimer(this))
{
    m_rest->setSingleShot(true);
    m_rest->setInterval(kRestMs);
    connect(m_rest, &QTimer::timeout, this, &HoverTooltip::show);
    target->installEventFilter(this);
    // Needed for the HoverEnter, HoverMove and HoverLeave events that the filter handles.
    target->setAttribute(Qt::WA_Hover);
}

void HoverTooltip::setMessage(const QString& message)
{
    // The bubble prefers rich text when there is some, so an old one would hide the new plain
    // message.
    m_rich.reset();
    showMessage(message);
}

void HoverTooltip::setMessage(const RichText& message)
{
    m_rich = message;
    showMessage(message.html());
}

void HoverTooltip::showMessage(const QString& message)
{
    m_message = message;
    // A visible bubble is replaced at once. If the new message is empty, show() returns early and
    // the bubble just disappears. While the rest is still running, storing the text is enough, as
    // show() reads it later.
    if (isShowing()) {
        hide();
        show();
    }
}

bool HoverTooltip::isShowing() const
{
    return m_bubble && m_bubble->isVisible();
}

bool HoverTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        if (!m_message.isEmpty() && !isShowing())
            m_rest->start();
        break;
    case QEvent::HoverMove:
        if (!isShowing() && !m_message.isEmpty())
            m_rest->start(); // the rest counts from the last move
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        // Stopping the timer matters as much as hiding: otherwise a rest already begun would still
        // open the bubble after the pointer has left.
        m_rest->stop();
        hide();
        break;
    case QEvent::ToolTip:
        return true; // our own bubble replaces the toolkit's
    default:
        break;
    }
    // The filter only listens; the target still receives all these events except ToolTip.
    return false;
}

void HoverTooltip::show()
{
    // The target may have been hidden or the message emptied since the timer started.
    if (m_message.isEmpty() || !m_target->isVisible())
        return;
    hide();
    auto* bubble = new TooltipBubble(m_message, m_rich);
    bubble->adjustSize();
    const QRect anchor(m_target->mapToGlobal(QPoint(0, 0)), m_target->size());
    const int shadow = TooltipBubble::kShadow;
    // Taking the shadow off puts the visible box, not the window, 6 px from the target. For a
    // target at top 100 and 30 high, bottom() is 129, so the window starts at 127 and the box at
    // 135.
    QPoint topLeft(anchor.center().x() - bubble->width() / 2, anchor.bottom() + 6 - shadow);
    const QScreen* screen = m_target->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Goes above when asked to, or when the window would pass the bottom of the screen. A 46 px
    // high bubble over a target at 100 starts at 56, and its visible box ends at 94.
    if (!m_options.preferBelow || (area.isValid() && topLeft.y() + bubble->height() > area.bottom()))
        topLeft.setY(anchor.top() - 6 - bubble->height() + shadow);
    if (area.isValid()) {
        // The inner qMax keeps the upper bound from falling below the lower one, so a bubble wider
        // than the screen sticks to the left edge.
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - bubble->width())));
        topLeft.setY(qMax(area.top(), topLeft.y()));
    }
    bubble->move(topLeft);
    bubble->show();
    m_bubble = bubble;
}

void HoverTooltip::hide()
{
    if (m_bubble) {
        m_bubble->hide();
        // The bubble has no parent, so nothing else would delete it.
        m_bubble->deleteLater();
        m_bubble = nullptr;
    }
}

} // namespace ltt

#include "moc_hover_tooltip.cpp"
