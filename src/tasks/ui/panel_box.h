#pragma once

// The pieces the runner panel's views share: their metrics, a rounded box with its own fill and
// border, a tinted circle holding an icon, and the rule of the run buttons.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace ltt::tasks {

class TaskRunnerController;

struct RunnerPanelMetrics {
    static constexpr double kWidthShare = 0.8;
    static constexpr double kHeightShare = 0.7;
    static constexpr int kSheetRadius = 16;
    static constexpr int kEntranceMs = 300;
    static constexpr int kSlideOffset = 80;
    static constexpr int kHeaderHeight = 56;
    static constexpr int kListWidth = 260;
    static constexpr int kMessageTop = 70;
    static constexpr int kDetailPadding = 16;
    static constexpr int kDateCheckMs = 180'000;
    static constexpr int kCreateJumpMs = 50;
    static constexpr int kRowRadius = 8;
    static constexpr int kRowAvatar = 36;
    static constexpr int kCardRadius = 12;
    static constexpr int kPreviewGap = 24;
    static constexpr int kSectionGap = 16;
    static constexpr int kInfoAvatar = 48;
    static constexpr int kCountdownBox = 70;
    static constexpr int kRunButtonWidth = 200;
    static constexpr int kScheduledTickMs = 200;
};

// A rounded box: a fill and an optional border, with a layout the caller sets.
class PanelBox : public QWidget {
    Q_OBJECT
public:
    PanelBox(std::function<QColor()> fill, std::function<QColor()> border = {}, int radius = 8, double borderWidth = 1,
             QWidget* parent = nullptr);
    void setColors(std::function<QColor()> fill, std::function<QColor()> border = {});

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QColor()> m_fill;
    std::function<QColor()> m_border;
    int m_radius;
    double m_borderWidth;
};

// A circle of `diameter` tinted with `fill`, an icon of `iconSize` in `iconColor` at its centre.
QWidget* makeIconCircle(const QString& icon, int diameter, int iconSize, QColor fill, QColor iconColor,
                        QWidget* parent = nullptr);

// The quick-run button's and the scheduled card's rule: while a task runs only the warning
// toast; otherwise run this task now (awaited, its result ignored).
void runTaskOrWarn(TaskRunnerController& controller, const QString& taskId, const QWidget* context);

inline constexpr const char* kBusyWarning = "当前有任务正在执行，请等待完成后再试";

} // namespace ltt::tasks
