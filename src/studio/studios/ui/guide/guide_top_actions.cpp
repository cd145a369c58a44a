/*
 * Draws the guide's two corner icon buttons and passes their taps to the callbacks they were
 * given. Entering or leaving a button sends its hover value, 0 to 1, towards the other end, and
 * painting mixes the strength of border, fill and icon from that value and the theme. The row's
 * width depends on whether the back button is shown, so its owner has to place it again after a
 * change.
 */
#include "studio/studios/ui/guide/guide_top_actions.h"

#include "kit/hover_tooltip.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/studios/ui/guide/guide_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace ltt::studio {

GuideHoverIconButton::GuideHoverIconButton(QString icon, const QString& tooltip, std::function<void()> onTap,
                                           QWidget* parent)
    : KitButtonBase(parent), m_icon(std::move(icon)), m_tooltip(tooltip), m_animation(new QVariantAnimation(this))
{
    setOnTap(std::move(onTap));
    setFixedSize(GuideMetrics::kIconButton, GuideMetrics::kIconButton);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(tooltip);
    HoverTooltip::attach(this, tooltip);
    m_animation->setDuration(GuideMetrics::kIconHoverMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Values that arrive while animateTo() changes the end points are dropped, so m_hover keeps
    // what is on screen.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_retargeting)
            return;
        m_hover = value.toDouble();
        update();
    });
}

QSize GuideHoverIconButton::sizeHint() const
{
    return {GuideMetrics::kIconButton, GuideMetrics::kIconButton};
}

void GuideHoverIconButton::enterEvent(QEnterEvent* event)
{
    KitButtonBase::enterEvent(event);
    animateTo(1);
}

void GuideHoverIconButton::leaveEvent(QEvent* event)
{
    KitButtonBase::leaveEvent(event);
    animateTo(0);
}

// Runs from the value now on screen: a pointer that leaves at 0.4 fades from 0.4 to 0, not from 1.
// Such a shortened way still takes the full 180 ms.
void GuideHoverIconButton::animateTo(double target)
{
    // A stopped animation reports a changed end value at once; the look must not jump there.
    m_retargeting = true;
    m_animation->stop();
    m_animation->setStartValue(m_hover);
    m_animation->setEndValue(target);
    m_retargeting = false;
    m_animation->start();
}

void GuideHoverIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkTheme();
    const QColor ink = dark ? QColor(Qt::white) : appColors().text;
    // Half a pixel in on each side, the 1 pixel border runs along pixel centres, so it stays sharp
    // and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The border's alpha goes from 0.12 at rest to 0.28, which makes 0.20 at half hover.
    p.setPen(QPen(withAlpha(ink, 0.12 + 0.16 * m_hover), 1));
    const QColor rest = dark ? withAlpha(Qt::white, 0.04) : withAlpha(Qt::white, 0.6);
    const QColor hovered = dark ? withAlpha(Qt::white, 0.12) : withAlpha(guideAccent(), 0.08);
    p.setBrush(lerpColor(rest, hovered, m_hover));
    p.drawRoundedRect(box, GuideMetrics::kIconButtonRadius, GuideMetrics::kIconButtonRadius);
    const int icon = GuideMetrics::kIconSize;
    const QPixmap pixmap = renderSvgIcon(m_icon, QSize(icon, icon), withAlpha(ink, 0.75 + 0.25 * m_hover),
                                         IconBlendMode::srcIn, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - icon) / 2.0, (height() - icon) / 2.0), pixmap);
    if (hasKeyboardFocus())
        paintFocusRing(p, box, GuideMetrics::kIconButtonRadius);
}

GuideTopActions::GuideTopActions(std::function<void()> onBack, std::function<void()> onSkip, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("guideTopActions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(GuideMetrics::kIconButtonGap);
    m_back = new GuideHoverIconButton(QStringLiteral("assets/icons/24x/arrow-left.svg"), QStringLiteral("上一页"),
                                      std::move(onBack), this);
    m_back->setObjectName(QStringLiteral("guideBackIcon"));
    m_skip = new GuideHoverIconButton(QStringLiteral("assets/icons/16x/close.svg"), QStringLiteral("跳过引导"),
                                      std::move(onSkip), this);
    m_skip->setObjectName(QStringLiteral("guideSkipIcon"));
    row->addWidget(m_back);
    row->addWidget(m_skip);
}

void GuideTopActions::setShowsBack(bool shows)
{
    m_back->setVisible(shows);
    // The layout leaves out a hidden button: the row is 80 wide with both (36 + 8 + 36) and 36
    // with one.
    adjustSize();
}

} // namespace ltt::studio

#include "moc_guide_top_actions.cpp"
