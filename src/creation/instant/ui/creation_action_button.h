#pragma once

// An item of the side column that runs one action: a dashed 292 x 44 box with an optional
// icon, badge and cost ("5 积分"); while its action runs it shows a spinner instead of the label
// and ignores taps, so a second tap during a run does nothing.

#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"

#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace ltt {
class Spinner;
}

namespace ltt::creation {

struct CreationActionButtonMetrics {
    static constexpr int kWidth = 292;
    static constexpr int kHeight = 44;
    static constexpr double kDash = 4;
    static constexpr double kRadius = 8;
    static constexpr int kPadding = 12;
    static constexpr int kGap = 8;
    static constexpr int kIconSize = 20;
    static constexpr int kSpinnerSize = 20;
    static constexpr int kLabelSize = 16;
    static constexpr int kBadgeSize = 10;
    static constexpr int kCostSize = 13;
    static constexpr double kHoverShade = 0.10;
    static constexpr double kPressedOpacity = 0.8;
    static constexpr int kAnimationMs = 200;
};

class CreationActionButton : public PressableWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;
    static inline const QString kCostText = QStringLiteral("5 积分");

    struct Options {
        QString badge; // "" for none
        QString label;
        Action action; // none: a tap does nothing
        bool showsCost = false;
        std::optional<IconAsset> icon;
        std::optional<QColor> labelColour;
    };

    explicit CreationActionButton(Options options, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isTapEnabled() const { return m_enabled; }
    const Options& options() const { return m_options; }
    // Runs the action as a tap does; a failure of the action reaches the caller after the item
    // is idle again. Does nothing while a run is under way or without an action.
    [[nodiscard]] QCoro::Task<> run();

    QSize sizeHint() const override;

protected:
    void onTap() override;
    void hoverChanged() override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setBusy(bool busy);
    void animateTo(double hover, double pressed);
    int labelStart() const;

    Options m_options;
    bool m_busy = false;
    bool m_enabled = true;
    Spinner* m_spinner;
    QVariantAnimation* m_shade;
    double m_hoverAmount = 0;   // 0 to 1: how much of the hover shade shows
    double m_pressedAmount = 0; // 0 to 1: how far the fill has gone to its pressed opacity
};

} // namespace ltt::creation
