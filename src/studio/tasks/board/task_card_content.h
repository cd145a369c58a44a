#pragma once

// What a task card holds: the header with the title, the badges and the trailing square, the
// description and the studio credit, and the row of action buttons the task's status allows.

#include "studio/tasks/board/task_action_buttons.h"
#include "studio/tasks/board/task_board_values.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ltt {
class AppText;
}

namespace ltt::studio::tasks {

// The size style of a card.
struct TaskCardStyle {
    TaskCardSize size = TaskCardSize::small;
    double radius = 10;
    int gap = 8;        // the spacing unit
    int padding = 8;    // the card's inner margin
    double titleSize = 13;
    double bodySize = 11;
    double bodyLineHeight = 1.1;
    bool showsDescription = false;
    bool showsBadges = false; // and the studio line
    int maxActions = 2;
    int trailingSize = 24;

    static const TaskCardStyle& of(TaskCardSize size);
};

using TaskActionCallback = std::function<void(TaskAction)>;
using TaskResultsCallback = std::function<void()>;

// A small box in a colour: an optional dot or icon and one line of text, cut with an ellipsis
// past 80 (compact) or 100 points.
class TaskBadge : public QWidget {
    Q_OBJECT
public:
    TaskBadge(QString text, QColor colour, bool compact, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }
    void setDot(bool dot);
    void setIcon(const QString& icon);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont font() const;
    double leadingWidth() const;

    QString m_text;
    QColor m_colour;
    bool m_compact;
    bool m_dot = false;
    QString m_icon;
};

class TaskStatusBadge : public TaskBadge {
    Q_OBJECT
public:
    TaskStatusBadge(GlobalTaskStatus status, bool compact, QWidget* parent = nullptr);
};

class TaskProgressBadge : public TaskBadge {
    Q_OBJECT
public:
    TaskProgressBadge(double progress, bool compact, QWidget* parent = nullptr);
};

class TaskOutputCountBadge : public TaskBadge {
    Q_OBJECT
public:
    TaskOutputCountBadge(qsizetype count, bool compact, QWidget* parent = nullptr);
};

class TaskModelBadge : public TaskBadge {
    Q_OBJECT
public:
    TaskModelBadge(bool primary, bool compact, QWidget* parent = nullptr);
};

// The header's square at the right: the results icon that runs the callback, or without one the
// priority's glyph.
class TaskCardTrailing : public KitButtonBase {
    Q_OBJECT
public:
    TaskCardTrailing(const GlobalTask& task, const TaskCardStyle& style, TaskResultsCallback onResults,
                     QWidget* parent = nullptr);

    bool opensResults() const { return m_opensResults; }
    QString glyph() const;
    QSize sizeHint() const override;

protected:
    bool acceptsTaps() const override { return m_opensResults; }
    void paintEvent(QPaintEvent*) override;

private:
    TaskPriority m_priority;
    int m_size;
    bool m_opensResults;
};

// "!!", "↑", "→", "↓" for urgent, high, medium and low.
QString priorityGlyph(TaskPriority priority);

class TaskStudioCredit : public QWidget {
    Q_OBJECT
public:
    TaskStudioCredit(const QString& studioName, bool selected, double fontSize, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_selected;
    AppText* m_label;
};

class TaskCardHeader : public QWidget {
    Q_OBJECT
public:
    TaskCardHeader(const GlobalTask& task, const TaskCardStyle& style, TaskResultsCallback onResults,
                   QWidget* parent = nullptr);
};

// The header, then the description and the studio credit where the style, the window and the
// task allow them.
class TaskCardBody : public QWidget {
    Q_OBJECT
public:
    TaskCardBody(const GlobalTask& task, const TaskCardStyle& style, bool selected, int windowWidth,
                 TaskResultsCallback onResults, QWidget* parent = nullptr);

    static constexpr int kCreditMinWindowWidth = 900;
};

// The right-aligned row of action buttons, at most the style's count; in a small card the
// results button comes first.
class TaskCardActions : public QWidget {
    Q_OBJECT
public:
    TaskCardActions(const GlobalTask& task, const TaskCardStyle& style, bool small, TaskActionCallback onAction,
                    TaskResultsCallback onResults, QWidget* parent = nullptr);

    // Empty when a card that is not small has nothing to offer.
    bool isEmpty() const { return m_empty; }
    void setCardHovered(bool hovered);
    TaskResultsButton* resultsButton() const { return m_results; }

private:
    TaskResultsButton* m_results = nullptr;
    bool m_empty = false;
};

} // namespace ltt::studio::tasks
