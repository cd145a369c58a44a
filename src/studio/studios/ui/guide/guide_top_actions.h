#pragma once

// The two round-cornered icon buttons over the guide's top-right corner.

#include "kit/buttons.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ltt::studio {

// A 36 x 36 icon button with a tooltip; under the pointer it gets a faint fill and a stronger
// border, changing over 180 ms.
class GuideHoverIconButton : public KitButtonBase {
    Q_OBJECT
public:
    GuideHoverIconButton(QString icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent = nullptr);

    QString tooltipText() const { return m_tooltip; }
    // 0 at rest, 1 fully hovered.
    double hoverValue() const { return m_hover; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void animateTo(double target);

    QString m_icon;
    QString m_tooltip;
    double m_hover = 0;
    bool m_retargeting = false;
    QVariantAnimation* m_animation;
};

// "上一页" (from the second page on) and, always, "跳过引导", 8 apart.
class GuideTopActions : public QWidget {
    Q_OBJECT
public:
    GuideTopActions(std::function<void()> onBack, std::function<void()> onSkip, QWidget* parent = nullptr);

    void setShowsBack(bool shows);
    GuideHoverIconButton* backButton() const { return m_back; }
    GuideHoverIconButton* skipButton() const { return m_skip; }

private:
    GuideHoverIconButton* m_back;
    GuideHoverIconButton* m_skip;
};

} // namespace ltt::studio
