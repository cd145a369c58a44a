/*
 * Creates the editor's form from a day or a stored task, applies changes to copies of it, and
 * turns it back into a task to store. Each of domain, sub-domain, track and template exists twice
 * in a form, as a stored id and as a chosen object, and copyTaskForm does not keep the two in
 * step. The conversion back prefers the object and falls back to the id, so whoever clears a
 * choice has to think of both.
 */
#include "tasks/editor/core/task_form.h"

namespace ltt::tasks {

namespace {

template <typename T>
std::optional<QString> idOf(const std::optional<T>& object)
{
    return object ? std::optional<QString>(object->id) : std::nullopt;
}

template <typename T>
void replace(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

// The clear flag is tested first, so a value given with it is ignored; with neither, the field
// stays as it was.
template <typename T>
void replaceOrClear(std::optional<T>& field, const std::optional<T>& value, bool clear)
{
    if (clear)
        field.reset();
    else if (value)
        field = value;
}

} // namespace

// Lists each field by hand, so a field added to TaskForm must be added here too or forms differing
// only in it compare equal. Domain, sub-domain and track compare by id, so other differences
// inside those objects do not count.
bool operator==(const TaskForm& a, const TaskForm& b)
{
    const QString noTemplate;
    const auto templateId = [&](const TaskForm& f) { return f.chosenTemplate ? f.chosenTemplate->id : noTemplate; };
    return a.id == b.id && a.title == b.title && a.scheduledTime == b.scheduledTime && a.virtualHuman == b.virtualHuman
           && a.virtualHumanId == b.virtualHumanId && a.shouldPublish == b.shouldPublish && a.targetAccountIds == b.targetAccountIds
           && a.targetPlatformIds == b.targetPlatformIds && a.availableAccounts == b.availableAccounts
           && a.isEditing == b.isEditing && a.templateId == b.templateId && a.domainId == b.domainId
           && a.subDomainId == b.subDomainId && a.trackId == b.trackId && a.creationConfigs == b.creationConfigs
           && a.creationCategories == b.creationCategories && a.webSearchEnabled == b.webSearchEnabled
           && a.imageGenerationEnabled == b.imageGenerationEnabled
           && a.imageGenerationSettings == b.imageGenerationSettings && a.memoryPrompt == b.memoryPrompt
           && idOf(a.domain) == idOf(b.domain) && idOf(a.subDomain) == idOf(b.subDomain)
           && idOf(a.track) == idOf(b.track) && a.chosenTemplate == b.chosenTemplate
           && templateId(a) == templateId(b);
}

TaskForm copyTaskForm(const TaskForm& form, const TaskFormChanges& changes)
{
    // Starting from a full copy carries over the fields that TaskFormChanges cannot name: the id,
    // the stored persona id, the available accounts, the editing flag and the memory prompt.
    TaskForm next = form;
    replace(next.title, changes.title);
    replace(next.scheduledTime, changes.scheduledTime);
    // A null pointer here means no change, so a chosen persona can be swapped but not removed.
    if (changes.virtualHuman)
        next.virtualHuman = changes.virtualHuman;
    replace(next.shouldPublish, changes.shouldPublish);
    replace(next.targetAccountIds, changes.targetAccountIds);
    replace(next.targetPlatformIds, changes.targetPlatformIds);
    replaceOrClear(next.templateId, changes.templateId, changes.clearTemplateId);
    replaceOrClear(next.domainId, changes.domainId, changes.clearDomainId);
    replaceOrClear(next.subDomainId, changes.subDomainId, changes.clearSubDomainId);
    replaceOrClear(next.trackId, changes.trackId, changes.clearTrackId);
    replace(next.creationConfigs, changes.creationConfigs);
    replace(next.creationCategories, changes.creationCategories);
    // An unset switch can become true or false this way, but cannot go back to unset.
    if (changes.webSearchEnabled)
        next.webSearchEnabled = changes.webSearchEnabled;
    if (changes.imageGenerationEnabled)
        next.imageGenerationEnabled = changes.imageGenerationEnabled;
    if (changes.imageGenerationSettings)
        next.imageGenerationSettings = changes.imageGenerationSettings;
    // Clearing the object leaves its id alone. With clearDomain but not clearDomainId,
    // taskFromForm would fall back to the old domainId and store it again.
    replaceOrClear(next.domain, changes.domain, changes.clearDomain);
    replaceOrClear(next.subDomain, changes.subDomain, changes.clearSubDomain);
    replaceOrClear(next.track, changes.track, changes.clearTrack);
    if (changes.clearTemplate)
        next.chosenTemplate.reset();
    else if (changes.chosenTemplate)
        next.chosenTemplate = changes.chosenTemplate;
    return next;
}

TaskForm newTaskForm(const QDate& day, const std::optional<QString>& initialTitle, PlatformAccounts availableAccounts,
                     const QDateTime& now)
{
    TaskForm form;
    form.title = initialTitle.value_or(QString());
    // On today, 14:37:20 gives 14:47:20 with its seconds kept; on another day it gives 14:37:00.
    form.scheduledTime = day == now.date() ? now.addSecs(10 * 60) : QDateTime(day, QTime(now.time().hour(), now.time().minute()));
    form.availableAccounts = std::move(availableAccounts);
    return form;
}

TaskForm taskFormFromTask(const PlannedTask& task, const virtual_humans::VirtualHumanList& virtualHumans,
                          PlatformAccounts availableAccounts)
{
    TaskForm form;
    form.id = task.id;
    form.title = task.title;
    form.scheduledTime = task.scheduledTime;
    form.virtualHumanId = task.virtualHumanId;
    form.shouldPublish = task.shouldPublish;
    form.targetAccountIds = task.targetAccountIds;
    form.targetPlatformIds = task.targetPlatformIds;
    form.availableAccounts = std::move(availableAccounts);
    // A task without an id opens as a new one, which also decides the dialog's wording and whether
    // its delete button shows.
    form.isEditing = !task.id.isEmpty();
    form.templateId = task.templateId;
    form.domainId = task.domainId;
    form.subDomainId = task.subDomainId;
    form.trackId = task.trackId;
    // A stored value that is not an object, such as null, is replaced by an empty object, so the
    // form holds an object in both places.
    form.creationConfigs = task.creationConfigs.is_object() ? task.creationConfigs : Json::object();
    form.creationCategories = task.creationCategories.is_object() ? task.creationCategories : Json::object();
    form.webSearchEnabled = task.webSearchEnabled;
    form.imageGenerationEnabled = task.imageGenerationEnabled;
    form.imageGenerationSettings = task.imageGenerationSettings;
    form.memoryPrompt = task.memoryPrompt;
    // Null entries in the list are skipped, and a task without a persona id matches nobody.
    for (const virtual_humans::VirtualHumanPtr& human : virtualHumans) {
        if (human && task.virtualHumanId && human->id == *task.virtualHumanId) {
            form.virtualHuman = human;
            break;
        }
    }
    // The fallback counts as a chosen persona: taskFromForm then stores its id, not the one in
    // virtualHumanId. With an empty list the persona stays none and the stored id survives.
    if (!form.virtualHuman && !virtualHumans.empty())
        form.virtualHuman = virtualHumans.front();
    return form;
}

PlannedTask taskFromForm(const TaskForm& form)
{
    PlannedTask task;
    task.id = form.id;
    task.title = form.title;
    task.scheduledTime = form.scheduledTime;
    // The form carries neither status nor progress, so both start over for an edited task as well.
    task.status = TaskStatus::scheduled;
    task.progress = 0.0;
    task.virtualHumanId = form.virtualHuman ? std::optional<QString>(form.virtualHuman->id) : form.virtualHumanId;
    task.shouldPublish = form.shouldPublish;
    task.targetPlatformIds = form.targetPlatformIds;
    task.targetAccountIds = form.targetAccountIds;
    // The same rule for the next four ids: a chosen object decides, and without one the id the
    // form was loaded with is kept, so saving before the objects are restored loses nothing.
    task.templateId = form.chosenTemplate ? std::optional<QString>(form.chosenTemplate->id) : form.templateId;
    task.domainId = form.domain ? idOf(form.domain) : form.domainId;
    task.subDomainId = form.subDomain ? idOf(form.subDomain) : form.subDomainId;
    task.trackId = form.track ? idOf(form.track) : form.trackId;
    task.creationConfigs = form.creationConfigs;
    task.creationCategories = form.creationCategories;
    // A switch that was left unset is stored as off.
    task.webSearchEnabled = form.webSearchEnabled.value_or(false);
    task.imageGenerationEnabled = form.imageGenerationEnabled.value_or(false);
    task.imageGenerationSettings = form.imageGenerationSettings;
    task.memoryPrompt = form.memoryPrompt;
    return task;
}

} // namespace ltt::tasks
