/*
 * Drives the task editor dialog with real mouse and key events against a local backend and checks
 * what it shows, stores, sends and returns. The fixture signs in a demo user, and its open()
 * supplies the storage, a fixed clock and a closing callback that records the answer in m_closed
 * and m_result. Tests build their input with newTask() or storedTask(), open the dialog, act on
 * its header, sections and footer, and read the outcome from the model or the recorded requests.
 * One test leaves the dialog out and joins a model directly to the sections with a recording
 * template store. The gallery at the end reuses the fixture to save screenshots.
 */
#include "kit/toggle_switch.h"
#include "tasks/editor/task_editor_dialog.h"

#include "core/key_value_storage.h"
#include "core/user_bloc.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "creation/input/creation_panel_keys.h"
#include "creation/input/ui/creation_config_form.h"
#include "local-backend/creation_config_routes.h"
#include "creation/input/ui/image_generation_settings_dialog.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "support/backend_test.h"
#include "support/screenshots.h"
#include "support/slider_drag.h"
#include "support/spin.h"
#include "tasks/editor/task_editor_parts.h"
#include "tasks/editor/task_editor_sections.h"
#include "tasks/planned_creation_bloc.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

namespace ltt::tasks {
namespace {

using ltt::test::spinUntil;

// Sets the id, platform and user name; the other fields keep their defaults, so a test that
// depends on one has to set it.
platforms::PlatformEntity account(const QString& id, const QString& platform, const QString& name)
{
    platforms::PlatformEntity entity;
    entity.id = id;
    entity.platform = platform;
    entity.platformUsername = name;
    return entity;
}

// Makes a new object on each call, so two calls give humans equal in content but not in pointer.
// The id vh-1 is the one storedTask() refers to.
virtual_humans::VirtualHumanList oneHuman()
{
    auto human = std::make_shared<virtual_humans::VirtualHuman>();
    human->id = QStringLiteral("vh-1");
    human->name = QStringLiteral("林晓");
    human->title = QStringLiteral("科技博主");
    return {human};
}

// Tests open the dialog through open(), which fills in what they share; m_closed and m_result then
// hold how it ended.
class TaskEditorDialogTest : public ltt::test::BackendTest {
protected:
    // The window is shown before a dialog is opened on it, because isVisible() is true only if the
    // ancestors are shown too.
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window.resize(1200, 1000);
        m_window.show();
        m_storage = std::make_shared<KeyValueStorage>(m_dir.path() + QStringLiteral("/settings.ini"));
    }
    // Panels left open by a test go first, while the backend they may still talk to is running.
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        BackendTest::TearDown();
    }

    // Overwrites storage, clock and onClosed in the arguments, then waits until the loading view
    // is gone, so callers can use the sections at once. It leaves m_closed as it is: a test that
    // opens a second dialog has to reset it.
    TaskEditorDialog* open(TaskEditorArgs args)
    {
        args.storage = m_storage;
        // Reads the member at each call, so the dialog sees a time that stands still for the whole
        // test.
        args.clock = [this] { return m_now; };
        // The flag is separate from the form because closing without a form is a valid answer,
        // which m_result alone could not tell from a dialog still open.
        args.onClosed = [this](std::optional<TaskForm> form) {
            m_closed = true;
            m_result = std::move(form);
        };
        TaskEditorDialog* dialog = TaskEditorDialog::open(&m_window, std::move(args));
        // EXPECT rather than ASSERT, since ASSERT returns without a value and works only in void
        // functions.
        EXPECT_TRUE(spinUntil([&] { return !dialog->isLoadingShown(); }));
        return dialog;
    }
    // The order of the accounts matters: tests click tile 1 to pick the xiaohongshu one. Without
    // onSubmit the callback stays empty, which suits tests that do not submit.
    TaskEditorArgs newTask(TaskFormAction onSubmit = {})
    {
        TaskEditorArgs args;
        args.form = newTaskForm(m_now.date(), std::nullopt,
                                {account(QStringLiteral("a-tt"), QStringLiteral("toutiao"), QStringLiteral("头条号")),
                                 account(QStringLiteral("a-xhs"), QStringLiteral("xiaohongshu"), QStringLiteral("小红书号"))},
                                m_now);
        args.virtualHumans = oneHuman();
        args.onSubmit = std::move(onSubmit);
        return args;
    }
    // A task one hour ahead of the fixed time, bound to the human vh-1. Its submit callback
    // reports success at once, so only the delete callback is left to the test.
    TaskEditorArgs storedTask(TaskFormAction onDelete)
    {
        PlannedTask task;
        task.id = QStringLiteral("task-7");
        task.title = QStringLiteral("每周行业观察");
        task.scheduledTime = m_now.addSecs(3600);
        task.virtualHumanId = QStringLiteral("vh-1");
        TaskEditorArgs args = TaskEditorArgs::forTask(task, {}, oneHuman(),
                                                      [](TaskForm) -> QCoro::Task<bool> { co_return true; }, std::move(onDelete));
        return args;
    }

    QDateTime m_now = QDateTime::currentDateTime();
    QWidget m_window;
    // Declared before m_storage and so destroyed after it: the fixture lets go of the store before
    // the folder holding settings.ini is removed.
    QTemporaryDir m_dir;
    std::shared_ptr<KeyValueStorage> m_storage;
    bool m_closed = false;
    // Empty both before the dialog closes and after it closes without a form, so read it together
    // with m_closed.
    std::optional<TaskForm> m_result;
};

// Follows a new task from the opening state to the request. The web search setting has to be
// stored before open(), as the switch is expected to start from it.
TEST_F(TaskEditorDialogTest, ANewTaskOpensWithTheNoticeAndWebSearchAndCreateSendsOneRequest)
{
    (void)m_storage->set(QString::fromLatin1(creation::kWebSearchEnabledKey), QStringLiteral("true"));
    PlannedCreationBloc store;
    // The callback refers to the local store, which therefore has to live until the submission has
    // finished.
    TaskEditorDialog* dialog = open(newTask([&store](TaskForm form) -> QCoro::Task<bool> {
        store.add(planned_creation_event::CreateTask {taskFromForm(form)});
        QPointer<PlannedCreationBloc> guard(&store);
        // Waits for the signal only while work is pending; with the store already settled, the
        // signal could have passed and the wait would not end.
        if (!store.isSettled())
            co_await qCoro(&store, &PlannedCreationBloc::settled);
        // The submission counts as successful when the store holds no error, and the dialog is
        // then expected to close with its form.
        co_return !store.state().hasError;
    }));
    TaskEditorSections* sections = dialog->sections();
    EXPECT_EQ(dialog->header()->title()->text(), QStringLiteral("创建任务"));
    EXPECT_EQ(dialog->header()->deleteButton(), nullptr);
    EXPECT_EQ(dialog->footer()->submitButton()->text(), QStringLiteral("创建"));
    EXPECT_TRUE(sections->notice()->isVisible());
    EXPECT_TRUE(sections->webSearchSwitch()->value());
    // An empty title is what blocks the submission here: the warning shows and the button is off
    // until text is typed.
    EXPECT_TRUE(sections->titleWarning()->isVisible());
    EXPECT_FALSE(dialog->footer()->submitButton()->isEnabled());

    // The title alone enables the button, so the other values from newTask() are enough for a
    // valid task.
    QTest::keyClicks(sections->titleField(), "AI weekly");
    EXPECT_FALSE(sections->titleWarning()->isVisible());
    ASSERT_TRUE(dialog->footer()->submitButton()->isEnabled());
    QTest::mouseClick(sections->notice(), Qt::LeftButton);
    EXPECT_FALSE(sections->notice()->isVisible());

    QTest::mouseClick(dialog->footer()->submitButton(), Qt::LeftButton);
    // Submitting goes through the backend and back, so the close comes some event loop turns after
    // the click.
    ASSERT_TRUE(spinUntil([&] { return m_closed; }));
    ASSERT_TRUE(m_result.has_value());
    const auto creates = m_backend.requests("/api/v1/ai/tasks/create");
    ASSERT_EQ(creates.size(), 1u);
    // Compares parsed JSON, so key order and spacing do not count. The expected body is built from
    // the returned form, which ties together what was sent and what the caller receives.
    EXPECT_EQ(backend::Json::parse(creates.front().body), PlannedCreationBloc::createBody(taskFromForm(*m_result)));
    EXPECT_EQ(m_result->title, QStringLiteral("AI weekly"));
    EXPECT_EQ(m_result->webSearchEnabled, true);
}

// Awaits the dialog and notes its answer; the state lives in the test, the coroutine has only
// the pointers.
QCoro::Task<void> awaitDialog(QWidget* parent, TaskEditorArgs args, bool* ended, std::optional<TaskForm>* answer)
{
    *answer = co_await TaskEditorDialog::show(parent, std::move(args));
    *ended = true;
}

// Covers the awaiting entry point: closing the panel from outside has to resume the waiting
// coroutine with an empty answer instead of leaving it suspended.
TEST_F(TaskEditorDialogTest, AwaitingTheDialogEndsWithNoFormWhenItIsClosed)
{
    TaskEditorArgs args = newTask();
    args.storage = m_storage;
    args.clock = [this] { return m_now; };
    bool ended = false;
    // Starts out filled, so the empty value at the end proves that the coroutine wrote its answer.
    std::optional<TaskForm> answer = args.form;
    // The coroutine writes through pointers to these locals, so it has to end before the test
    // returns.
    QCoro::Task<void> waiting = awaitDialog(&m_window, std::move(args), &ended, &answer);
    ASSERT_TRUE(spinUntil([] { return !ModalPanel::openPanels().empty(); }));
    // A QPointer turns null when its object is destroyed, which lets the test check the deletion
    // without touching a dead dialog.
    QPointer<TaskEditorDialog> dialog = ModalPanel::openPanels().front()->findChild<TaskEditorDialog*>();
    ASSERT_NE(dialog, nullptr);
    for (ModalPanel* panel : ModalPanel::openPanels())
        panel->close();
    // The deletions the application's event loop would carry out (a test spins outside one).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The order is the point: the dialog is already gone when the test waits for the coroutine to
    // end.
    ASSERT_TRUE(dialog.isNull());
    EXPECT_TRUE(spinUntil([&] { return ended; }));
    EXPECT_FALSE(answer.has_value());
}

// Changes the minutes once by typing and once by an arrow key, confirming each time, and reads the
// result from the model.
TEST_F(TaskEditorDialogTest, TheTimePickerTakesTypedMinutesAsWellAsArrowSteps)
{
    // Key focus and text selection depend on the window being active, so the test stops here if it
    // cannot become so.
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    TaskEditorDialog* dialog = open(newTask());
    TaskEditorSections* sections = dialog->sections();
    // Searches the open panels afresh on each call, because the picker goes away after confirming
    // and the next opening brings another spin box. A null result doubles as the sign that the
    // picker is closed.
    const auto minutes = [] () -> QSpinBox* {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (auto* box = panel->findChild<QSpinBox*>(QStringLiteral("scheduleMinutes")))
                return box;
        return nullptr;
    };
    // Finds the buttons next to the spin box under the same parent. Call it only while the picker
    // is open, as minutes() is dereferenced unchecked.
    const auto confirm = [&minutes] {
        QTest::mouseClick(minutes()->parentWidget()->findChild<ConfirmActions*>()->okButton(), Qt::LeftButton);
    };
    // Kept to show that changing the minutes leaves the hour alone.
    const int hour = dialog->model()->form().scheduledTime.time().hour();

    // Click into the minutes, clear them and type new ones, as a user does.
    QTest::mouseClick(sections->timeField(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return minutes() != nullptr && minutes()->isVisible(); }));
    QLineEdit* line = minutes()->findChild<QLineEdit*>();
    // Clicks inside the text part, at a third of the width and half the height: in a field of 60
    // by 20 that is the point (20, 10).
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 3, line->height() / 2));
    // The click is expected to select text, possibly a little later; typing before that would add
    // to the old digits instead of replacing them.
    ASSERT_TRUE(spinUntil([&] { return !line->selectedText().isEmpty(); }));
    // The first Backspace removes the selection, the second a digit that may be left over; on an
    // empty field it does nothing.
    QTest::keyClick(minutes(), Qt::Key_Backspace);
    QTest::keyClick(minutes(), Qt::Key_Backspace);
    QTest::keyClicks(minutes(), "03");
    confirm();
    ASSERT_TRUE(spinUntil([&] { return minutes() == nullptr; }));
    EXPECT_EQ(dialog->model()->form().scheduledTime.time().minute(), 3);
    EXPECT_EQ(dialog->model()->form().scheduledTime.time().hour(), hour);
    // The label pads to two digits, so minute 3 reads :03.
    EXPECT_TRUE(sections->timeLabel()->text().endsWith(QStringLiteral(":03")));

    QTest::mouseClick(sections->timeField(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return minutes() != nullptr && minutes()->isVisible(); }));
    // One step up from the 3 confirmed before gives 4, which also shows that the picker reopens
    // with the stored minute.
    QTest::keyClick(minutes(), Qt::Key_Up);
    confirm();
    ASSERT_TRUE(spinUntil([&] { return minutes() == nullptr; }));
    EXPECT_EQ(dialog->model()->form().scheduledTime.time().minute(), 4);
}

// Presses delete twice, first cancelling the prompt and then confirming it, and counts how often
// the callback ran.
TEST_F(TaskEditorDialogTest, EditingShowsUpdateAndDeletesOnlyAfterTheConfirmation)
{
    int deletes = 0;
    TaskEditorDialog* dialog = open(storedTask([&deletes](TaskForm) -> QCoro::Task<bool> {
        ++deletes;
        co_return true;
    }));
    EXPECT_EQ(dialog->header()->title()->text(), QStringLiteral("编辑任务"));
    EXPECT_EQ(dialog->footer()->submitButton()->text(), QStringLiteral("更新"));
    EXPECT_FALSE(dialog->sections()->notice()->isVisible());
    ASSERT_NE(dialog->header()->deleteButton(), nullptr);
    ASSERT_TRUE(dialog->header()->deleteButton()->isVisible());

    // Returns the confirmation prompt among the open panels, or null. The cast fails for panels
    // with other content, such as the editor's own.
    const auto prompt = [] () -> DangerConfirmPrompt* {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (auto* found = qobject_cast<DangerConfirmPrompt*>(panel->content()))
                return found;
        return nullptr;
    };
    QTest::mouseClick(dialog->header()->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return prompt() != nullptr; }));
    QTest::mouseClick(prompt()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return prompt() == nullptr; }));
    // Cancelling takes away the prompt alone: nothing was deleted and the editor is still open.
    EXPECT_EQ(deletes, 0);
    EXPECT_FALSE(m_closed);

    QTest::mouseClick(dialog->header()->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return prompt() != nullptr; }));
    QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return m_closed; }));
    EXPECT_EQ(deletes, 1);
    // A deletion ends the dialog without a form, just as closing it does, so the caller has
    // nothing to save.
    EXPECT_FALSE(m_result.has_value());
}

// Walks through the publish hints in order: no account chosen, then an account that needs
// pictures, then no hint once pictures are on.
TEST_F(TaskEditorDialogTest, AXiaohongshuAccountWarnsUntilThePicturePanelTurnsPicturesOn)
{
    TaskEditorDialog* dialog = open(newTask());
    TaskEditorSections* sections = dialog->sections();
    QTest::mouseClick(sections->publishRow(), Qt::LeftButton);
    ASSERT_TRUE(dialog->model()->form().shouldPublish);
    EXPECT_TRUE(sections->publishTexts().contains(QStringLiteral("请选择至少一个发布账号")));
    ASSERT_EQ(sections->accountTiles().size(), 2u);
    // Tile 1 is the xiaohongshu account, second in the list from newTask().
    QTest::mouseClick(sections->accountTiles()[1], Qt::LeftButton);
    EXPECT_TRUE(sections->publishTexts().contains(QStringLiteral("发布到小红书必须要求进行图片生成")));

    QTest::mouseClick(sections->imageTile(), Qt::LeftButton);
    ASSERT_NE(sections->imagePanel(), nullptr);
    EXPECT_FALSE(sections->imageSwitch()->value()) << "opening the panel changes nothing";
    QTest::mouseClick(sections->imagePanel()->headerSwitch(), Qt::LeftButton);
    // Waits on the model rather than the switch, since the change does not have to be stored
    // within the click.
    ASSERT_TRUE(spinUntil([&] { return dialog->model()->form().imageGenerationEnabled == true; }));
    EXPECT_TRUE(sections->imageSwitch()->value());
    EXPECT_FALSE(sections->publishTexts().contains(QStringLiteral("发布到小红书必须要求进行图片生成")));
    // Turning pictures on also fills in the settings, six entries in all, so the form does not go
    // out with the option on and nothing chosen.
    EXPECT_EQ(dialog->model()->form().imageGenerationSettings->size(), 6u);
}

// The summary card and the open list exclude each other: the card is null while the list is
// expanded and is back after a choice.
TEST_F(TaskEditorDialogTest, ChoosingAVirtualHumanInTheOpenListClosesItAndShowsTheChoice)
{
    TaskEditorArgs args = newTask();
    // The pointer is kept because the model is later compared with this very object, not with an
    // equal copy.
    auto second = std::make_shared<virtual_humans::VirtualHuman>();
    second->id = QStringLiteral("vh-2");
    second->name = QStringLiteral("周舟");
    args.virtualHumans.push_back(second);
    TaskEditorDialog* dialog = open(std::move(args));
    TaskEditorSections* sections = dialog->sections();
    ASSERT_NE(sections->summaryCard(), nullptr);
    QTest::mouseClick(sections->summaryCard(), Qt::LeftButton);
    EXPECT_TRUE(sections->isVirtualHumanListExpanded());
    EXPECT_EQ(sections->summaryCard(), nullptr);
    ASSERT_EQ(sections->humanTiles().size(), 2u);
    QTest::mouseClick(sections->humanTiles()[1], Qt::LeftButton);
    EXPECT_EQ(dialog->model()->form().virtualHuman, second);
    EXPECT_FALSE(sections->isVirtualHumanListExpanded());
    ASSERT_NE(sections->summaryCard(), nullptr);
    // isVisibleTo() asks whether the row would show if the dialog did, so scrolling or window
    // state does not matter.
    EXPECT_TRUE(sections->switchesRow()->isVisibleTo(dialog));
}

// Each stored option change built the editor's option form anew and replaced the slider under
// the pointer at its first step.
TEST_F(TaskEditorDialogTest, TheLengthSliderStaysUnderThePointerWhileDragged)
{
    TaskEditorDialog* dialog = open(newTask());
    TaskEditorSections* sections = dialog->sections();
    // Chooses a human only if none is selected yet, so the test does not depend on a preselection.
    if (!dialog->model()->form().virtualHuman)
        dialog->model()->onVirtualHumanSelected(oneHuman().front());
    // The form is null until its configuration has arrived, hence the check before asking it for
    // the slider.
    ASSERT_TRUE(spinUntil([&] { return sections->configForm() && sections->configForm()->slider(QStringLiteral("content_length")); }));
    // Becomes null if a rebuild destroys the slider, so the checks below can report that instead
    // of using a dead pointer.
    QPointer<QSlider> slider = sections->configForm()->slider(QStringLiteral("content_length"));
    sections->ensureWidgetVisible(slider);
    // The drag works in pixels, so the slider needs its real width before it starts.
    ASSERT_TRUE(spinUntil([&] { return slider && slider->isVisible() && slider->width() > 100; }));
    // Taken after the form has loaded, so the comparison at the end counts only requests caused by
    // the drag.
    const auto requestsBefore = m_backend.requests(backend::CreationConfigRoutes::kPath).size();
    {
        ltt::test::SliderDrag drag(slider);
        drag.moveTo(6);
        // Runs the queued work in the middle of the drag, the moment at which a rebuild would
        // replace the slider.
        QCoreApplication::processEvents();
        ASSERT_TRUE(slider) << "the stored change replaced the slider being dragged";
        EXPECT_EQ(sections->configForm()->slider(QStringLiteral("content_length")), slider.data());
        EXPECT_TRUE(slider->isSliderDown());
        // Position 6 stands for 3500 and position 7 for 4000, so one step is worth 500.
        EXPECT_EQ(dialog->model()->state().selectedOptions["content_length"], 3500);
        drag.moveTo(7);
        QCoreApplication::processEvents();
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->value(), 7);
    }
    EXPECT_EQ(dialog->model()->state().selectedOptions["content_length"], 4000);
    EXPECT_EQ(m_backend.requests(backend::CreationConfigRoutes::kPath).size(), requestsBefore);
}

// A template store that records what it is asked and answers with the lists the test sets.
class RecordingTemplates : public templates::AIArticleTemplateBloc {
public:
    using AIArticleTemplateBloc::emitState;
    // Grows in the order of arrival; a test clears it to count from a known point.
    std::vector<templates::AIArticleTemplateEvent> events;
    // Puts one template in both lists, keeping the rest of the current state, and emits the result
    // as a finished load would.
    void filled()
    {
        templates::AIArticleTemplateState next = state();
        auto tpl = std::make_shared<templates::ArticleTemplate>();
        tpl->id = QStringLiteral("tpl-1");
        next.systemTemplates = {tpl};
        next.userTemplates = {tpl};
        emitState(next);
    }
    // Counts the user template loads with the given refresh flag; other events fail the get_if and
    // are skipped.
    int userLoads(bool refresh) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const auto& event) {
            const auto* load = std::get_if<templates::template_event::LoadUserTemplates>(&event);
            return load && load->refresh == refresh;
        }));
    }

protected:
    // Records and does not pass the event on, so no request is made and the lists change only
    // through filled().
    void onEvent(const templates::AIArticleTemplateEvent& event) override { events.push_back(event); }
};

// Checks both sides of the rule: a title change sends no template event, while a change from track
// t1 to t2 asks again for the user and the system templates.
TEST_F(TaskEditorDialogTest, ANewTrackResendsBothTemplateLoadsAndAnUnchangedRebuildSendsNone)
{
    auto human = std::make_shared<virtual_humans::VirtualHuman>();
    human->id = QStringLiteral("vh-1");
    human->name = QStringLiteral("林晓");
    virtual_humans::CreationDomain domain;
    domain.id = QStringLiteral("d1");
    virtual_humans::CreationSubDomain sub;
    sub.id = QStringLiteral("s1");
    virtual_humans::CreationTrack first;
    first.id = QStringLiteral("t1");
    virtual_humans::CreationTrack second;
    second.id = QStringLiteral("t2");
    // The lists hold copies, so the tree is filled from the inside out: tracks into the
    // sub-domain, that into the domain, that into the human. A track added to sub later would be
    // missing from the human.
    sub.tracks = {first, second};
    domain.subDomains = {sub};
    human->domains = {domain};

    TaskEditorArgs args = newTask();
    args.virtualHumans = {human};
    // Declared before the sections, which keep its address, so it is destroyed after them.
    TaskEditorModel model({args.form, args.virtualHumans, {}, {}}, {m_storage, nullptr, [this] { return m_now; }, {}});
    auto store = std::make_shared<RecordingTemplates>();
    TaskEditorSections sections(&model, store, std::make_shared<UserBloc>(), m_storage);
    sections.resize(900, 800);
    sections.show();
    model.start();
    // Chosen from the outside in, as a user narrows down to a track.
    model.onDomainChanged(domain);
    model.onSubDomainChanged(sub);
    model.onTrackChanged(first);
    ASSERT_TRUE(spinUntil([&] { return store->userLoads(true) >= 1; }));
    store->filled();
    // Lets the rebuild that follows the filled lists finish, so its events are cleared with the
    // others below.
    ltt::test::spinFor(50);
    store->events.clear();

    model.onTitleChanged(QStringLiteral("unchanged path"));
    ltt::test::spinFor(50);
    // An absence can only be seen by giving the rebuild time to happen, hence the short spin
    // before it.
    EXPECT_TRUE(store->events.empty());

    model.onTrackChanged(second);
    ASSERT_TRUE(spinUntil([&] { return store->userLoads(true) == 1; }));
    const bool systemAgain = std::any_of(store->events.begin(), store->events.end(), [&](const auto& event) {
        const auto* load = std::get_if<templates::template_event::LoadSystemTemplates>(&event);
        // The track id tells a load for the new choice from a repeat for t1.
        return load && load->trackID == QStringLiteral("t2");
    });
    EXPECT_TRUE(systemAgain);
    model.close();
}

// Screenshots in the build's gallery/task-editor in both themes.
class TaskEditorGallery : public TaskEditorDialogTest {
protected:
    // Waits half a second so that movement has ended, then names the image after the theme: new in
    // the dark theme becomes new-dark.png.
    void shoot(const QString& name)
    {
        ltt::test::spinFor(500);
        const QString theme = isDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(m_window.grab().save(ltt::test::galleryFile(QStringLiteral("task-editor/%1-%2.png").arg(name, theme))));
    }
};

TEST_F(TaskEditorGallery, theEditorInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // Set before the dialog is opened, so it is built in the theme being photographed.
        ThemeController::instance().setBrightness(brightness, false);
        // open() does not reset the flag; left true from the previous round, it would end the wait
        // after finish() at once.
        m_closed = false;
        TaskEditorDialog* fresh = open(newTask());
        fresh->sections()->titleField()->insert(QStringLiteral("新能源汽车周报"));
        shoot(QStringLiteral("new"));
        QTest::mouseClick(fresh->sections()->publishRow(), Qt::LeftButton);
        QTest::mouseClick(fresh->sections()->accountTiles()[1], Qt::LeftButton);
        fresh->sections()->ensureWidgetVisible(fresh->sections()->publishArea());
        shoot(QStringLiteral("xiaohongshu"));
        QTest::mouseClick(fresh->sections()->imageTile(), Qt::LeftButton);
        shoot(QStringLiteral("pictures"));
        // Ends through the same callback as a user's close, so m_closed tells when the next dialog
        // may open.
        fresh->finish(std::nullopt);
        spinUntil([&] { return m_closed; });
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        m_closed = false;
        TaskEditorDialog* editing = open(storedTask([](TaskForm) -> QCoro::Task<bool> { co_return true; }));
        shoot(QStringLiteral("editing"));
        editing->finish(std::nullopt);
        spinUntil([&] { return m_closed; });
    }
    // The theme controller is shared by the whole process, so later tests need the light theme
    // back.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::tasks
