#pragma once

// What a task card holds: the header with the title, the badges and the trailing square, the
// description and the studio credit, and the row of action buttons the task's status allows.

#include "studio/tasks/board/task_action_buttons.h"
#include "studio/tasks/board/task_board_values.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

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
    // A poll moves what a badge says; the badge itself stays.
    void setContent(QString text, QColor colour);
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
    void setStatus(GlobalTaskStatus status);
};

class TaskProgressBadge : public TaskBadge {
    Q_OBJECT
public:
    TaskProgressBadge(double progress, bool compact, QWidget* parent = nullptr);
    void setProgress(double progress);
};

class TaskOutputCountBadge : public TaskBadge {
    Q_OBJECT
public:
    TaskOutputCountBadge(qsizetype count, bool compact, QWidget* parent = nullptr);
    void setCount(qsizetype count);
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
    TaskPriority priority() const { return m_priority; }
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
    void setSelected(bool selected);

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

    // Follows a changed task in place: the title and the badges take the new values, and only a
    // badge or the trailing square that comes, goes or changes its kind is made or removed.
    void setTask(const GlobalTask& task, TaskResultsCallback onResults);

private:
    void placeBadges(const GlobalTask& task);
    void placeTrailing(const GlobalTask& task, TaskResultsCallback onResults);

    TaskCardStyle m_style;
    QHBoxLayout* m_row;
    AppText* m_title;
    QHBoxLayout* m_badges = nullptr;
    TaskStatusBadge* m_status = nullptr;
    TaskProgressBadge* m_progress = nullptr;
    TaskOutputCountBadge* m_outputs = nullptr;
    TaskModelBadge* m_model = nullptr;
    TaskCardTrailing* m_trailing = nullptr;
};

// The header, then the description and the studio credit where the style, the window and the
// task allow them.
class TaskCardBody : public QWidget {
    Q_OBJECT
public:
    TaskCardBody(const GlobalTask& task, const TaskCardStyle& style, bool selected, int windowWidth,
                 TaskResultsCallback onResults, QWidget* parent = nullptr);

    // In place, as the header; the description and the credit are made again only when one of
    // them comes or goes, or the credit names another studio.
    void setTask(const GlobalTask& task, bool selected, int windowWidth, TaskResultsCallback onResults);

    static constexpr int kCreditMinWindowWidth = 900;

private:
    void placeDetails(const GlobalTask& task, bool selected, int windowWidth);

    TaskCardStyle m_style;
    QVBoxLayout* m_column;
    TaskCardHeader* m_header;
    AppText* m_description = nullptr;
    TaskStudioCredit* m_credit = nullptr;
    std::optional<QString> m_creditStudio;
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
