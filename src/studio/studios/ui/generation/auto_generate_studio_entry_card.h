#pragma once

// The card that starts a one-click generation: a gradient icon tile, "AI 一键生成工作室" with a
// pulsing "NEW" badge, the subtitle, a two-line explanation and the "点击开始创建" pill. The
// pointer over it tints it and lifts it with a shadow; a tap anywhere calls onTap.

#include "kit/pressable_widget.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ltt {
class AppText;
}

namespace ltt::studio {

struct EntryCardMetrics {
    static constexpr int kPulseMs = 1500;
    static constexpr int kHoverMs = 200;
    static constexpr double kRadius = 16;
};

class AutoGenerateStudioEntryCard : public PressableWidget {
    Q_OBJECT
public:
    explicit AutoGenerateStudioEntryCard(std::function<void()> onTap, QWidget* parent = nullptr);

    // 0.5 + 0.5 t, t running from 0 to 1 over 1.5 s and again.
    double badgeOpacity() const;
    double hoverValue() const { return m_hover; }
    QVariantAnimation* pulse() const { return m_pulse; }
    AppText* explanation() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void hoverChanged() override;
    void onTap() override;

private:
    std::function<void()> m_onTap;
    double m_hover = 0;
    QVariantAnimation* m_pulse;
    QVariantAnimation* m_hoverAnimation;
    QWidget* m_badge;
    AppText* m_text;
};

} // namespace ltt::studio
