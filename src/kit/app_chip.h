#pragma once

// A chip of the kit: a rounded pill with an optional icon, its label and an optional badge
// pill. A selected chip is drawn in its accent colour with bold text, an unselected one in the
// normal colours; a chip without a tap action is drawn at half opacity and ignores taps.

#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace ltt {

class AppChip : public PressableWidget {
    Q_OBJECT
public:
    explicit AppChip(QString label, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setIcon(std::optional<IconAsset> icon);
    // None hides the badge.
    void setBadge(std::optional<QString> badge);
    std::optional<QString> badge() const { return m_badge; }
    void setOnTap(std::function<void()> onTap);
    bool isInert() const { return !m_onTap; }
    // The selected colour; the theme's primary when none.
    void setAccent(std::optional<QColor> accent);
    // Small text (12 px) instead of 13 px.
    void setSmall(bool small);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    QColor accent() const;

    QString m_label;
    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_small = false;
    std::optional<IconAsset> m_icon;
    std::optional<QString> m_badge;
    std::optional<QColor> m_accent;
};

} // namespace ltt
