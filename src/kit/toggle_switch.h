#pragma once

// An on/off switch: a rounded track in its "on" colour while on, with a white knob that slides
// from one end to the other.

#include "kit/buttons.h"

#include <QEasingCurve>

#include <functional>

class QVariantAnimation;

namespace ltt {

// How a switch looks and moves. The defaults are the settings' switch: the theme's accent and
// border colours, 36 × 20, a knob that slides over 150 ms and blends the track's colour as it goes.
struct SwitchLook {
    QSize size {36, 20};
    // The track lies this far inside the widget; the knob this far inside the track.
    double trackInset = 1;
    double knobGap = 2;
    // Asked at each paint, so that they follow the theme; the theme's accent and border when unset.
    std::function<QColor()> onColour;
    std::function<QColor()> offColour;
    // The track's colour follows the knob as it slides; otherwise it takes the new value's colour at once.
    bool blendsTrack = true;
    // A line around the track in the colour answered for the value; none when 0.
    double borderWidth = 0;
    std::function<QColor(bool on)> borderColour;
    bool knobShadow = false;
    // The knob greys a little under the pointer; a focus ring shows while the keyboard is on it.
    bool hoverTint = true;
    bool focusRing = true;
    // 0: the knob jumps.
    int slideMs = 150;
    QEasingCurve slideCurve = QEasingCurve::OutCubic;

    QColor trackColour(bool on, double knob) const;
};

// Paints the track in `track` with the knob at `knob` (0 off … 1 on) and answers where the knob is,
// for cards that draw the switch inside themselves.
QRectF paintSwitch(QPainter& painter, const QRectF& track, const SwitchLook& look, bool on, double knob,
                   bool hovered = false);

struct SwitchOptions {
    SwitchLook look;
    // Whether a tap moves the switch before onChanged hears of it; otherwise onChanged is asked for
    // the other value and the owner shows it with setValue once it holds.
    bool flipsBeforeAnswer = true;
};

class ToggleSwitch : public KitButtonBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 36;
    static constexpr int kHeight = 20;

    explicit ToggleSwitch(bool value = false, std::function<void(bool)> onChanged = {}, QWidget* parent = nullptr);
    ToggleSwitch(bool value, std::function<void(bool)> onChanged, SwitchOptions options, QWidget* parent = nullptr);

    bool value() const { return m_value; }
    // Shows `value` without calling onChanged.
    void setValue(bool value);
    QColor trackColor() const;
    QSize sizeHint() const override { return m_options.look.size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SwitchOptions m_options;
    bool m_value;
    double m_knob; // 0 off … 1 on
    std::function<void(bool)> m_onChanged;
    QVariantAnimation* m_animation;
};

} // namespace ltt
