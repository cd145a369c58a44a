#pragma once

// The questions the board asks before it pauses, cancels or deletes a task: two cards that sum
// the task up (delete and pause) and a plain alert (cancel). Each is shown as a modal panel; only
// its confirm button answers yes, so "取消", a tap on the barrier and Escape all answer no.

#include "studio/tasks/global_task.h"

#include <QColor>
#include <QWidget>

#include <qcorotask.h>

namespace ltt {
class AppButton;
}

namespace ltt::studio::tasks {

struct TaskConfirmDialogMetrics {
    static constexpr int kCardWidth = 420;
    static constexpr int kAlertWidth = 360;
    static constexpr int kPadding = 24;
    static constexpr double kRadius = 16;
    static constexpr int kSymbolSize = 56;
};

// A value of the task in its colour: an icon and a label on a faint fill of that colour.
class TaskSummaryChip : public QWidget {
    Q_OBJECT
public:
    TaskSummaryChip(QString icon, QString label, QColor colour, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QString m_label;
    QColor m_colour;
};

// The task's title with its type's icon, then the chips of status and priority, and of type and
// complexity.
class TaskSummary : public QWidget {
    Q_OBJECT
public:
    explicit TaskSummary(const GlobalTask& task, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

class TaskConfirmDialog : public QWidget {
    Q_OBJECT
public:
    bool confirmed() const { return m_confirmed; }
    AppButton* cancelButton() const { return m_cancel; }
    AppButton* confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmTapped();

protected:
    // `symbol` empty: the plain alert without the round symbol above the title.
    TaskConfirmDialog(int width, QString symbol, QColor symbolColour, const QString& title, const QString& message,
                      const QString& confirmText, QColor confirmColour, QWidget* parent);
    // Where a card dialog puts its summary and extra lines, between the message and the buttons.
    class QVBoxLayout* body() const { return m_body; }
    void paintEvent(QPaintEvent*) override;

private:
    bool m_confirmed = false;
    QVBoxLayout* m_body;
    AppButton* m_cancel;
    AppButton* m_confirm;
};

class DeleteTaskDialog : public TaskConfirmDialog {
    Q_OBJECT
public:
    explicit DeleteTaskDialog(const GlobalTask& task, QWidget* parent = nullptr);
};

class PauseTaskDialog : public TaskConfirmDialog {
    Q_OBJECT
public:
    explicit PauseTaskDialog(const GlobalTask& task, QWidget* parent = nullptr);
};

class CancelTaskDialog : public TaskConfirmDialog {
    Q_OBJECT
public:
    explicit CancelTaskDialog(const GlobalTask& task, QWidget* parent = nullptr);
};

// "当前进度: " + the progress with one decimal + "%".
QString pauseProgressText(const GlobalTask& task);

// Shows the dialog (the panel takes it) over the window of `context`; true only for its confirm
// button.
[[nodiscard]] QCoro::Task<bool> askTaskConfirmation(TaskConfirmDialog* dialog, const QWidget* context);

} // namespace ltt::studio::tasks
