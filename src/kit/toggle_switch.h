#pragma once

// An on/off switch: a rounded track in the accent colour while on, with a sliding knob.

#include "kit/buttons.h"

#include <functional>

class QVariantAnimation;

namespace ltt {

class ToggleSwitch : public KitButtonBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 36;
    static constexpr int kHeight = 20;

    explicit ToggleSwitch(bool value = false, std::function<void(bool)> onChanged = {}, QWidget* parent = nullptr);

    bool value() const { return m_value; }
    // Shows `value` without calling onChanged.
    void setValue(bool value);
    QColor trackColor() const;
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_value;
    double m_knob; // 0 off … 1 on
    std::function<void(bool)> m_onChanged;
    QVariantAnimation* m_animation;
};

} // namespace ltt
