#pragma once

// One platform in the list of platforms to bind: the platform's logo with its name below, in a
// box of fixed size. While the pointer is over it the logo and the name grow to 1.05 times their
// size and the name fades out, over 300 ms; the box itself keeps its size. A tap anywhere on it
// calls `onTap`.

#include "kit/pressable_widget.h"

#include <QString>

#include <functional>

class QVariantAnimation;

namespace ltt::platforms {

struct PlatformBindTileMetrics {
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 48;
    // An invisible outline that insets the content on every side.
    static constexpr int kBorder = 1;
    static constexpr int kImageSize = 28;
    static constexpr int kImageRadius = 12;
    static constexpr int kLabelSize = 11;
    static constexpr int kLabelGap = 2;
    static constexpr double kHoverScale = 1.05;
    static constexpr int kHoverMs = 300;
};

class PlatformBindTile : public PressableWidget {
    Q_OBJECT
public:
    // `key` names the platform whose logo ("assets/images/platform_logos/" + key + ".png") the
    // tile shows; an empty `label` shows the logo alone.
    PlatformBindTile(QString key, QString label, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    const QString& label() const { return m_label; }
    QString image() const;
    bool hovered() const { return isHovered(); }
    // 0 at rest, 1 while fully grown; the scale and the name's fading follow it.
    double hoverProgress() const { return m_progress; }
    double contentScale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverChanged() override;
    void onTap() override;

private:
    QString m_key;
    QString m_label;
    std::function<void()> m_onTap;
    QVariantAnimation* m_hover;
    double m_progress = 0;
};

} // namespace ltt::platforms
