/*
 * Paints a round button whose fill, icon and shadow follow one of three looks. setLook notes the
 * outgoing and the incoming look and restarts a single animation; each tick only asks for a
 * repaint, and paintEvent takes the progress from the animation and mixes the two looks. Colours
 * are looked up while painting, so a theme change needs no more than an update.
 */
#include "market/form/config_form_send_button.h"

#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/theme.h"
#include "market/form/card_form_metrics.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ltt::market {

namespace {

using M = CardFormMetrics;

// Idle and send share one icon; paintEvent compares these paths to decide whether the icons have
// to cross-fade.
QString iconOf(ConfigFormSendButton::Look look)
{
    return look == ConfigFormSendButton::Look::stop ? QStringLiteral("assets/icons/ai/stop.svg")
                                                    : QStringLiteral("assets/icons/ai/send.svg");
}

} // namespace

ConfigFormSendButton::ConfigFormSendButton(std::function<void()> onPress, QWidget* parent)
    : KitButtonBase(parent), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("formSendButton"));
    setOnTap(std::move(onPress));
    // The extra 8 leaves 4 pixels on each side of the circle, which paintEvent draws from (4, 4).
    setFixedSize(M::kSendButton + 8, M::kSendButton + 8);
    setClickCursor(this);
    m_fade->setDuration(M::kSendAnimationMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    onThemeChanged(this, [this] { update(); });
}

QSize ConfigFormSendButton::sizeHint() const
{
    return {M::kSendButton + 8, M::kSendButton + 8};
}

void ConfigFormSendButton::setLook(Look look)
{
    // Setting the same look again must not restart the fade.
    if (look == m_look)
        return;
    m_from = m_look;
    m_look = look;
    setAccessibleName(look == Look::stop ? QStringLiteral("停止") : QStringLiteral("发送"));
    // start() does nothing on a running animation, so a change during a fade needs the stop first
    // to begin at 0 again.
    m_fade->stop();
    m_fade->start();
}

QColor ConfigFormSendButton::fillOf(Look look) const
{
    switch (look) {
    case Look::stop: return M::stopRed();
    case Look::send: return applicationTheme().primaryColor;
    case Look::idle: break;
    }
    return isDarkTheme() ? QColor(0x3A, 0x3D, 0x44) : QColor(0xE4, 0xE6, 0xEB);
}

void ConfigFormSendButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Outside a fade, also before the first one, the progress counts as complete and m_look shows
    // in full.
    const double t = m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toDouble() : 1.0;
    const QRectF circle(4, 4, M::kSendButton, M::kSendButton);
    BoxDecoration decoration;
    decoration.fill = lerpColor(fillOf(m_from), fillOf(m_look), t);
    decoration.radius = M::kSendButton / 2.0;
    // The shadow grows with the fade, to an alpha of 0.175 at half way. It depends on the new look
    // alone, so it is gone at once when the button turns idle.
    if (m_look != Look::idle)
        decoration.shadow = withAlpha(decoration.fill, 0.35 * t);
    decoration.blur = 6;
    paintBoxDecoration(p, circle, decoration);
    const auto iconColor = [](Look look) { return look == Look::idle ? M::idleGrey() : QColor(Qt::white); };
    const QRectF icon(circle.center() - QPointF(9, 9), QSizeF(18, 18));
    const auto drawIcon = [&](Look look, double opacity) {
        p.setOpacity(opacity);
        p.drawPixmap(icon.topLeft(), renderSvgIcon(iconOf(look), QSize(18, 18), iconColor(look), IconBlendMode::srcIn,
                                                   devicePixelRatioF()));
    };
    if (t < 1.0 && iconOf(m_from) != iconOf(m_look))
        drawIcon(m_from, 1.0 - t);
    // From send to stop at t = 0.25 the old icon is drawn at 0.75 and the new one at 0.25. From
    // idle to send the icon is the same, so it stays fully opaque and only changes colour.
    drawIcon(m_look, t < 1.0 && iconOf(m_from) != iconOf(m_look) ? t : 1.0);
    if (hasKeyboardFocus())
        paintFocusRing(p, circle, M::kSendButton / 2.0);
}

} // namespace ltt::market

#include "moc_config_form_send_button.cpp"
