#pragma once

// The notice a running task shows under its outputs: three dots that light up one after another,
// restarting every 1.5 s, beside "任务正在努力的创作中~".

#include <QWidget>

class QVariantAnimation;

namespace ltt::studio::tasks {

class TaskWorkingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1500;
    static constexpr double kDot = 8;
    static constexpr double kDotGap = 4;
    static constexpr int kTextGap = 12;
    static constexpr double kRadius = 12;

    explicit TaskWorkingIndicator(QWidget* parent = nullptr);

    static QString text() { return QStringLiteral("任务正在努力的创作中~"); }
    // The point of the cycle now, 0 to 1.
    double cycle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVariantAnimation* m_cycle;
};

} // namespace ltt::studio::tasks
