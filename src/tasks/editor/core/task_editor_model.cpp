/*
 * Fills, edits, saves and deletes one task form, telling listeners of changes through signals.
 * start() seeds the state from the initial form; an empty id marks a new task, whose gaps are
 * filled from choices kept in storage, while a form with an id is restored from its own values.
 * The option schema and the article templates arrive later, so their results are merged into
 * whatever the state holds by then. Handlers write through update(), which ignores changes after
 * close, and those that change the creation path first cancel pending template waits. Saving and
 * deleting run as coroutines that share one busy flag and hand a form copy to the callbacks.
 */
#include "tasks/editor/core/task_editor_model.h"

#include "core/api_client.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "creation/input/creation_option_defaults.h"
#include "creation/input/creation_panel_keys.h"
#include "creation/input/image_generation_settings.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "models/value_record.h"
#include "tasks/editor/core/task_editor_rules.h"
#include "tasks/editor/core/task_option_defaults.h"

#include <memory>

namespace ltt::tasks {

namespace {

const QString kTag = QStringLiteral("[TaskEditor] ");

void console(const QString& text)
{
    writeConsoleLine(kTag + text);
}

QString orNull(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

// Keeps three cases apart in the log: a switch that was never set prints as null, not as false.
QString orNull(const std::optional<bool>& value)
{
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

QString orNull(const std::optional<Json>& value)
{
    return value ? jsonText(*value) : QStringLiteral("null");
}

QString nameOf(const virtual_humans::VirtualHumanPtr& human)
{
    return human ? human->name : QStringLiteral("null");
}

// The entry with `id`, else the first; none for an empty list.
template <typename T>
const T* byIdOrFirst(const std::vector<T>& list, const QString& id)
{
    // The returned pointer refers into the list, so it holds only while that list is unchanged.
    // With ids 3 and 7, asking for 7 gives the second entry and asking for 9 gives the first.
    for (const T& entry : list)
        if (entry.id == id)
            return &entry;
    return list.empty() ? nullptr : &list.front();
}

// A stored id that names something: present and not the "0" that stands for none.
bool names(const std::optional<QString>& id)
{
    // An absent id and "0" both give false; "12" gives true.
    return id && *id != QLatin1String("0");
}

// Text that fails to parse and valid JSON of another kind, such as an array or null, end in the
// same error. The name passed as what goes into the message to show which stored value was bad.
Result<Json> decodeObject(const QString& text, const char* what)
{
    std::optional<Json> decoded = parseJson(text);
    if (!decoded || !decoded->is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)));
    return *decoded;
}

// The creation choices from the domain down to the template: a new choice at one level voids
// the ones below it.
enum class ChoiceLevel { domain, subDomain, track, chosenTemplate };

// Clears the choice at `level` and every one below it.
void clearChoicesFrom(TaskFormChanges& changes, ChoiceLevel level)
{
    // The comparisons rely on the enumerators being declared from top to bottom. For track, the
    // domain and sub-domain tests fail, so only the track and the template are cleared; for
    // domain, all four levels are.
    if (level <= ChoiceLevel::domain)
        changes.clearDomain = changes.clearDomainId = true;
    if (level <= ChoiceLevel::subDomain)
        changes.clearSubDomain = changes.clearSubDomainId = true;
    if (level <= ChoiceLevel::track)
        changes.clearTrack = changes.clearTrackId = true;
    // The template is the lowest level, so it is voided whatever level was passed.
    changes.clearTemplate = changes.clearTemplateId = true;
}

} // namespace

TaskEditorModel::TaskEditorModel(TaskEditorInputs inputs, TaskEditorServices services, QObject* parent)
    : StateHolderBase(parent), m_inputs(std::move(inputs)), m_services(std::move(services))
{
    // Held for the model's life: without a registered store the fallback is a store of its own.
    if (!m_services.storage)
        m_services.storage = creation::imageSettingsStorage();
    // The initial form also stays in m_inputs, and later steps test its id to tell a saved task
    // from a new one.
    m_state.form = m_inputs.initialForm;
    // The title is held twice: the text being edited and the form's own field. onTitleChanged sets
    // both, and saveTask copies the text into the form again before submitting.
    m_state.titleText = m_state.form.title;
}

// Destruction takes the same path as an explicit close, so template waits are cut before the
// members they use go away.
TaskEditorModel::~TaskEditorModel()
{
    close();
}

// A clock passed in the services takes precedence over the system time, and validation reads the
// time through here.
QDateTime TaskEditorModel::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
}

void TaskEditorModel::close()
{
    endTemplateWaits();
    StateHolderBase::close();
}

void TaskEditorModel::endTemplateWaits()
{
    // Waits that have already fired are still in the list; disconnecting such a handle again just
    // returns false.
    for (const QMetaObject::Connection& wait : m_templateWaits)
        QObject::disconnect(wait);
    m_templateWaits.clear();
}

// The change runs at once, so callers may capture locals by reference. Each call emits one
// stateChanged, which is why related fields are set inside a single lambda: listeners then never
// see them half changed. After close the change is dropped without a signal.
void TaskEditorModel::update(const std::function<void(TaskEditorState&)>& change)
{
    if (isClosed())
        return;
    change(m_state);
    Q_EMIT stateChanged();
}

void TaskEditorModel::setForm(const TaskFormChanges& changes)
{
    update([&](TaskEditorState& s) { s.form = copyTaskForm(s.form, changes); });
}

// Logs the whole form as it stands now, so handlers call it after their change has been applied.
void TaskEditorModel::logInteraction(const QString& text) const
{
    console(QStringLiteral("界面交互: ") + text + QStringLiteral(" - ")
            + jsonText(plannedTaskToJson(taskFromForm(m_state.form))));
}

// Can be dereferenced without a check here because the constructor replaces an absent store with
// the fallback one.
KeyValueStorage& TaskEditorModel::storage() const
{
    return *m_services.storage;
}

// A failed read becomes "nothing stored", so callers go on with their defaults instead of
// reporting an error. An empty string still counts as a value, and callers that care test for it.
std::optional<QString> TaskEditorModel::stored(const QString& key) const
{
    const Result<QString> value = storage().get(key);
    return value.ok() ? std::optional<QString>(value.value()) : std::nullopt;
}

// ---- start ---------------------------------------------------------------------------------

void TaskEditorModel::start()
{
    // Must come first: the configuration load starts from the selected options and categories that
    // this sets.
    restoreTaskConfig();
    // The coroutine runs up to its network wait and then returns here, so the two restores below
    // normally finish before the answer arrives. Its task is not awaited; the coroutine checks for
    // itself whether the model is still there.
    initTaskConfig();
    restoreTaskVirtualHuman();
    restoreTaskFeatureState();
}

void TaskEditorModel::restoreTaskConfig()
{
    // Anything but an object, such as the null of an unset field, becomes an empty object, so the
    // later merging can rely on having a map.
    const Json options = m_state.form.creationConfigs.is_object() ? m_state.form.creationConfigs : Json::object();
    const Json categories = m_state.form.creationCategories.is_object() ? m_state.form.creationCategories : Json::object();
    update([&](TaskEditorState& s) {
        s.selectedOptions = options;
        s.selectedCategories = categories;
        TaskFormChanges changes;
        changes.creationConfigs = options;
        changes.creationCategories = categories;
        s.form = copyTaskForm(s.form, changes);
    });
    if (!m_state.form.id.isEmpty())
        console(QStringLiteral("恢复任务配置: ") + jsonText(options) + QStringLiteral(", ") + jsonText(categories));
}

// Common end of a failed load. Loading is switched off first, so a listener reacting to the error
// already sees the editor as idle; after close only the log line remains.
void TaskEditorModel::failConfig(const QString& message)
{
    update([](TaskEditorState& s) { s.isLoading = false; });
    logWarn(QStringLiteral("task editor: ") + message);
    if (!isClosed())
        Q_EMIT errorShown(message);
}

QCoro::Task<> TaskEditorModel::initTaskConfig()
{
    // The model can be destroyed while the request is under way, and this pointer then turns null.
    // It has to be tested before any member is used after the wait.
    QPointer<TaskEditorModel> self(this);
    update([](TaskEditorState& s) { s.isLoading = true; });
    const QString failedPrefix = QStringLiteral("获取配置失败: ");

    // Working copies: when nothing readable is stored, the form's own values stay in place.
    Json options = m_state.selectedOptions;
    Json categories = m_state.selectedCategories;
    if (m_inputs.initialForm.id.isEmpty()) {
        // A corrupt saved choice is only a lost suggestion: the schema still loads and the
        // defaults fill in, so the editor stays usable.
        const auto restore = [this](const char* key, Json& into) {
            const std::optional<QString> text = stored(QString::fromLatin1(key));
            if (!text || text->isEmpty())
                return;
            Result<Json> decoded = decodeObject(*text, key);
            if (decoded.ok())
                into = std::move(decoded).value();
            else
                logWarn(QStringLiteral("task editor: the saved creation choices are unreadable: ") + decoded.error().message);
        };
        restore(creation::kSelectedOptionsKey, options);
        restore(creation::kSelectedCategoriesKey, categories);
        // Only the selected values change here. The form receives the stored choices once the
        // configuration has arrived and they have been pruned against it.
        update([&](TaskEditorState& s) {
            s.selectedOptions = options;
            s.selectedCategories = categories;
        });
    }

    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        // Without a signed-in client the load ends before any request is made, still inside the
        // start() call.
        failConfig(failedPrefix + QStringLiteral("没有已登录的用户"));
        co_return;
    }
    QCoro::Task<Result<ApiResponse>> request = client->get(
        QString::fromLatin1(creation::kCreationConfigPath),
        {{QStringLiteral("card_id"), QString::fromLatin1(creation::kCreationCardId)}});
    const Result<ApiResponse> response = co_await std::move(request);
    if (!self || self->isClosed())
        co_return;
    if (!response.ok()) {
        logWarn(QStringLiteral("task editor: the creation card's configuration was refused: ") + response.error().message);
        failConfig(QStringLiteral("获取配置失败"));
        co_return;
    }

    // An answer without its lists would prune the task's own option values as unknown.
    Result<creation::CreationCardConfig> config = creation::creationCardConfigFromJson(response->data);
    if (!config.ok()) {
        failConfig(failedPrefix + config.error().message);
        co_return;
    }
    const creation::CreationConfigFields fields = std::move(config.value().fields);
    // The values picked up since the load began (a control used meanwhile) are the newest.
    options = creation::pruneCreationOptions(fields, m_state.selectedOptions);
    categories = m_state.selectedCategories;
    // The fields go into the state before the defaults are worked out, because the next step reads
    // them from there. Should that step fail, the pruned values are already in both the selection
    // and the form.
    update([&](TaskEditorState& s) {
        s.configFields = fields;
        s.isLoading = false;
        s.selectedOptions = options;
        TaskFormChanges changes;
        changes.creationConfigs = options;
        changes.creationCategories = categories;
        s.form = copyTaskForm(s.form, changes);
    });
    console(QStringLiteral("初始化任务配置: ") + jsonText(options) + QStringLiteral(", ") + jsonText(categories));

    // Works on the local copies, so the state takes the completed values only when the whole step
    // succeeds.
    if (const Status filled = applyTaskOptionDefaults(m_state.configFields, options, categories); !filled.ok()) {
        failConfig(failedPrefix + filled.error().message);
        co_return;
    }
    update([&](TaskEditorState& s) {
        s.selectedOptions = options;
        s.selectedCategories = categories;
        TaskFormChanges changes;
        changes.creationConfigs = options;
        changes.creationCategories = categories;
        s.form = copyTaskForm(s.form, changes);
    });
}

void TaskEditorModel::restoreTaskVirtualHuman()
{
    const virtual_humans::VirtualHumanList& list = m_inputs.virtualHumans;
    // A saved task keeps its own virtual human, even a null one, and the stored last choice is not
    // consulted.
    if (!m_inputs.initialForm.id.isEmpty()) {
        const virtual_humans::VirtualHumanPtr human = m_inputs.initialForm.virtualHuman;
        update([&](TaskEditorState& s) { s.form.virtualHuman = human; });
        console(QStringLiteral("恢复任务虚拟人: - ") + nameOf(human));
    } else if (const std::optional<QString> id = stored(QString::fromLatin1(creation::kLastVirtualHumanKey))) {
        virtual_humans::VirtualHumanPtr human;
        for (const auto& candidate : list)
            if (candidate && candidate->id == *id) {
                human = candidate;
                break;
            }
        // A stored id that matches nobody in the list falls back to the first entry; with an empty
        // list the form is left as it was.
        if (!human && !list.empty())
            human = list.front();
        if (human) {
            update([&](TaskEditorState& s) { s.form.virtualHuman = human; });
            console(QStringLiteral("初始化虚拟人: 从缓存加载 - ") + nameOf(human));
        }
    } else if (!list.empty()) {
        const virtual_humans::VirtualHumanPtr human = list.front();
        update([&](TaskEditorState& s) { s.form.virtualHuman = human; });
        console(QStringLiteral("初始化虚拟人: 使用默认值 - ") + nameOf(human));
    }
    // Runs last because the domain levels are looked up inside the chosen virtual human.
    if (m_state.form.virtualHuman)
        restoreCreationDomain(m_state.form.virtualHuman);
}

void TaskEditorModel::restoreTaskFeatureState()
{
    // The form of a saved task already carries these switches, so they are only logged and storage
    // is left unread.
    if (!m_inputs.initialForm.id.isEmpty()) {
        const TaskForm& f = m_state.form;
        console(QStringLiteral("恢复任务功能状态: 联网搜索=") + orNull(f.webSearchEnabled) + QStringLiteral(", 图片生成=")
                + orNull(f.imageGenerationEnabled) + QStringLiteral(", 图片生成设置=") + orNull(f.imageGenerationSettings));
        return;
    }
    // A missing key leaves the field as it was. A stored text switches it on only if it is exactly
    // "true"; "1" or "True" gives false.
    if (const std::optional<QString> text = stored(QString::fromLatin1(creation::kWebSearchEnabledKey))) {
        TaskFormChanges changes;
        changes.webSearchEnabled = *text == QLatin1String("true");
        setForm(changes);
    }
    if (const std::optional<QString> text = stored(QString::fromLatin1(creation::kImageGenerationEnabledKey))) {
        TaskFormChanges changes;
        changes.imageGenerationEnabled = *text == QLatin1String("true");
        setForm(changes);
    }
    if (const std::optional<QString> text = stored(QString::fromLatin1(creation::kImageGenerationSettingsKey))) {
        // Only an object is a settings map; anything else (null included) leaves none.
        const std::optional<Json> decoded = parseJson(*text);
        const bool isMap = decoded && decoded->is_object();
        // Warns about readable JSON of the wrong kind, such as an array. A stored null and text
        // that does not parse drop the settings without a warning.
        if (!isMap && decoded && !decoded->is_null())
            logWarn(QStringLiteral("task editor: the stored image settings are not a JSON object"));
        // Assigned directly to the form, so that an empty value also replaces settings set
        // earlier.
        update([&](TaskEditorState& s) {
            s.form.imageGenerationSettings = isMap ? decoded : std::nullopt;
        });
    }
    const TaskForm& f = m_state.form;
    console(QStringLiteral("初始化任务功能状态: 联网搜索=") + orNull(f.webSearchEnabled) + QStringLiteral(", 图片生成=")
            + orNull(f.imageGenerationEnabled) + QStringLiteral("，图片生成设置=") + orNull(f.imageGenerationSettings));
}

// Rebuilds the path of domain, sub-domain, track and template. A form with an id is resolved from
// the ids it holds, a new one from the last choices stored for this virtual human. Each level is
// searched inside the entry found one level up, so the order is fixed.
void TaskEditorModel::restoreCreationDomain(const virtual_humans::VirtualHumanPtr& virtualHuman)
{
    if (!virtualHuman || isClosed())
        return;
    const std::vector<virtual_humans::CreationDomain>& domains = virtualHuman->domains;
    const auto setDomain = [this](const virtual_humans::CreationDomain& domain) {
        update([&](TaskEditorState& s) {
            s.form.domain = domain;
            s.form.domainId = domain.id;
        });
    };
    const auto setSubDomain = [this](const virtual_humans::CreationSubDomain& subDomain) {
        update([&](TaskEditorState& s) {
            s.form.subDomain = subDomain;
            s.form.subDomainId = subDomain.id;
        });
    };
    const auto setTrack = [this](const virtual_humans::CreationTrack& track) {
        update([&](TaskEditorState& s) {
            s.form.track = track;
            s.form.trackId = track.id;
        });
    };
    // The log helper may run much later, from a template wait, so it holds a guarded pointer
    // instead of a plain one.
    QPointer<TaskEditorModel> self(this);
    const auto idsLine = [self](const QString& head) {
        if (!self || self->isClosed())
            return;
        const TaskForm& f = self->m_state.form;
        console(head + QStringLiteral("一级领域ID=") + orNull(f.domainId) + QStringLiteral(", 二级领域ID=")
                + orNull(f.subDomainId) + QStringLiteral(", 赛道ID=") + orNull(f.trackId) + QStringLiteral(", 模板ID=")
                + orNull(f.templateId));
    };

    if (!m_state.form.id.isEmpty()) {
        // A level whose list is empty has nothing to fall back to: it and the levels under it
        // stay open. A level asked for under an unset parent is an error, as the stored ids
        // then contradict each other.
        const TaskForm start = m_state.form;
        // Ids are read from the copy taken above, since setting a level overwrites the form's id
        // with that of the entry found. If domain 5 is wanted but the list holds 1 and 2, domain 1
        // is set, and the sub-domain is then sought among the children of domain 1.
        bool levelsOpen = true;
        if (names(start.domainId)) {
            if (const auto* domain = byIdOrFirst(domains, *start.domainId))
                setDomain(*domain);
            else
                levelsOpen = false;
        }
        if (levelsOpen && names(start.subDomainId)) {
            if (!m_state.form.domain) {
                console(QStringLiteral("恢复任务创作领域失败: ") + QStringLiteral("二级领域没有一级领域"));
                // Returning here also leaves the template alone: no wait is registered for it.
                return;
            }
            // The entry lies inside the form's domain. The setter writes only the sub-domain
            // fields, so the reference stays valid while it is copied.
            if (const auto* subDomain = byIdOrFirst(m_state.form.domain->subDomains, *start.subDomainId))
                setSubDomain(*subDomain);
            else
                levelsOpen = false;
        }
        if (levelsOpen && names(start.trackId)) {
            if (!m_state.form.subDomain) {
                console(QStringLiteral("恢复任务创作领域失败: ") + QStringLiteral("赛道没有二级领域"));
                return;
            }
            if (const auto* track = byIdOrFirst(m_state.form.subDomain->tracks, *start.trackId))
                setTrack(*track);
        }
        // Templates come from their own lists, not from the track, so this one is awaited even if
        // a level above had nothing to offer.
        if (names(start.templateId)) {
            // The wanted id is already in the form, so it is read when the templates arrive. The
            // log line waits too, so that it shows the final template id.
            waitForTemplates([self] { return self ? self->m_state.form.templateId.value_or(QString()) : QString(); },
                             [idsLine] { idsLine(QStringLiteral("恢复任务创作领域: ")); });
            return;
        }
        idsLine(QStringLiteral("恢复任务创作领域: "));
        return;
    }

    const QString humanId = virtualHuman->id;
    bool levelsOpen = true;
    if (const std::optional<QString> id = stored(creation::lastDomainPrefKey(humanId)); id && !id->isEmpty()) {
        if (const auto* domain = byIdOrFirst(domains, *id))
            setDomain(*domain);
        else
            levelsOpen = false;
    }
    // Unlike the saved-task path, an unset parent is no error here: the level is skipped and the
    // ones below are still tried under their own conditions.
    if (const std::optional<QString> id = stored(creation::lastSubDomainPrefKey(humanId));
        levelsOpen && id && m_state.form.domain && !id->isEmpty()) {
        if (const auto* subDomain = byIdOrFirst(m_state.form.domain->subDomains, *id))
            setSubDomain(*subDomain);
        else
            levelsOpen = false;
    }
    if (const std::optional<QString> id = stored(creation::lastTrackPrefKey(humanId));
        levelsOpen && id && m_state.form.subDomain && !id->isEmpty()) {
        if (const auto* track = byIdOrFirst(m_state.form.subDomain->tracks, *id))
            setTrack(*track);
    }
    // Needs a domain but neither a sub-domain nor a track. A new form does not hold this id yet,
    // so it is captured by value for the wait.
    if (const std::optional<QString> id = stored(creation::lastTemplatePrefKey(humanId));
        id && m_state.form.domain && !id->isEmpty()) {
        const QString wanted = *id;
        waitForTemplates([wanted] { return wanted; }, [idsLine] { idsLine(QStringLiteral("初始化任务创作领域: ")); });
        return;
    }
    idsLine(QStringLiteral("初始化任务创作领域: "));
}

// Sets the template at a later state change of the template source, once both of its lists have
// finished loading. It acts on the next signal and does not look at the current state; without a
// template source it returns without calling then.
void TaskEditorModel::waitForTemplates(std::function<QString()> wantedId, std::function<void()> then)
{
    const std::shared_ptr<templates::AIArticleTemplateBloc> bloc = m_services.templates;
    if (!bloc)
        return;
    // The handler must disconnect itself, yet its handle exists only after connect() returns.
    // Sharing the handle lets the lambda read it later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // A weak reference, so that a pending wait does not keep the template source alive.
    std::weak_ptr<templates::AIArticleTemplateBloc> weakBloc = bloc;
    *connection = QObject::connect(bloc.get(), &StateHolderBase::stateChanged, this,
                                   [this, weakBloc, connection, wantedId = std::move(wantedId), then = std::move(then)] {
        const std::shared_ptr<templates::AIArticleTemplateBloc> source = weakBloc.lock();
        if (!source || isClosed())
            return;
        const templates::AIArticleTemplateState& s = source->state();
        // Either list still loading, or both empty, means the answer is not in yet, and the wait
        // stays connected for the next change.
        if (s.isLoadingSystem || s.isLoadingUser || (s.systemTemplates.empty() && s.userTemplates.empty()))
            return;
        // Disconnected before anything is set, so the wait fires once even if the updates below
        // cause another change of the source.
        QObject::disconnect(*connection);
        templates::ArticleTemplateList all = s.systemTemplates;
        all.insert(all.end(), s.userTemplates.begin(), s.userTemplates.end());
        const QString wanted = wantedId();
        // System templates precede user ones, so the fallback is the first system template if
        // there is one. With system a and b and user c, wanting c gives c, while an unknown id
        // gives a.
        templates::ArticleTemplatePtr chosen = all.front();
        for (const auto& tpl : all)
            if (tpl && tpl->id == wanted) {
                chosen = tpl;
                break;
            }
        // List entries may be null. If the fallback is null the form keeps its template, but the
        // callback and the signal below still follow.
        if (chosen) {
            update([&](TaskEditorState& st) {
                st.form.chosenTemplate = chosen;
                st.form.templateId = chosen->id;
            });
        }
        then();
        Q_EMIT templateRestored();
    });
    // Kept so that a later choice by the user, or closing, can cancel the wait.
    m_templateWaits.push_back(*connection);
}

// ---- handlers ------------------------------------------------------------------------------

void TaskEditorModel::onTitleChanged(const QString& text)
{
    update([&](TaskEditorState& s) {
        s.titleText = text;
        s.form.title = text;
    });
}

void TaskEditorModel::onScheduledTimeChanged(const QDateTime& time)
{
    TaskFormChanges changes;
    changes.scheduledTime = time;
    setForm(changes);
}

void TaskEditorModel::onAccountToggled(const QString& accountId)
{
    update([&](TaskEditorState& s) { s.form = toggleAccount(s.form, accountId); });
}

void TaskEditorModel::onVirtualHumanSelected(const virtual_humans::VirtualHumanPtr& virtualHuman)
{
    // A wait begun for the previous virtual human would otherwise put its template into the form
    // after the switch. The old choices are then cleared before the new human's own last choices
    // are restored, and the log line between them shows the cleared form.
    endTemplateWaits();
    TaskFormChanges changes;
    changes.virtualHuman = virtualHuman;
    clearChoicesFrom(changes, ChoiceLevel::domain);
    setForm(changes);
    logInteraction(QStringLiteral("切换虚拟人"));
    restoreCreationDomain(virtualHuman);
}

void TaskEditorModel::onDomainChanged(const std::optional<virtual_humans::CreationDomain>& domain)
{
    endTemplateWaits();
    TaskFormChanges changes;
    // With a domain given, clearing starts one level lower, so the new value is not set and
    // cleared in the same change. Without one, the domain itself is cleared as well.
    clearChoicesFrom(changes, domain ? ChoiceLevel::subDomain : ChoiceLevel::domain);
    if (domain) {
        changes.domain = domain;
        changes.domainId = domain->id;
    }
    setForm(changes);
    logInteraction(QStringLiteral("切换领域"));
}

void TaskEditorModel::onSubDomainChanged(const std::optional<virtual_humans::CreationSubDomain>& subDomain)
{
    endTemplateWaits();
    TaskFormChanges changes;
    // A given sub-domain voids the track and template below it and leaves the domain alone; none
    // given also clears the sub-domain.
    clearChoicesFrom(changes, subDomain ? ChoiceLevel::track : ChoiceLevel::subDomain);
    if (subDomain) {
        changes.subDomain = subDomain;
        changes.subDomainId = subDomain->id;
    }
    setForm(changes);
    logInteraction(QStringLiteral("切换二级领域"));
}

void TaskEditorModel::onTrackChanged(const std::optional<virtual_humans::CreationTrack>& track)
{
    endTemplateWaits();
    TaskFormChanges changes;
    // A new track voids only the template; no track clears both.
    clearChoicesFrom(changes, track ? ChoiceLevel::chosenTemplate : ChoiceLevel::track);
    if (track) {
        changes.track = track;
        changes.trackId = track->id;
    }
    setForm(changes);
    logInteraction(QStringLiteral("切换赛道"));
}

void TaskEditorModel::onTemplateChanged(const templates::ArticleTemplatePtr& chosen)
{
    endTemplateWaits();
    TaskFormChanges changes;
    const templates::ArticleTemplatePtr& current = m_state.form.chosenTemplate;
    // Choosing the current template again deselects it, as does passing null. With template 4
    // chosen, picking 4 clears it and picking 6 replaces it.
    if (!chosen || (current && current->id == chosen->id)) {
        changes.clearTemplate = changes.clearTemplateId = true;
    } else {
        changes.chosenTemplate = chosen;
        changes.templateId = chosen->id;
    }
    setForm(changes);
    logInteraction(QStringLiteral("切换模板"));
}

void TaskEditorModel::onConfigChanged(const Json& options)
{
    // The selection and the form get the same map together. The configuration load rereads the
    // selection after its wait, so a change made during loading is kept.
    update([&](TaskEditorState& s) {
        s.selectedOptions = options;
        s.form.creationConfigs = options;
    });
    logInteraction(QStringLiteral("切换配置"));
}

void TaskEditorModel::onCategoryChanged(const Json& categories)
{
    update([&](TaskEditorState& s) {
        s.selectedCategories = categories;
        s.form.creationCategories = categories;
    });
    logInteraction(QStringLiteral("切换分类"));
}

void TaskEditorModel::onWebSearchChanged(bool enabled)
{
    TaskFormChanges changes;
    changes.webSearchEnabled = enabled;
    setForm(changes);
    logInteraction(QStringLiteral("切换联网搜索"));
}

void TaskEditorModel::onImageGenerationSettingsUpdated(bool enabled, const Json& settings)
{
    TaskFormChanges changes;
    changes.imageGenerationEnabled = enabled;
    changes.imageGenerationSettings = settings;
    setForm(changes);
    // Logs just the new settings, not the whole form as the other interaction lines do.
    console(QStringLiteral("界面交互: 更新图片生成设置 - ") + jsonText(settings));
}

// ---- save and delete -----------------------------------------------------------------------

bool TaskEditorModel::validateTaskEditor()
{
    // The edited title is passed beside the form because saveTask copies it into the form only
    // after this check. At most one message is shown per attempt.
    const std::optional<QString> message = taskEditorValidationMessage(m_state.form, m_state.titleText, now());
    if (message)
        Q_EMIT errorShown(*message);
    return !message;
}

QCoro::Task<> TaskEditorModel::saveTask()
{
    // The order matters: a second save during a running one stops before validation and shows no
    // message, while validation errors appear even when there is no submit callback.
    if (isClosed() || m_state.isSaving || !validateTaskEditor() || !m_inputs.onSubmit)
        co_return;
    QPointer<TaskEditorModel> self(this);
    update([](TaskEditorState& s) {
        s.isSaving = true;
        s.form.title = s.titleText;
    });
    // Copied after the title is in place. The coroutine keeps this copy across the wait, so the
    // form handed to listeners on success is the one submitted, whatever was edited meanwhile.
    const TaskForm form = m_state.form;
    try {
        QCoro::Task<bool> submitting = m_inputs.onSubmit(form);
        const bool stored = co_await std::move(submitting);
        // A false result closes nothing and shows no message here; the editor just becomes usable
        // again.
        if (stored && self && !self->isClosed())
            Q_EMIT self->closeWithResult(form);
    } catch (const std::exception& error) {
        logError(QStringLiteral("task editor: saving the task failed"), error);
        if (self && !self->isClosed())
            Q_EMIT self->errorShown(QStringLiteral("保存失败: ") + QString::fromUtf8(error.what()));
    }
    // Reached after success, refusal and exception alike, so the busy flag cannot stay set. The
    // pointer is tested once more because a listener of the signals above may have destroyed the
    // model.
    if (self)
        self->update([](TaskEditorState& s) { s.isSaving = false; });
}

QCoro::Task<> TaskEditorModel::deleteTask()
{
    // Shares the busy flag with saving, so a delete cannot start while a save is running. The form
    // is not validated, as an incomplete task may be deleted too.
    if (isClosed() || m_state.isSaving || !m_inputs.onDelete)
        co_return;
    QPointer<TaskEditorModel> self(this);
    // Without a confirmation callback the deletion goes ahead at once.
    if (m_services.confirmDelete) {
        QCoro::Task<bool> asking = m_services.confirmDelete();
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self || self->isClosed())
            co_return;
    }
    // Set only after the confirmation, so a declined question leaves no flag to reset.
    update([](TaskEditorState& s) { s.isSaving = true; });
    const TaskForm form = m_state.form;
    try {
        QCoro::Task<bool> deleting = m_inputs.onDelete(form);
        const bool removed = co_await std::move(deleting);
        // Success closes the editor without passing a form on, since the task is gone; a false
        // result leaves it open.
        if (removed && self && !self->isClosed())
            Q_EMIT self->closeWithoutResult();
    } catch (const std::exception& error) {
        logError(QStringLiteral("task editor: deleting the task failed"), error);
        if (self && !self->isClosed())
            Q_EMIT self->errorShown(QStringLiteral("删除失败: ") + QString::fromUtf8(error.what()));
    }
    if (self)
        self->update([](TaskEditorState& s) { s.isSaving = false; });
}

} // namespace ltt::tasks

#include "moc_task_editor_model.cpp"
