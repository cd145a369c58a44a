/*
 * Drives a TaskEditorModel through its handlers and checks the form it holds, the signals it emits
 * and the task that taskFromForm derives from that form. Stored choices, virtual humans and
 * backend answers are set up before open(), which builds the model and starts it at once. Template
 * states are emitted by hand afterwards, so a test decides what happens while a template is still
 * awaited. Schema loads finish only when the event loop runs, hence spinUntil; the save and delete
 * callbacks here never suspend, so their effects are checked right after the call.
 */
#include "tasks/editor/core/task_editor_model.h"

#include "creation/input/creation_panel_keys.h"
#include "creation/input/image_generation_settings.h"
#include "editor_fixture.h"
#include "local-backend/creation_config_routes.h"
#include "support/backend_test.h"
#include "support/spin.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ltt::tasks {
namespace {

using ltt::test::spinUntil;
using test::ScriptedTemplates;

// The clock handed to a model captures this fixture and reads m_now on each call, so a model must
// not outlive the fixture. The tests keep theirs as locals.
class TaskEditorModelTest : public ltt::test::BackendTest {
protected:
    // Copies m_humans at the time of the call, so a test that wants another list changes it first.
    // A signal spy attached to the returned model misses anything emitted during start().
    std::unique_ptr<TaskEditorModel> open(TaskForm form, TaskFormAction onSubmit = {}, TaskFormAction onDelete = {},
                                          std::function<QCoro::Task<bool>()> confirm = {})
    {
        TaskEditorInputs inputs {std::move(form), m_humans, std::move(onSubmit), std::move(onDelete)};
        TaskEditorServices services {m_store.storage(), m_templates, [this] { return m_now; }, std::move(confirm)};
        auto model = std::make_unique<TaskEditorModel>(std::move(inputs), std::move(services));
        model->start();
        return model;
    }
    // A form as it stands when an existing task is edited. Tests set the saved ids on it and leave
    // the matching objects empty, because looking those up is the model's work.
    TaskForm storedForm()
    {
        TaskForm form = newTaskForm(m_now.date(), QStringLiteral("已存任务"), {}, m_now);
        form.id = QStringLiteral("task-1");
        form.isEditing = true;
        form.virtualHuman = m_humans[0];
        return form;
    }

    // newTaskForm gets this same date and time, so new forms are scheduled for 10:10, ahead of the
    // clock, and a save is not stopped by the past-time rule.
    QDateTime m_now {QDate(2024, 5, 1), QTime(10, 0)};
    virtual_humans::VirtualHumanList m_humans = test::sampleHumans();
    // Shared by all models of a test, and it keeps its last state, so a model opened later meets
    // the templates emitted earlier.
    std::shared_ptr<ScriptedTemplates> m_templates = std::make_shared<ScriptedTemplates>();
    test::EditorStore m_store;
};

// A saved id that no longer exists falls back to the first entry of its level, here d1, then s1,
// then t1. The id "0" instead means that nothing was chosen, so it gets no fallback.
TEST_F(TaskEditorModelTest, AStoredTaskTreatsZeroAsNoneAndFallsBackToFirstEntriesForDeletedIds)
{
    TaskForm deleted = storedForm();
    deleted.domainId = QStringLiteral("d-deleted");
    deleted.subDomainId = QStringLiteral("s-deleted");
    deleted.trackId = QStringLiteral("t-deleted");
    deleted.templateId = QStringLiteral("tpl-deleted");
    auto model = open(deleted);
    EXPECT_EQ(model->form().domain->id, QStringLiteral("d1"));
    EXPECT_EQ(model->form().subDomain->id, QStringLiteral("s1"));
    EXPECT_EQ(model->form().track->id, QStringLiteral("t1"));
    EXPECT_FALSE(model->form().chosenTemplate);
    QSignalSpy restored(model.get(), &TaskEditorModel::templateRestored);
    // Neither a state that is still loading nor a finished one with empty lists settles the
    // awaited template; otherwise the task would lose it before the real list came.
    m_templates->loading();
    m_templates->loaded({});
    EXPECT_EQ(restored.count(), 0) << "empty lists are no answer";
    // tpl-deleted is in neither list, so the first system template, tpl-a, takes its place rather
    // than the user's tpl-b.
    m_templates->loaded({QStringLiteral("tpl-a")}, {QStringLiteral("tpl-b")});
    ASSERT_EQ(restored.count(), 1);
    EXPECT_EQ(model->form().chosenTemplate->id, QStringLiteral("tpl-a"));
    // The replacement must reach the task as well, or saving would write the deleted id again.
    EXPECT_EQ(taskFromForm(model->form()).templateId, QStringLiteral("tpl-a"));

    TaskForm zeros = storedForm();
    zeros.domainId = QStringLiteral("0");
    zeros.subDomainId = QStringLiteral("0");
    zeros.templateId = QStringLiteral("0");
    auto second = open(zeros);
    QSignalSpy secondRestored(second.get(), &TaskEditorModel::templateRestored);
    m_templates->loaded({QStringLiteral("tpl-c")});
    EXPECT_FALSE(second->form().domain);
    EXPECT_FALSE(second->form().subDomain);
    EXPECT_FALSE(second->form().chosenTemplate);
    EXPECT_EQ(secondRestored.count(), 0);
}

TEST_F(TaskEditorModelTest, ANewTaskStartsFromTheLastInstantCreationChoices)
{
    // vh-gone is not in the list, so the first virtual human, vh-1, is taken. The domain and
    // template choices are stored per virtual human, which is why the vh-1 keys below apply.
    m_store.set(QString::fromLatin1(creation::kLastVirtualHumanKey), QStringLiteral("vh-gone"));
    m_store.set(creation::lastDomainPrefKey(QStringLiteral("vh-1")), QStringLiteral("d2"));
    m_store.set(creation::lastTemplatePrefKey(QStringLiteral("vh-1")), QStringLiteral("tpl-2"));
    m_store.set(QString::fromLatin1(creation::kWebSearchEnabledKey), QStringLiteral("true"));
    // Any text but "true" would be a poor switch value; "yes" is read as off, not as an error.
    m_store.set(QString::fromLatin1(creation::kImageGenerationEnabledKey), QStringLiteral("yes"));
    m_store.set(QString::fromLatin1(creation::kImageGenerationSettingsKey), QStringLiteral("[1, 2]"));
    auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now));
    const TaskForm& form = model->form();
    EXPECT_EQ(form.virtualHuman, m_humans[0]);
    EXPECT_EQ(form.domain->id, QStringLiteral("d2"));
    // No sub-domain was stored, so none is chosen, although d2 has s3. The fallback to first
    // entries is for the deleted ids of a stored task.
    EXPECT_FALSE(form.subDomain);
    EXPECT_EQ(form.webSearchEnabled, true);
    EXPECT_EQ(form.imageGenerationEnabled, false);
    EXPECT_FALSE(form.imageGenerationSettings) << "a stored text that is no object leaves none";
    m_templates->loaded({QStringLiteral("tpl-1"), QStringLiteral("tpl-2")});
    ASSERT_TRUE(model->form().chosenTemplate);
    EXPECT_EQ(model->form().chosenTemplate->id, QStringLiteral("tpl-2"));
}

// Each case acts after the model has opened but before the templates arrive. A late restore of
// tpl-2 would then overwrite what the user has just chosen.
TEST_F(TaskEditorModelTest, AChoiceMadeWhileTheLastTemplateWaitsEndsTheWait)
{
    m_store.set(QString::fromLatin1(creation::kLastVirtualHumanKey), QStringLiteral("vh-1"));
    m_store.set(creation::lastDomainPrefKey(QStringLiteral("vh-1")), QStringLiteral("d2"));
    m_store.set(creation::lastTemplatePrefKey(QStringLiteral("vh-1")), QStringLiteral("tpl-2"));
    const auto picked = ScriptedTemplates::make(QStringLiteral("tpl-own"));
    struct Case {
        const char* name;
        std::function<void(TaskEditorModel&)> act;
        QString templateAfter; // empty: none
    };
    // The model opens in d2, so the sub-domain and track cases pick s3 and t4 from domains[1],
    // while the first case moves to d1.
    const Case cases[] = {
        {"another domain", [&](TaskEditorModel& m) { m.onDomainChanged(m_humans[0]->domains[0]); }, {}},
        {"a sub-domain", [&](TaskEditorModel& m) { m.onSubDomainChanged(m_humans[0]->domains[1].subDomains[0]); }, {}},
        {"a track", [&](TaskEditorModel& m) { m.onTrackChanged(m_humans[0]->domains[1].subDomains[0].tracks[0]); }, {}},
        {"another virtual human", [&](TaskEditorModel& m) { m.onVirtualHumanSelected(m_humans[1]); }, {}},
        {"a template of the user's own", [&](TaskEditorModel& m) { m.onTemplateChanged(picked); }, QStringLiteral("tpl-own")},
    };
    for (const Case& c : cases) {
        auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now));
        // Shows that the stored domain was applied on opening, so the case really starts from d2
        // and not from an empty form.
        ASSERT_TRUE(model->form().domain) << c.name;
        QSignalSpy restored(model.get(), &TaskEditorModel::templateRestored);
        c.act(*model);
        // tpl-2 is in this list, so a wait that was still open would be answered here and raise
        // the count to 1.
        m_templates->loaded({QStringLiteral("tpl-1"), QStringLiteral("tpl-2")});
        EXPECT_EQ(restored.count(), 0) << c.name;
        const auto& chosen = model->form().chosenTemplate;
        EXPECT_EQ(chosen ? chosen->id : QString(), c.templateAfter) << c.name;
        // The id is checked beside the object, since an id left behind would still be saved with
        // the task.
        EXPECT_EQ(model->form().templateId.value_or(QString()), c.templateAfter) << c.name;
    }
}

TEST_F(TaskEditorModelTest, AStoredTasksTemplateWaitEndsWhenTheUserChangesItsDomain)
{
    TaskForm stored = storedForm();
    stored.domainId = QStringLiteral("d1");
    stored.templateId = QStringLiteral("tpl-b");
    auto model = open(stored);
    // tpl-b belongs to the saved choice in d1. Moving to d2 drops it, so its arrival in the next
    // list must change nothing.
    model->onDomainChanged(m_humans[0]->domains[1]);
    m_templates->loaded({QStringLiteral("tpl-a"), QStringLiteral("tpl-b")});
    EXPECT_FALSE(model->form().chosenTemplate);
    EXPECT_FALSE(taskFromForm(model->form()).templateId);
}

TEST_F(TaskEditorModelTest, HandlersResetTheLevelsBelowTheirOwn)
{
    auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now));
    const auto& d1 = m_humans[0]->domains[0];
    const auto chosen = ScriptedTemplates::make(QStringLiteral("tpl-1"));
    // Goes from the top level down, because each handler clears the levels below it; another order
    // would wipe what was just filled in.
    const auto fill = [&] {
        model->onDomainChanged(d1);
        model->onSubDomainChanged(d1.subDomains[0]);
        model->onTrackChanged(d1.subDomains[0].tracks[1]);
        model->onTemplateChanged(chosen);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        bool domain, subDomain, track, tpl;
    };
    // The flags tell which levels remain set after the action. Choosing the same domain again
    // still clears everything below it, and the template is deselected by a new object with the
    // same id, so the comparison goes by id and not by pointer.
    const Case cases[] = {
        {"same domain again", [&] { model->onDomainChanged(d1); }, true, false, false, false},
        {"domain cleared", [&] { model->onDomainChanged(std::nullopt); }, false, false, false, false},
        {"sub-domain", [&] { model->onSubDomainChanged(d1.subDomains[1]); }, true, true, false, false},
        {"track cleared", [&] { model->onTrackChanged(std::nullopt); }, true, true, false, false},
        {"same template deselects", [&] { model->onTemplateChanged(ScriptedTemplates::make(QStringLiteral("tpl-1"))); }, true, true, true, false},
        {"another virtual human", [&] { model->onVirtualHumanSelected(m_humans[1]); }, false, false, false, false},
    };
    for (const Case& c : cases) {
        fill();
        c.act();
        const TaskForm& f = model->form();
        // Object and id are checked in pairs, because a level that keeps one without the other
        // would show one choice and save another.
        EXPECT_EQ(f.domain.has_value(), c.domain) << c.name;
        EXPECT_EQ(f.domainId.has_value(), c.domain) << c.name;
        EXPECT_EQ(f.subDomain.has_value(), c.subDomain) << c.name;
        EXPECT_EQ(f.subDomainId.has_value(), c.subDomain) << c.name;
        EXPECT_EQ(f.track.has_value(), c.track) << c.name;
        EXPECT_EQ(f.trackId.has_value(), c.track) << c.name;
        EXPECT_EQ(bool(f.chosenTemplate), c.tpl) << c.name;
        EXPECT_EQ(f.templateId.has_value(), c.tpl) << c.name;
        // Returns to vh-1, whose d1 fill() chooses, so a case that switches to another virtual
        // human can stand anywhere in the table.
        model->onVirtualHumanSelected(m_humans[0]);
    }
}

TEST_F(TaskEditorModelTest, APanelChangeReachesTheFormAsTheSixKeyMap)
{
    auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now));
    creation::ImageGenerationSettings settings;
    settings.enabled = true;
    settings.mode = creation::kCustomCountMode;
    settings.count = 3;
    settings.engine = ImageEngine::volcEngine;
    settings.preset = creation::findSizePreset(QStringLiteral("volc_1_1"));
    model->onImageGenerationSettingsUpdated(settings.enabled, settings.toSettingsMap());
    EXPECT_EQ(model->form().imageGenerationEnabled, true);
    ASSERT_TRUE(model->form().imageGenerationSettings);
    // Comparing the dumped text fixes the key order and the spelling of the values too: the engine
    // is written with its enum prefix and the preset as its id alone.
    EXPECT_EQ(model->form().imageGenerationSettings->dump(),
              R"({"image_generation_enabled":true,"image_generation_mode":"custom_count","image_generation_count":3,)"
              R"("image_generation_engine":"ImageEngine.volcEngine","image_generation_resolution":"volc_1_1","image_generation_use_sr":false})");
}

TEST_F(TaskEditorModelTest, TheSchemaLoadDropsUnknownOptionsKeepsCategoriesAndFillsDefaults)
{
    signInDemoUser();
    m_store.set(QString::fromLatin1(creation::kSelectedOptionsKey), QStringLiteral(R"({"model":"DeepSeek-R1","retired":1})"));
    m_store.set(QString::fromLatin1(creation::kSelectedCategoriesKey), QStringLiteral(R"({"retired":"旧分类"})"));
    auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now));
    // start() only begins the load; the flag is already set when open() returns and drops once the
    // event loop has delivered the answer.
    EXPECT_TRUE(model->state().isLoading);
    ASSERT_TRUE(spinUntil([&] { return !model->state().isLoading; }));
    const Json& options = model->form().creationConfigs;
    // The schema has no field "retired", so the saved option goes, while the category saved under
    // the same key stays. content_length was not saved and gets its default.
    EXPECT_FALSE(options.contains("retired"));
    EXPECT_EQ(options["model"], "DeepSeek-R1");
    EXPECT_EQ(options["content_length"], 1500.0);
    EXPECT_EQ(model->form().creationCategories["retired"], "旧分类");
    EXPECT_EQ(model->state().selectedOptions, options);
    EXPECT_FALSE(model->state().configFields.empty());
}

TEST_F(TaskEditorModelTest, ARefusedSchemaLoadShowsItsMessageAndEndsTheLoading)
{
    signInDemoUser();
    backend::CreationConfigRoutes::setConfig(m_backend, {{"config", "not a list"}});
    auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now));
    QSignalSpy errors(model.get(), &TaskEditorModel::errorShown);
    ASSERT_TRUE(spinUntil([&] { return !model->state().isLoading; }));
    ASSERT_EQ(errors.count(), 1);
    // Only the prefix is compared; the rest of the message comes from the error itself.
    EXPECT_TRUE(errors.first().first().toString().startsWith(QStringLiteral("获取配置失败: ")));
}

TEST_F(TaskEditorModelTest, ACorruptSavedChoiceStillLoadsTheSchemaWithItsDefaults)
{
    signInDemoUser();
    // One text is cut off in the middle and the other is an array instead of an object. Neither
    // may stop the load or show an error; the options then start from the defaults.
    m_store.set(QString::fromLatin1(creation::kSelectedOptionsKey), QStringLiteral("{\"model\":"));
    m_store.set(QString::fromLatin1(creation::kSelectedCategoriesKey), QStringLiteral("[]"));
    auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now));
    QSignalSpy errors(model.get(), &TaskEditorModel::errorShown);
    ASSERT_TRUE(spinUntil([&] { return !model->state().isLoading; }));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(model->state().configFields.empty());
    EXPECT_EQ(model->form().creationConfigs.value("content_length", Json()), 1500.0);
}

// Without the option list there is nothing to check the options against. The task must keep its
// own content_length of 3000 rather than lose it or get the default of 1500.
TEST_F(TaskEditorModelTest, AnAnswerWithoutTheOptionListKeepsTheTasksOwnOptions)
{
    signInDemoUser();
    backend::CreationConfigRoutes::setConfig(m_backend, {{"fee_rate_rules", Json::array()}});
    TaskForm stored = storedForm();
    stored.creationConfigs = {{"model", "DeepSeek-R1"}, {"content_length", 3000.0}};
    auto model = open(stored);
    QSignalSpy errors(model.get(), &TaskEditorModel::errorShown);
    ASSERT_TRUE(spinUntil([&] { return !model->state().isLoading; }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.first().first().toString().startsWith(QStringLiteral("获取配置失败: ")));
    EXPECT_EQ(taskFromForm(model->form()).creationConfigs, stored.creationConfigs);
}

TEST_F(TaskEditorModelTest, SaveSubmitsTheTypedTitleAndReportsAThrownError)
{
    int calls = 0;
    bool fail = false;
    // The callback holds calls and fail by reference; both are declared before the model and so
    // outlive it. It counts before it throws, so a failed attempt is included.
    auto model = open(newTaskForm(m_now.date(), std::nullopt, {}, m_now), [&](TaskForm form) -> QCoro::Task<bool> {
        ++calls;
        EXPECT_EQ(form.title, QStringLiteral("周报"));
        if (fail)
            throw std::runtime_error("网络断开");
        co_return true;
    });
    QSignalSpy errors(model.get(), &TaskEditorModel::errorShown);
    QSignalSpy closed(model.get(), &TaskEditorModel::closeWithResult);
    model->saveTask();
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(errors.count(), 1);
    // takeFirst() empties the spy, so the next check can again expect a count of one.
    EXPECT_EQ(errors.takeFirst().first().toString(), QStringLiteral("请输入任务标题"));

    model->onTitleChanged(QStringLiteral("周报"));
    fail = true;
    model->saveTask();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.takeFirst().first().toString(), QStringLiteral("保存失败: 网络断开"));
    // After a failure the editor stays open and isSaving is reset, which lets the user try again.
    EXPECT_FALSE(model->state().isSaving);
    EXPECT_EQ(closed.count(), 0);

    fail = false;
    model->saveTask();
    EXPECT_EQ(closed.count(), 1);
    // The failed attempt and the successful one; the save without a title never reached the
    // callback.
    EXPECT_EQ(calls, 2);
}

TEST_F(TaskEditorModelTest, AStoredTaskKeepsItsVirtualHumanWhenTheListFailedToLoadAndANewTaskNeedsOne)
{
    // An empty list stands for a failed load and must be in place before open() copies it.
    m_humans.clear();
    PlannedTask stored;
    stored.id = QStringLiteral("task-1");
    stored.title = QStringLiteral("已存任务");
    stored.scheduledTime = m_now.addSecs(3600);
    stored.virtualHumanId = QStringLiteral("vh-2");
    std::vector<PlannedTask> submitted;
    const TaskFormAction submit = [&](TaskForm form) -> QCoro::Task<bool> {
        submitted.push_back(taskFromForm(form));
        co_return true;
    };
    auto edited = open(taskFormFromTask(stored, m_humans, {}), submit);
    // The object cannot be found, but the form still carries the id vh-2, and that is enough to
    // save the task unchanged.
    EXPECT_FALSE(edited->form().virtualHuman);
    edited->saveTask();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted.front().virtualHumanId, QStringLiteral("vh-2"));

    auto fresh = open(newTaskForm(m_now.date(), QStringLiteral("新任务"), {}, m_now), submit);
    QSignalSpy errors(fresh.get(), &TaskEditorModel::errorShown);
    // A new task has neither object nor id, so it is refused and the number of submitted tasks
    // stays at one.
    fresh->saveTask();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("请选择虚拟人"));
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(TaskEditorModelTest, DeleteRunsOnlyAfterTheConfirmation)
{
    // Captured by reference and read at each confirmation, so the same model is first refused and
    // then allowed to delete.
    bool answer = false;
    int deletes = 0;
    auto model = open(
        storedForm(), {},
        [&](TaskForm) -> QCoro::Task<bool> {
            ++deletes;
            co_return true;
        },
        [&]() -> QCoro::Task<bool> { co_return answer; });
    QSignalSpy closed(model.get(), &TaskEditorModel::closeWithoutResult);
    model->deleteTask();
    EXPECT_EQ(deletes, 0);
    answer = true;
    model->deleteTask();
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
} // namespace ltt::tasks
