#pragma once

// The editable form of a planned task inside the task editor. Immutable: every change is a new
// form made by copyTaskForm. It carries the stored ids of domain, sub-domain, track and template
// beside the chosen objects; a chosen object's id wins when the form becomes a task again.

#include "creation/templates/article_template.h"
#include "models/json.h"
#include "platforms/platform_entity.h"
#include "tasks/planned_task.h"
#include "virtual_humans/virtual_human.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ltt::tasks {

using PlatformAccounts = std::vector<platforms::PlatformEntity>;

struct TaskForm {
    QString id;
    QString title;
    QDateTime scheduledTime;
    virtual_humans::VirtualHumanPtr virtualHuman;
    // The stored task's persona id. A persona list that failed to load leaves `virtualHuman`
    // none, and the task must not lose its persona by being saved then.
    std::optional<QString> virtualHumanId;
    bool shouldPublish = false;
    QStringList targetAccountIds;
    QStringList targetPlatformIds;
    PlatformAccounts availableAccounts;
    bool isEditing = false;
    std::optional<QString> templateId;
    std::optional<QString> domainId;
    std::optional<QString> subDomainId;
    std::optional<QString> trackId;
    Json creationConfigs = Json::object();
    Json creationCategories = Json::object();
    std::optional<bool> webSearchEnabled;
    std::optional<bool> imageGenerationEnabled;
    std::optional<Json> imageGenerationSettings;
    std::optional<QString> memoryPrompt;
    std::optional<virtual_humans::CreationDomain> domain;
    std::optional<virtual_humans::CreationSubDomain> subDomain;
    std::optional<virtual_humans::CreationTrack> track;
    // "template" in the product's words; the word is taken in C++.
    templates::ArticleTemplatePtr chosenTemplate;

    [[nodiscard]] bool isNew() const { return id.isEmpty(); }
};

// Chosen objects compare by id, the virtual human and the template by identity.
bool operator==(const TaskForm& a, const TaskForm& b);

// The changes of one copyTaskForm: an unset member keeps the field (so no field can be set to
// none this way); a clear flag makes its field none and wins over a value given beside it.
struct TaskFormChanges {
    std::optional<QString> title;
    std::optional<QDateTime> scheduledTime;
    virtual_humans::VirtualHumanPtr virtualHuman;
    std::optional<bool> shouldPublish;
    std::optional<QStringList> targetAccountIds;
    std::optional<QStringList> targetPlatformIds;
    std::optional<QString> templateId;
    std::optional<QString> domainId;
    std::optional<QString> subDomainId;
    std::optional<QString> trackId;
    std::optional<Json> creationConfigs;
    std::optional<Json> creationCategories;
    std::optional<bool> webSearchEnabled;
    std::optional<bool> imageGenerationEnabled;
    std::optional<Json> imageGenerationSettings;
    std::optional<virtual_humans::CreationDomain> domain;
    std::optional<virtual_humans::CreationSubDomain> subDomain;
    std::optional<virtual_humans::CreationTrack> track;
    templates::ArticleTemplatePtr chosenTemplate;

    bool clearTemplateId = false;
    bool clearDomainId = false;
    bool clearSubDomainId = false;
    bool clearTrackId = false;
    bool clearDomain = false;
    bool clearSubDomain = false;
    bool clearTrack = false;
    bool clearTemplate = false;
};

[[nodiscard]] TaskForm copyTaskForm(const TaskForm& form, const TaskFormChanges& changes);

// A new task for `day`: today runs 10 minutes from now (past midnight it moves to the next day),
// another day at the current hour and minute.
[[nodiscard]] TaskForm newTaskForm(const QDate& day, const std::optional<QString>& initialTitle,
                                   PlatformAccounts availableAccounts, const QDateTime& now = QDateTime::currentDateTime());

// The form of a stored task; its virtual human is the one with the task's id, else the first.
[[nodiscard]] TaskForm taskFormFromTask(const PlannedTask& task, const virtual_humans::VirtualHumanList& virtualHumans,
                                        PlatformAccounts availableAccounts);

// The task to store: scheduled, nothing run yet. Its persona is the chosen one, else the stored
// task's own.
[[nodiscard]] PlannedTask taskFromForm(const TaskForm& form);

} // namespace ltt::tasks
