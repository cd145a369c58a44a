#pragma once

// The points balance in the header: the badge with its counting animation, and the card that
// drops down from it with the balance, a reload button and a short explanation.

#include "kit/pressable_widget.h"
#include "models/api_result.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>

class QVariantAnimation;

namespace ltt {

class AppText;
class SvgIcon;

// The balance as shown: no decimals, to the nearest whole number, halves rounded up.
QString pointsText(double points);

// The orange of the points in the current theme.
QColor pointsAccentColor();

struct PointsMetrics {
    static constexpr int kBadgeHeight = 28;
    static constexpr int kBadgeRadius = 6;
    static constexpr int kIcon = 24;
    static constexpr int kValueSize = 16;
    static constexpr int kCountMs = 500;
    static constexpr int kCardRadius = 8;
    static constexpr int kArrowWidth = 12;
    static constexpr int kArrowHeight = 6;
    static constexpr int kArrowLeft = 20; // from the badge's left edge
    static constexpr int kArrowTop = 3;   // below the badge
    static constexpr int kReloadButton = 20;
};

// The value the badge and the card show: a new balance counts from the previous one to it in
// 500 ms; a balance equal to the last one restarts nothing.
class PointsCounter : public QObject {
    Q_OBJECT
public:
    explicit PointsCounter(QObject* parent = nullptr);

    void setPoints(double points);
    double lastPoints() const { return m_lastPoints; }
    // The animated value now.
    double value() const;
    bool isRunning() const;
    int restarts() const { return m_restarts; }

Q_SIGNALS:
    void valueChanged(double value);

private:
    QVariantAnimation* m_animation;
    double m_lastPoints = 0;
    int m_restarts = 0;
};

// The badge: the AI icon and the animated balance in orange; hovered it gets a light tint and
// an orange border. A tap toggles the points card.
class PointsBadge : public PressableWidget {
    Q_OBJECT
public:
    explicit PointsBadge(PointsCounter* counter, QWidget* parent = nullptr);

    QString shownText() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyTheme();

    QPointer<PointsCounter> m_counter;
    SvgIcon* m_icon;
    AppText* m_value;
};

// The card under the badge. Its reload waits for the new balance: "更新完成" when it arrived,
// the failure's message (or "积分更新失败") when it did not.
class PointsCard : public QWidget {
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<Status>()>;

    PointsCard(PointsCounter* counter, Reload reload, QWidget* parent = nullptr);

    QWidget* reloadButton() const { return m_reload; }
    bool isReloading() const { return m_reloading; }
    QString shownText() const;
    // The small arrow that points at the badge; an overlay entry of its own, gone with the card.
    QWidget* arrow() const { return m_arrow; }
    void setArrow(QWidget* arrow) { m_arrow = arrow; }

Q_SIGNALS:
    void pointerLeft();
    void reloadFinished(bool ok);

protected:
    void paintEvent(QPaintEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QCoro::Task<void> reload();
    void applyTheme();

    QPointer<PointsCounter> m_counter;
    Reload m_reloadAction;
    SvgIcon* m_icon;
    AppText* m_value;
    QWidget* m_reload;
    AppText* m_explanation;
    QPointer<QWidget> m_arrow;
    bool m_reloading = false;
};

// The arrow over the card: white in the light theme, 20 % grey in the dark one, with a faint
// grey outline.
class PointsCardArrow : public QWidget {
    Q_OBJECT
public:
    explicit PointsCardArrow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace ltt
