#pragma once

// The state of the task editor: the form being edited, the option schema of the creation card
// with the chosen values, and the saving and loading flags; the handlers through which every
// control changes the form, the check before a save, the save and delete flows, and the start
// steps that fill a new form from the last instant-creation choices (or a stored task's form
// from its own ids). The dialog shows this state and calls these; nothing here knows a widget.

#include "core/state_holder.h"
#include "creation/input/creation_config_field.h"
#include "tasks/editor/core/task_form.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt {
class KeyValueStorage;
}

namespace ltt::templates {
class AIArticleTemplateBloc;
}

namespace ltt::tasks {

struct TaskEditorState {
    TaskForm form;
    // The title field's text as typed (the form's title follows it).
    QString titleText;
    bool isSaving = false;
    bool isLoading = false;
    creation::CreationConfigFields configFields;
    Json selectedOptions = Json::object();
    Json selectedCategories = Json::object();
};

// Answers, later, true once the task was stored (or removed); may throw.
using TaskFormAction = std::function<QCoro::Task<bool>(TaskForm)>;

struct TaskEditorInputs {
    TaskForm initialForm;
    virtual_humans::VirtualHumanList virtualHumans;
    TaskFormAction onSubmit;
    TaskFormAction onDelete; // none: the editor offers no delete
};

struct TaskEditorServices {
    std::shared_ptr<KeyValueStorage> storage; // none: the registered store
    std::shared_ptr<templates::AIArticleTemplateBloc> templates;
    std::function<QDateTime()> clock;            // none: the system clock
    std::function<QCoro::Task<bool>()> confirmDelete; // none: deletes without asking
};

class TaskEditorModel : public StateHolderBase {
    Q_OBJECT
public:
    TaskEditorModel(TaskEditorInputs inputs, TaskEditorServices services, QObject* parent = nullptr);
    ~TaskEditorModel() override;

    const TaskEditorState& state() const { return m_state; }
    const TaskForm& form() const { return m_state.form; }
    const TaskEditorInputs& inputs() const { return m_inputs; }
    bool hasDelete() const { return bool(m_inputs.onDelete); }
    QDateTime now() const;

    // The start steps in their order; the asynchronous ones interleave at their waits.
    void start();
    void restoreTaskConfig();
    QCoro::Task<> initTaskConfig();
    void restoreTaskVirtualHuman();
    void restoreTaskFeatureState();
    void restoreCreationDomain(const virtual_humans::VirtualHumanPtr& virtualHuman);

    // Handlers of the dialog's controls.
    void onTitleChanged(const QString& text);
    void onScheduledTimeChanged(const QDateTime& time);
    void onAccountToggled(const QString& accountId);
    void onVirtualHumanSelected(const virtual_humans::VirtualHumanPtr& virtualHuman);
    void onDomainChanged(const std::optional<virtual_humans::CreationDomain>& domain);
    void onSubDomainChanged(const std::optional<virtual_humans::CreationSubDomain>& subDomain);
    void onTrackChanged(const std::optional<virtual_humans::CreationTrack>& track);
    void onTemplateChanged(const templates::ArticleTemplatePtr& chosen);
    void onConfigChanged(const Json& options);
    void onCategoryChanged(const Json& categories);
    void onWebSearchChanged(bool enabled);
    void onImageGenerationSettingsUpdated(bool enabled, const Json& settings);

    // Shows at most one message; true when the form may be saved.
    bool validateTaskEditor();
    QCoro::Task<> saveTask();
    QCoro::Task<> deleteTask();

    void close() override;

Q_SIGNALS:
    // An error toast to show in the editor.
    void errorShown(const QString& message);
    // The dialog closes with the saved form, or without a result (after a delete).
    void closeWithResult(const ltt::tasks::TaskForm& form);
    void closeWithoutResult();
    // A template list wait of the domain restore has ended (tests wait for it).
    void templateRestored();

private:
    void update(const std::function<void(TaskEditorState&)>& change);
    void setForm(const TaskFormChanges& changes);
    void logInteraction(const QString& text) const;
    KeyValueStorage& storage() const;
    std::optional<QString> stored(const QString& key) const;
    void failConfig(const QString& message);
    // Sets the template once the lists have loaded, then runs `then`.
    void waitForTemplates(std::function<QString()> wantedId, std::function<void()> then);
    // A choice the user made at or above the template ends every restore still waiting: the
    // lists that load next are those of the new choice, and the old wish does not belong there.
    void endTemplateWaits();

    TaskEditorInputs m_inputs;
    TaskEditorServices m_services;
    TaskEditorState m_state;
    std::vector<QMetaObject::Connection> m_templateWaits;
};

} // namespace ltt::tasks
