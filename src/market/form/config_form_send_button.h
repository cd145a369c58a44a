#pragma once

// The round 36 x 36 button at the end of the form's main row: a send arrow on the primary colour
// while the form may be sent, on grey while not, a stop square on red while the card generates.
// The change of look fades over 200 ms. A press is always heard, also in the grey look: the
// form decides what it does.

#include "kit/buttons.h"

class QVariantAnimation;

namespace ltt::market {

class ConfigFormSendButton : public KitButtonBase {
    Q_OBJECT
public:
    enum class Look { idle, send, stop };

    explicit ConfigFormSendButton(std::function<void()> onPress, QWidget* parent = nullptr);

    void setLook(Look look);
    Look look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fillOf(Look look) const;

    Look m_look = Look::idle;
    Look m_from = Look::idle;
    QVariantAnimation* m_fade;
};

} // namespace ltt::market
