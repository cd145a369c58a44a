// The wizard driven as a user would: typing, "下一步", the studio step over the local back end's
// studios, "创建任务", and the two faults it guards against (a second create while the first is
// handed over, erased texts that the state kept).

#include "task_wizard_fixture.h"

#include "core/api_client.h"
#include "studio/capabilities/capability_type_icon.h"
#include "studio/studios/generation/studio_generation_form.h"
#include "support/scoped_zone.h"

#include <QTimer>

#include <atomic>
#include <thread>

#include "desktop/signal_waiter.h"

namespace ltt::studio::test {
namespace {

using ltt::test::spinFor;
using ltt::test::spinUntil;

// An error appears only after its field has been typed in or left, but the button follows the
// validity from the start. So an untouched form shows no message and still cannot go on.
TEST_F(TaskWizardTest, aFieldShowsItsErrorOnlyOnceTypedInOrLeftAndNextStaysGreyAndInert)
{
    open();
    EXPECT_EQ(m_view->infoStep()->titleErrorText(), QString());
    EXPECT_EQ(m_view->infoStep()->descriptionErrorText(), QString());
    m_window->activateWindow();
    // Focus events reach a field only in the active window; without this wait, leaving the title
    // would go unnoticed and its error would not show.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    title()->setFocus();
    // Moving on leaves the title, which may now complain. The description has only been entered,
    // so it stays silent.
    description()->setFocus();
    EXPECT_EQ(m_view->infoStep()->titleErrorText(), QStringLiteral("请输入任务标题"));
    EXPECT_EQ(m_view->infoStep()->descriptionErrorText(), QString());
    type(description(), QStringLiteral("太短"));
    EXPECT_EQ(m_view->infoStep()->descriptionErrorText(), QStringLiteral("任务描述至少需要10个字符"));
    eraseAll(description());
    EXPECT_EQ(m_view->infoStep()->descriptionErrorText(), QStringLiteral("请输入任务描述"));
    EXPECT_FALSE(header()->nextButton()->isEnabled());
    EXPECT_FALSE(header()->nextButton()->isHighlighted());
    click(header()->nextButton());
    // Gives a wrongly accepted click time to load studios or move the page before both are ruled
    // out.
    spinFor(50);
    EXPECT_EQ(m_view->state().currentStep, 0);
    EXPECT_EQ(studioListRequests(), 0u);
    typeValidTexts();
    EXPECT_TRUE(header()->nextButton()->isEnabled());
    EXPECT_TRUE(header()->nextButton()->isHighlighted());
}

TEST_F(TaskWizardTest, anInitialTitleOver255BlocksNextUntilShortened)
{
    // A title handed in is not cut to the typing limit and shows its error without being touched,
    // so the user can see why the button is grey.
    open({.initialTitle = QString(256, QLatin1Char('t')), .initialDescription = QStringLiteral("整理本周的数据并写成一份报告")});
    EXPECT_EQ(title()->text().size(), 256);
    EXPECT_EQ(m_view->infoStep()->titleErrorText(), QStringLiteral("任务标题不能超过255个字符"));
    EXPECT_FALSE(header()->nextButton()->isEnabled());
    title()->setFocus();
    // Puts the cursor at the end without selecting, so that the backspace removes one character
    // and leaves 255, the longest valid title.
    title()->end(false);
    QTest::keyClick(title(), Qt::Key_Backspace);
    EXPECT_TRUE(header()->nextButton()->isEnabled());
}

TEST_F(TaskWizardTest, typingStopsAt255CharactersTheUserSeesWhile255EmojiStillFailValidation)
{
    open();
    const QString emoji = QString::fromUtf8("😀");
    QString many;
    for (int i = 0; i < 256; ++i)
        many += emoji;
    title()->setFocus();
    // The field keeps 255 of the 256 emoji, counted as the user sees them. Those are 510 UTF-16
    // units, and validation counts units, so the counter reads 255/255 while the title is still
    // too long.
    title()->insert(many);
    EXPECT_EQ(characterCount(title()->text()), 255);
    EXPECT_EQ(m_view->infoStep()->titleCounterText(), QStringLiteral("255/255"));
    EXPECT_EQ(m_view->infoStep()->titleErrorText(), QStringLiteral("任务标题不能超过255个字符"));
    EXPECT_EQ(m_view->state().data.title, title()->text());
}

TEST_F(TaskWizardTest, nextWithoutStudiosLoadsTheFirstPageWithASpinnerThenMovesAndAgainMovesAtOnce)
{
    open();
    typeValidTexts();
    click(header()->nextButton());
    // The page waits for the studios: the step shows its spinner, but the current step stays 0
    // until the list is there.
    EXPECT_EQ(m_view->studioStep()->view(), TaskStudioStep::View::loading);
    EXPECT_EQ(m_view->state().currentStep, 0);
    ASSERT_TRUE(spinUntil([&] { return m_view->state().currentStep == 1 && !m_view->isPageMoving(); }));
    EXPECT_EQ(m_view->studioStep()->view(), TaskStudioStep::View::grid);
    EXPECT_EQ(m_view->studioStep()->cards().size(), 3u);
    // Nothing was chosen or handed in, so the first studio of the page is selected.
    EXPECT_EQ(m_view->state().data.selectedStudioId, QString::fromLatin1(backend::StudioRoutes::kDemoStudioId));
    EXPECT_EQ(m_view->studioStep()->footer()->doneText(), QStringLiteral("已加载全部工作室"));
    EXPECT_TRUE(header()->createButton()->isVisible());
    EXPECT_TRUE(header()->previousButton()->isVisible());
    EXPECT_FALSE(header()->nextButton()->isVisible());
    EXPECT_EQ(header()->indicator()->step(), 1);

    click(header()->previousButton());
    ASSERT_TRUE(spinUntil([&] { return m_view->state().currentStep == 0 && !m_view->isPageMoving(); }));
    click(header()->nextButton());
    // The second time the studios are already there, so the page moves within the click itself.
    // The request count below confirms that nothing was loaded again.
    EXPECT_TRUE(m_view->isPageMoving());
    ASSERT_TRUE(spinUntil([&] { return m_view->state().currentStep == 1 && !m_view->isPageMoving(); }));
    EXPECT_EQ(studioListRequests(), 1u);
}

TEST_F(TaskWizardTest, nextWhileTheSharedListReloadsWaitsForThatLoadInsteadOfReadingTheEmptiedList)
{
    // Takes the usual answer before the route is replaced, so that the slow route can return the
    // same three studios. The requests are cleared afterwards to keep this one out of the count.
    auto listing = ltt::test::awaitTask(tokenApiClient(demoToken()).get(QString::fromLatin1(kStudiosPath)));
    ASSERT_TRUE(listing.ok());
    auto released = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("GET", kStudiosPath, [released, data = listing->data](const backend::Call&) {
        // Holds the answer back until the test lets it go. The limit of 20 seconds keeps a test
        // that ended early from leaving the handler waiting for good.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*released && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return backend::Reply::ok(data);
    });
    m_backend.clearRequests();
    open();
    typeValidTexts();
    // What the board's sidebar does when it is built: a refresh of the shared list, still out.
    QCoro::Task<> sidebar = m_page->listCubit().refresh();
    ASSERT_TRUE(spinUntil([&] { return studioListRequests() == 1; }));

    click(header()->nextButton());
    EXPECT_TRUE(m_view->state().isLoadingStudios);
    EXPECT_EQ(m_view->studioStep()->view(), TaskStudioStep::View::loading);
    EXPECT_EQ(m_view->state().currentStep, 0);

    *released = true;
    ASSERT_TRUE(spinUntil([&] { return m_view->state().currentStep == 1 && !m_view->isPageMoving(); }));
    EXPECT_EQ(m_view->studioStep()->view(), TaskStudioStep::View::grid);
    EXPECT_EQ(m_view->studioStep()->cards().size(), 3u);
    // Still one request: the wizard waited for the refresh already under way and sent none of its
    // own.
    EXPECT_EQ(studioListRequests(), 1u);
    finish(std::move(sidebar));
}

TEST_F(TaskWizardTest, theSelectionAfterALoadIsTheInitialIdElseTheChosenElseTheFirst)
{
    struct Case {
        std::optional<QString> initial;
        std::optional<QString> chosenBefore;
        QString expected;
    };
    // The first case sets both ids, and the initial one wins over the later choice. The second
    // leaves only the choice, the third neither, which falls back to the first studio.
    const std::vector<Case> cases = {
        {QStringLiteral("studio-demo-3"), QStringLiteral("studio-demo-2"), QStringLiteral("studio-demo-3")},
        {std::nullopt, QStringLiteral("studio-demo-2"), QStringLiteral("studio-demo-2")},
        {std::nullopt, std::nullopt, QString::fromLatin1(backend::StudioRoutes::kDemoStudioId)},
    };
    for (const Case& c : cases) {
        // The view of the round before goes first, so that its selection cannot carry over into
        // the next case.
        delete m_view;
        open({.initialStudioId = c.initial});
        if (c.chosenBefore)
            m_view->applyState(m_view->updateForm({.selectedStudioId = c.chosenBefore}));
        finish(m_view->loadStudios());
        EXPECT_EQ(m_view->state().data.selectedStudioId, c.expected);
    }
}

TEST_F(TaskWizardTest, tappingAStudioCardSelectsItAndTheConfirmationNamesIt)
{
    open();
    typeValidTexts();
    goToStudioStep();
    StudioChoiceCard* third = m_view->studioStep()->cards()[2];
    EXPECT_EQ(third->badgeTooltips().size(), 1);
    EXPECT_TRUE(third->badgeTooltips().front().startsWith(QStringLiteral("已启用")));
    EXPECT_EQ(third->badgeIcons(), QStringList {capabilityTypeIcon(SystemCapabilityType::webSearch)});
    EXPECT_TRUE(m_view->studioStep()->cards()[0]->badgeIcons().isEmpty());
    EXPECT_TRUE(m_view->studioStep()->cards()[0]->showsMembers());
    click(third);
    EXPECT_EQ(m_view->state().data.selectedStudioId, QStringLiteral("studio-demo-3"));
    // Asks for the cards again instead of using the earlier pointer, since a new selection may
    // have rebuilt them.
    EXPECT_TRUE(m_view->studioStep()->cards()[2]->isSelected());
    EXPECT_EQ(m_view->studioStep()->confirmation()->studioRowText(), QStringLiteral("执行工作室:周末旅行工作室"));
    // Apart from the texts and the studio nothing was changed, so these chips are the form's
    // defaults.
    EXPECT_EQ(m_view->studioStep()->confirmation()->chipTexts(),
              QStringList({QStringLiteral("优先级：中"), QStringLiteral("复杂度：中等"), QStringLiteral("内容创作"),
                           QStringLiteral("标准模型")}));
}

TEST_F(TaskWizardTest, loadMoreWithoutMorePagesSendsNothing)
{
    open();
    typeValidTexts();
    goToStudioStep();
    ASSERT_FALSE(m_view->state().hasMoreStudios);
    finish(m_view->loadStudios(true));
    // The one request is that of going to the studio step. With no further page, loading more has
    // to return without asking.
    EXPECT_EQ(studioListRequests(), 1u);
}

TEST_F(TaskWizardTest, aFailedLoadIsReportedTakenOffTheHolderAndLoadedAgainOnTheNextNext)
{
    m_backend.route("GET", kStudiosPath, [](const backend::Call&) { return backend::Reply::fail(1, "服务繁忙"); });
    open();
    typeValidTexts();
    click(header()->nextButton());
    ASSERT_TRUE(spinUntil([&] { return !toastTexts().isEmpty(); }));
    EXPECT_TRUE(toastTexts().front().startsWith(QStringLiteral("加载工作室列表失败: "))) << toastTexts().front().toStdString();
    EXPECT_TRUE(toastTexts().front().contains(QStringLiteral("服务繁忙")));
    // The error is reported by the wizard and then taken off the shared holder, so that other
    // users of the same list do not report it again.
    EXPECT_FALSE(m_page->listCubit().state().errorMessage);
    EXPECT_FALSE(m_view->state().isLoadingStudios);
    EXPECT_TRUE(m_view->state().studios.empty());
    // A failed load does not hold the user back: the page still moves to the studio step, only
    // without studios.
    EXPECT_TRUE(spinUntil([&] { return m_view->state().currentStep == 1 && !m_view->isPageMoving(); }));

    // Puts the working routes back over the failing one. As the list is still empty, the next
    // "下一步" has to load again, which makes the second request.
    backend::StudioRoutes::install(m_backend);
    click(header()->previousButton());
    ASSERT_TRUE(spinUntil([&] { return m_view->state().currentStep == 0 && !m_view->isPageMoving(); }));
    goToStudioStep();
    ASSERT_TRUE(spinUntil([&] { return m_view->state().studios.size() == 3; }));
    EXPECT_EQ(studioListRequests(), 2u);
}

TEST_F(TaskWizardTest, withoutAnyStudioCreateSaysAStudioIsNeededAndAStudioMadeMeanwhileShowsAtOnce)
{
    backend::StudioRoutes::setStudios(m_backend, Json::array());
    open();
    typeValidTexts();
    goToStudioStep();
    ASSERT_TRUE(spinUntil([&] { return !m_view->state().isLoadingStudios; }));
    EXPECT_EQ(m_view->studioStep()->view(), TaskStudioStep::View::empty);
    // The button stays enabled without a studio, so that a click can say what is missing. That
    // click must neither hand over a request nor leave the view busy.
    EXPECT_TRUE(header()->createButton()->isEnabled());
    click(header()->createButton());
    EXPECT_EQ(toastTexts(), QStringList {QStringLiteral("暂无可用的工作室，请先创建一个工作室")});
    EXPECT_TRUE(m_requests.empty());
    EXPECT_FALSE(m_view->state().isLoading);

    // What the page's "创建工作室" does: the dialog creates, the page refreshes the shared list.
    auto created = std::make_shared<std::optional<Studio>>();
    // Page and result are parameters and not captures, because the lambda is a temporary and the
    // coroutine goes on after it has gone. The shared pointer carries the created studio out.
    finish([](AIStudioCubit* page, std::shared_ptr<std::optional<Studio>> out) -> QCoro::Task<> {
        QCoro::Task<std::optional<Studio>> making = page->managementCubit().createStudio(
            QStringLiteral("新开的工作室"), QStringLiteral("刚刚创建"), std::nullopt, CollaborationMode::intelligent, {});
        *out = co_await std::move(making);
        QCoro::Task<> listing = page->listCubit().refresh();
        co_await std::move(listing);
    }(m_page.get(), created));
    ASSERT_TRUE(created->has_value());
    // The wizard was not told to load; it has to follow the shared list. As nothing was selected
    // before, the new studio becomes the selection and the next create can use it.
    ASSERT_TRUE(spinUntil([&] { return m_view->studioStep()->view() == TaskStudioStep::View::grid; }));
    EXPECT_EQ(m_view->studioStep()->cards().size(), 1u);
    EXPECT_EQ(m_view->state().currentStep, 1);
    EXPECT_EQ(m_view->state().data.selectedStudioId, (*created)->id);
    click(header()->createButton());
    ASSERT_TRUE(spinUntil([&] { return m_requests.size() == 1; }));
    EXPECT_EQ(m_requests[0].assignedStudioId, (*created)->id);
}

TEST_F(TaskWizardTest, fixedStudioModeSendsTheGivenStudioAndIgnoresAnInvalidForm)
{
    Studio given;
    given.id = QStringLiteral("studio-demo-2");
    given.name = QStringLiteral("财经观察工作室");
    // With the studio given there is only the info step, so there is no indicator, no studio step
    // and no way back or on.
    open({.fixedStudioMode = true, .studio = given});
    EXPECT_FALSE(header()->indicator());
    EXPECT_FALSE(header()->previousButton()->isVisible());
    EXPECT_FALSE(header()->nextButton()->isVisible());
    EXPECT_TRUE(header()->createButton()->isVisible());
    EXPECT_EQ(m_view->studioStep(), nullptr);
    EXPECT_EQ(m_view->infoStep()->titleErrorText(), QString());
    // Unlike "下一步", create can be clicked here with an invalid form. The click hands nothing over
    // but brings out the errors of both fields, although neither was touched.
    click(header()->createButton());
    spinFor(50);
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(m_view->infoStep()->titleErrorText(), QStringLiteral("请输入任务标题"));
    EXPECT_EQ(m_view->infoStep()->descriptionErrorText(), QStringLiteral("请输入任务描述"));
    typeValidTexts();
    click(header()->createButton());
    ASSERT_TRUE(spinUntil([&] { return m_requests.size() == 1; }));
    EXPECT_EQ(m_requests[0].assignedStudioId, QStringLiteral("studio-demo-2"));
    // The given studio is used as it is; its list is not even asked for.
    EXPECT_EQ(studioListRequests(), 0u);
}

TEST_F(TaskWizardTest, aCreateAtTenLocalInShanghaiIsScheduledAt0205Utc)
{
    ltt::test::ScopedZone zone("Asia/Shanghai");
    Studio given;
    given.id = QStringLiteral("s1");
    open({.fixedStudioMode = true, .studio = given,
          .clock = [] { return QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0), Qt::LocalTime); }});
    typeValidTexts();
    click(header()->createButton());
    ASSERT_TRUE(spinUntil([&] { return m_requests.size() == 1; }));
    const std::string sent = m_requests[0].toJson()["scheduled_time"];
    EXPECT_EQ(sent, "2026-05-04T02:05:00.000Z");
}

// The opener's create is still under way (its reply not yet back) when the user clicks again.
TEST_F(TaskWizardTest, aDoubleClickOnCreateHandsOverOneTaskAndStaysBusyUntilTheOpenerIsDone)
{
    // Stands in for the opener's reply. It is not started until the busy state has been checked,
    // so the hand-over stays open for as long as the test needs.
    QTimer reply;
    reply.setSingleShot(true);
    reply.setInterval(0);
    int handed = 0;
    Studio given;
    given.id = QStringLiteral("s1");
    open({.onCreate = [&](CreateGlobalTaskRequest) -> QCoro::Task<> {
              ++handed;
              auto replied = waitForSignal(&reply, &QTimer::timeout);
              co_await std::move(replied);
          },
          .fixedStudioMode = true,
          .studio = given});
    typeValidTexts();
    WizardButton* create = header()->createButton();
    // A double click and a further click, all while the first create is under way. Only the first
    // press may get through, which leaves the count at 1.
    QTest::mouseDClick(create, Qt::LeftButton, {}, create->rect().center());
    click(create);
    spinFor(50);
    EXPECT_EQ(handed, 1);
    EXPECT_TRUE(m_view->state().isLoading);
    EXPECT_FALSE(create->isEnabled());
    EXPECT_TRUE(create->isBusy());
    // With an interval of 0 the timer fires on the next turn of the event loop. That ends the
    // opener's coroutine, and only then may the button become free.
    reply.start();
    ASSERT_TRUE(spinUntil([&] { return !m_view->state().isLoading; }));
    EXPECT_TRUE(create->isEnabled());
    EXPECT_FALSE(create->isBusy());
    EXPECT_EQ(handed, 1);
}

TEST_F(TaskWizardTest, aFailedHandOverShowsTheErrorAndFreesTheButton)
{
    Studio given;
    given.id = QStringLiteral("s1");
    open({.onCreate = [](CreateGlobalTaskRequest) -> QCoro::Task<> {
              throw std::runtime_error("opener gone");
              // Not reached, but it makes the lambda a coroutine. The exception is therefore
              // stored in the task and thrown where the wizard awaits it, not at the call.
              co_return;
          },
          .fixedStudioMode = true,
          .studio = given});
    typeValidTexts();
    click(header()->createButton());
    ASSERT_TRUE(spinUntil([&] { return !toastTexts().isEmpty() && !m_view->state().isLoading; }));
    EXPECT_TRUE(toastTexts().front().startsWith(QStringLiteral("创建任务失败: ")));
    // The typed texts survive the failure, so the user can try again with them.
    EXPECT_EQ(m_view->state().data.title, QStringLiteral("周报汇总"));
}

TEST_F(TaskWizardTest, erasedTextsStayErasedInTheStateAndTheRequest)
{
    open({.initialTitle = QStringLiteral("旧的标题"), .initialDescription = QStringLiteral("旧的描述内容足够长的文字")});
    // An erased field has to reach the state as an empty text. Were it taken for "not given", a
    // copy of the form would keep the old text and the request would send it.
    eraseAll(description());
    eraseAll(title());
    EXPECT_EQ(m_view->state().data.title, QString());
    EXPECT_EQ(m_view->state().data.description, QString());
    EXPECT_EQ(m_view->infoStep()->titleErrorText(), QStringLiteral("请输入任务标题"));
    // Typing in one field copies the form again; this must not bring back the title erased in the
    // other.
    type(description(), QStringLiteral("新的描述内容足够长的文字"));
    EXPECT_FALSE(header()->nextButton()->isEnabled());
    EXPECT_EQ(m_view->state().data.title, QString());
    type(title(), QStringLiteral("新标题"));
    goToStudioStep();
    EXPECT_EQ(m_view->studioStep()->confirmation()->titleText(), QStringLiteral("新标题"));
    click(header()->createButton());
    ASSERT_TRUE(spinUntil([&] { return m_requests.size() == 1; }));
    EXPECT_EQ(m_requests[0].title, QStringLiteral("新标题"));
    EXPECT_EQ(m_requests[0].description, QStringLiteral("新的描述内容足够长的文字"));
}

TEST_F(TaskWizardTest, theModelSwitchAndTypeChipChangeTheFormAndTheRequest)
{
    open();
    typeValidTexts();
    click(m_view->infoStep()->modelSwitch());
    click(m_view->infoStep()->typeChips()[3]);
    EXPECT_TRUE(m_view->state().data.isPrimaryModel);
    EXPECT_EQ(m_view->state().data.type, TaskType::research);
    // Each change copies the form, so the texts typed before must still be there after the switch
    // and the chip.
    EXPECT_EQ(m_view->state().data.title, QStringLiteral("周报汇总"));
    goToStudioStep();
    EXPECT_TRUE(m_view->studioStep()->confirmation()->chipTexts().contains(QStringLiteral("高级模型")));
    click(header()->createButton());
    ASSERT_TRUE(spinUntil([&] { return m_requests.size() == 1; }));
    EXPECT_TRUE(m_requests[0].isPrimaryModel);
    EXPECT_EQ(m_requests[0].type, TaskType::research);
}

TEST_F(TaskWizardTest, theConsoleTellsTheStartAndARefusedNext)
{
    // Started before the view is opened, because the first four expected lines are written while
    // it is being set up.
    testing::internal::CaptureStdout();
    open({.initialTitle = QStringLiteral("周报"), .initialDescription = QStringLiteral("太短")});
    click(header()->nextButton()); // disabled: no line
    // Calls the step directly, since the disabled button lets no click through. The title's 2
    // units are just enough, the description's 2 are short of 10, so only the description is
    // reported as invalid.
    finish(m_view->nextStep());
    const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split(QLatin1Char('\n'));
    const QStringList expected = {
        QStringLiteral("TaskCreationView: Initial state created - title: \"周报\", desc: \"太短\""),
        QStringLiteral("TaskCreationView: Initializing with initialTitle: 周报, initialDescription: 太短"),
        QStringLiteral("TaskCreationView: Controllers created - title: \"周报\", description: \"太短\""),
        QStringLiteral("TaskCreationView: After sync - title: \"周报\", description: \"太短\""),
        QStringLiteral("TaskCreationView: _nextStep called - CanGoNext: false, CurrentStep: 0"),
        QStringLiteral("TaskCreationView: Cannot proceed - validation failed"),
        QStringLiteral("TaskCreationView: Title: \"周报\", Description: \"太短\""),
        QStringLiteral("TaskCreationView: Title length: 2, Description length: 2"),
        QStringLiteral("TaskCreationView: Is title valid: true, Is description valid: false"),
    };
    // Only the presence of each line is checked; others may stand between them.
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
}

TEST(TaskWizardPanel, heightIs85PercentOfTheWindowWithin500And90PercentWhere500Wins)
{
    // 1000 gives 850. 85 percent of 560 is 476, which is raised to 500. For 540 the upper limit of
    // 90 percent is 486, yet 500 wins, even where the window is only 400 high.
    const std::vector<std::pair<int, int>> cases = {{1000, 850}, {560, 500}, {540, 500}, {400, 500}};
    for (const auto& [window, panel] : cases)
        EXPECT_EQ(taskCreationPanelHeight(window), panel) << window;
}

TEST_F(TaskWizardTest, theStudioGridFollowsTheWindowWidth)
{
    open();
    typeValidTexts();
    goToStudioStep();
    // Pairs of window width and columns, on both sides of two changes: 600 to 601 and 1360 to
    // 1361. The widest case shows that the count goes on growing past three.
    const std::vector<std::pair<int, int>> cases = {{600, 1}, {601, 2}, {1360, 2}, {1361, 3}, {2701, 7}};
    for (const auto& [width, columns] : cases) {
        m_window->resize(width, 820);
        // The binding is copied into a variable of the lambda, since capturing structured bindings
        // directly is not possible before C++20. The layout follows the resize with a delay, hence
        // the wait.
        ASSERT_TRUE(spinUntil([&, columns = columns] { return m_view->studioStep()->columns() == columns; }))
            << width << " window " << m_window->width() << " min " << m_window->minimumSizeHint().width() << " step "
            << m_view->studioStep()->width() << " columns " << m_view->studioStep()->columns();
    }
    m_window->resize(1000, 900);
    // 85 percent of 900 is 765, so the open panel follows the same height rule when its window is
    // resized.
    ASSERT_TRUE(spinUntil([&] { return m_view->panel()->height() == 765; }));
}

} // namespace
} // namespace ltt::studio::test
