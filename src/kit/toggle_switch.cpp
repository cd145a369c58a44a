/*
 * Paints an on/off switch and animates its knob. The knob position, from 0 to 1, is kept apart
 * from the value: setValue changes the value at once and lets the animation carry the position
 * after it, repainting at each step. paintSwitch needs no widget, so other painters can draw the
 * same switch from a SwitchLook.
 */
#include "kit/toggle_switch.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ltt {

namespace {

QColor onColourOf(const SwitchLook& look)
{
    return look.onColour ? look.onColour() : applicationTheme().primaryColor;
}

QColor offColourOf(const SwitchLook& look)
{
    return look.offColour ? look.offColour() : appColors().border;
}

} // namespace

QColor SwitchLook::trackColour(bool on, double knob) const
{
    // While blending, only the knob position decides: at 0.5 the track is midway between both
    // colours, whatever `on` says.
    if (blendsTrack)
        return lerpColor(offColourOf(*this), onColourOf(*this), knob);
    return on ? onColourOf(*this) : offColourOf(*this);
}

QRectF paintSwitch(QPainter& p, const QRectF& track, const SwitchLook& look, bool on, double knob, bool hovered)
{
    const double radius = track.height() / 2;
    if (look.borderWidth > 0 && look.borderColour)
        p.setPen(QPen(look.borderColour(on), look.borderWidth));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(look.trackColour(on, knob));
    p.drawRoundedRect(track, radius, radius);
    // A 34 × 18 track with a gap of 2 gives a knob of 14 and a travel of 34 - 14 - 4 = 16, so the
    // knob starts 2 px from the left edge and ends 2 px from the right.
    const double size = track.height() - 2 * look.knobGap;
    const double x = track.left() + look.knobGap + (track.width() - size - 2 * look.knobGap) * knob;
    const QRectF knobBox(x, track.top() + look.knobGap, size, size);
    p.setPen(Qt::NoPen);
    if (look.knobShadow) {
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawEllipse(knobBox.translated(0, 1));
    }
    p.setBrush(look.hoverTint && hovered ? QColor(0xFAFAFA) : QColor(Qt::white));
    p.drawEllipse(knobBox);
    return knobBox;
}

ToggleSwitch::ToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : ToggleSwitch(value, std::move(onChanged), SwitchOptions {}, parent)
{
}

ToggleSwitch::ToggleSwitch(bool value, std::function<void(bool)> onChanged, SwitchOptions options, QWidget* parent)
    : KitButtonBase(parent), m_options(std::move(options)), m_value(value), m_knob(value ? 1 : 0),
      m_onChanged(std::move(onChanged)), m_animation(new QVariantAnimation(this))
{
    setFixedSize(m_options.look.size);
    setClickCursor(this);
    m_animation->setDuration(m_options.look.slideMs);
    m_animation->setEasingCurve(m_options.look.slideCurve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_knob = v.toDouble();
        update();
    });
    setOnTap([this] {
        // Taken before setValue changes m_value. With flipsBeforeAnswer the callback already finds
        // value() equal to its argument; without it value() is still the old one.
        const bool next = !m_value;
        if (m_options.flipsBeforeAnswer)
            setValue(next);
        if (m_onChanged)
            m_onChanged(next);
    });
    onThemeChanged(this, [this] { update(); });
}

void ToggleSwitch::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_animation->stop();
    if (m_options.look.slideMs <= 0) {
        m_knob = value ? 1 : 0;
        update();
        return;
    }
    // Starts where the knob is now, so a change in mid-slide turns back without a jump.
    m_animation->setStartValue(m_knob);
    m_animation->setEndValue(value ? 1.0 : 0.0);
    m_animation->start();
}

QColor ToggleSwitch::trackColor() const
{
    // Goes by the value alone, so during a slide it already gives the final colour.
    return m_value ? onColourOf(m_options.look) : offColourOf(m_options.look);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = m_options.look.trackInset;
    const QRectF track = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    paintSwitch(p, track, m_options.look, m_value, m_knob, isHovered());
    if (m_options.look.focusRing && hasKeyboardFocus())
        paintFocusRing(p, QRectF(rect()), track.height() / 2 + 1);
}

} // namespace ltt

#include "moc_toggle_switch.cpp"
