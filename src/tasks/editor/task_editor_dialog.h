#pragma once

// The task editor dialog: the frame around the task editor. It makes the three holders its
// subtree uses (the user's virtual humans loaded afresh, the article templates, the points
// balance) and closes them with itself, and lays out the header bar, the sections (or a spinner
// while the option schema loads) and the footer bar.
//
// Pages open it with TaskEditorDialog::open (or await TaskEditorDialog::show): a stored task to
// edit, or a new one for a day; onClosed gets the saved form, or none after a cancel or delete.

#include "tasks/editor/core/task_editor_model.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace ltt {
class AppButton;
class AppIconButton;
class FlatTextButton;
class KeyValueStorage;
class UserBloc;
} // namespace ltt

namespace ltt::virtual_humans {
class AIVirtualHumanBloc;
}

namespace ltt::tasks {

class TaskEditorSections;

struct TaskEditorArgs {
    TaskForm form;
    virtual_humans::VirtualHumanList virtualHumans;
    // Stores the finished form; answers true when done (may throw: the editor shows the error).
    TaskFormAction onSubmit;
    // Removes the task; none for a new task (no delete is offered then).
    TaskFormAction onDelete;
    // After the dialog has closed: the saved form, or none.
    std::function<void(std::optional<TaskForm>)> onClosed;
    // Tests replace these; none means the registered store and the system clock.
    std::shared_ptr<KeyValueStorage> storage;
    std::function<QDateTime()> clock;

    // A new task for `day` (today: ten minutes from now), optionally with a prepared title.
    static TaskEditorArgs forNewTask(const QDate& day, const std::optional<QString>& initialTitle,
                                     PlatformAccounts availableAccounts, virtual_humans::VirtualHumanList virtualHumans,
                                     TaskFormAction onSubmit);
    // A stored task; its form takes the task's virtual human from the list.
    static TaskEditorArgs forTask(const PlannedTask& task, PlatformAccounts availableAccounts,
                                  virtual_humans::VirtualHumanList virtualHumans, TaskFormAction onSubmit,
                                  TaskFormAction onDelete);
};

class TaskEditorHeaderBar : public QWidget {
    Q_OBJECT
public:
    TaskEditorHeaderBar(std::function<void()> onClose, std::function<void()> onDelete, QWidget* parent = nullptr);
    void setState(const QString& title, bool isEditing, bool isSaving);
    QLabel* title() const { return m_title; }
    AppIconButton* deleteButton() const { return m_delete; }
    AppIconButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* m_title;
    AppIconButton* m_delete = nullptr;
    AppIconButton* m_close;
};

class TaskEditorFooterBar : public QWidget {
    Q_OBJECT
public:
    TaskEditorFooterBar(std::function<void()> onCancel, std::function<void()> onSubmit, std::function<void()> onScrollToTop,
                        QWidget* parent = nullptr);
    void setState(bool isEditing, bool canSubmitTask, bool isSaving);
    AppButton* submitButton() const { return m_submit; }
    FlatTextButton* cancelButton() const { return m_cancel; }
    FlatTextButton* topButton() const { return m_top; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FlatTextButton* m_top;
    FlatTextButton* m_cancel;
    AppButton* m_submit;
};

class TaskEditorDialog : public QWidget {
    Q_OBJECT
public:
    explicit TaskEditorDialog(TaskEditorArgs args, QWidget* parent = nullptr);
    ~TaskEditorDialog() override;

    // Opens the dialog over the window of `parent` and returns it at once.
    static TaskEditorDialog* open(QWidget* parent, TaskEditorArgs args);
    // Completes when the dialog has closed, with the saved form or none.
    [[nodiscard]] static QCoro::Task<std::optional<TaskForm>> show(QWidget* parent, TaskEditorArgs args);

    TaskEditorModel* model() const { return m_model; }
    TaskEditorSections* sections() const { return m_sections; }
    TaskEditorHeaderBar* header() const { return m_header; }
    TaskEditorFooterBar* footer() const { return m_footer; }
    QWidget* spinner() const { return m_spinnerPage; }
    bool isLoadingShown() const;
    std::shared_ptr<virtual_humans::AIVirtualHumanBloc> virtualHumanBloc() const { return m_virtualHumans; }
    std::shared_ptr<templates::AIArticleTemplateBloc> templateBloc() const { return m_templates; }

    QSize sizeHint() const override { return m_fitted; }

    // Closes the dialog; `result` goes to onClosed.
    void finish(std::optional<TaskForm> result);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void fitToWindow(const QWidget* parent);

    TaskEditorArgs m_args;
    std::shared_ptr<virtual_humans::AIVirtualHumanBloc> m_virtualHumans;
    std::shared_ptr<templates::AIArticleTemplateBloc> m_templates;
    std::shared_ptr<UserBloc> m_points;
    TaskEditorModel* m_model;
    TaskEditorHeaderBar* m_header;
    QStackedWidget* m_body;
    QWidget* m_spinnerPage;
    TaskEditorSections* m_sections;
    TaskEditorFooterBar* m_footer;
    bool m_finished = false;
    QSize m_fitted {960, 1024};
};

} // namespace ltt::tasks
