
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ltt {

ToggleSwitch::ToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : KitButtonBase(parent), m_value(value), m_knob(value ? 1 : 0), m_onChanged(std::move(onChanged)),
      m_animation(new QVariantAnimation(this))
{
    setFixedSize(kWidth, kHeight);
    setClickCursor(this);
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_knob = v.toDouble();
        update();
    });
    setOnTap([this] {
        setValue(!m_value);
        if (m_onChanged)
            m_onChanged(m_value);
    });
    onThemeChanged(this, [this] { update(); });
}

void ToggleSwitch::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_animation->stop();
    m_animation->setStartValue(m_knob);
    m_animation->setEndValue(value ? 1.0 : 0.0);
    m_animation->start();
}

QColor ToggleSwitch::trackColor() const
{
    return m_value ? applicationTheme().primaryColor : appColors().border;
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(lerpColor(appColors().border, applicationTheme().primaryColor, m_knob));
    p.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    const double x = track.left() + 2 + (track.width() - knob - 4) * m_knob;
    p.setBrush(isHovered() ? QColor(0xFAFAFA) : QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasKeyboardFocus())
        paintFocusRing(p, QRectF(rect()), radius + 1);
}

} // namespace ltt

#include "kit/toggle_switch.h"
#include "moc_toggle_switch.cpp"
