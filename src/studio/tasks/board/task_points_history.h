#pragma once

// The two lower sections of the task preview panel: the points the task's outputs cost, in all,
// by type and by output, and a short history of the task with relative and absolute times. Both
// are drawn from the shown task alone.

#include "studio/tasks/board/task_board_values.h"

#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
}

namespace ltt::studio::tasks {

class TaskPointsSection : public QWidget {
    Q_OBJECT
public:
    // `onResults` adds "详情" to the outputs box; none leaves it out.
    TaskPointsSection(const GlobalTask& task, std::function<void()> onResults, QWidget* parent = nullptr);
};

class TaskHistorySection : public QWidget {
    Q_OBJECT
public:
    explicit TaskHistorySection(const GlobalTask& task, QWidget* parent = nullptr);
};

// A rounded box painted with a fill and a 1-pixel border.
class TaskTintedBox : public QWidget {
    Q_OBJECT
public:
    TaskTintedBox(QColor fill, QColor border, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill;
    QColor m_border;
    double m_radius;
};

// The pieces both sections and the panel's others are made of.
namespace section {

// One text in a size, weight and colour, cut with an ellipsis after `maxLines` lines.
AppText* text(const QString& text, double size, int weight, QColor colour, QWidget* parent, int maxLines = 1);
// A rounded box in the palette's section fill (or `fill`) holding `content`.
QWidget* box(QWidget* content, QWidget* parent, std::optional<QColor> fill = std::nullopt, int padding = 12);
// An icon tile in a colour and a title, with `trailing` at the right end.
QWidget* titleRow(const QString& icon, QColor colour, const QString& title, double fontSize, QWidget* trailing,
                  QWidget* parent);
// A small chip: text (and an optional icon) in a colour on a 10 % tint with a border at 20 %.
QWidget* chip(const QString& text, QColor colour, QWidget* parent, double fontSize = 11,
              const QString& icon = {});
// A text button in the accent blue ("详情", "查看工作室").
QWidget* linkButton(const QString& text, std::function<void()> onTap, QWidget* parent);
// A grey notice box with an optional icon.
QWidget* notice(const QString& text, QWidget* parent, const QString& icon = {});

} // namespace section

} // namespace ltt::studio::tasks
