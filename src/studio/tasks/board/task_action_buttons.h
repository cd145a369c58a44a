#pragma once

// The two small controls a task card acts through: a labelled button per action and the square
// button that opens the task's results. Both only report the press; the host decides what an
// action does.

#include "kit/buttons.h"
#include "kit/theme.h"
#include "studio/tasks/board/task_board_values.h"

#include <functional>

namespace ltt::studio::tasks {

struct TaskActionStyle {
    QString label;
    QString icon;
    QColor background;
    QColor foreground; // text and icon
    int fontWeight = 400;
    friend bool operator==(const TaskActionStyle&, const TaskActionStyle&) = default;
};

// The fixed table of the actions' looks; delete turns red only while hovered.
TaskActionStyle taskActionStyle(TaskAction action, Brightness brightness, bool hovered);

struct TaskActionButtonMetrics {
    static constexpr int kHeight = 24;
    static constexpr double kRadius = 5;
    static constexpr double kIconSize = 12;
    static constexpr int kGap = 4;
    static constexpr double kFontSize = 10.5;
    static constexpr int kHorizontalPadding = 8;
    static constexpr int kResultsSize = 24;
    static constexpr double kResultsRadius = 6;
    static constexpr double kResultsIconSize = 14.4;
};

class TaskActionButton : public KitButtonBase {
    Q_OBJECT
public:
    TaskActionButton(TaskAction action, std::function<void()> onPress, QWidget* parent = nullptr);

    TaskAction action() const { return m_action; }
    TaskActionStyle currentStyle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TaskAction m_action;
};

class TaskResultsButton : public KitButtonBase {
    Q_OBJECT
public:
    TaskResultsButton(const GlobalTask& task, std::function<void()> onPress, QWidget* parent = nullptr);

    // Whether the pointer is over the card that holds the button.
    void setCardHovered(bool hovered);
    // Hovered itself or through its card.
    bool looksHovered() const { return isHovered() || m_cardHovered; }
    QColor fillColour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_colour;
    bool m_cardHovered = false;
};

} // namespace ltt::studio::tasks
