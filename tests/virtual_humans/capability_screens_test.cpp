/*
 * Checks the full-page ability manager together with its dialogs, cards, grid and filter rules.
 * The rule tests call plain functions, the dialog tests work on a holder loaded without a page,
 * and the page tests click through a shown page; the outcome is read from toasts, from the
 * requests the local back end recorded and from what it stored. Tests that need a prompt answered
 * start the page's task first, answer, and only then await the task.
 */
#include "capability_fixture.h"

#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "kit/text_fields.h"
#include "virtual_humans/ui/capability_card.h"
#include "virtual_humans/ui/capability_dialogs.h"
#include "virtual_humans/ui/capability_grid.h"
#include "virtual_humans/ui/capability_management_page.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Reply;
using test::clickShown;
using test::topContent;
using test::topPanel;

class CapabilityScreensTest : public test::CapabilityTest {
protected:
    void SetUp() override
    {
        test::CapabilityTest::SetUp();
        // A width of 1280 lies between the steps at 1200 and 1440, which gives the four columns
        // the grid test expects.
        m_window->resize(1280, 900);
    }

    // Returns a page whose first load is over. It uses an expectation, not an assertion, because
    // an assertion that returns early needs a function without a return value.
    CapabilityManagementPage* showPage()
    {
        auto* page = host(new CapabilityManagementPage({QString::fromLatin1(kPersona), QStringLiteral("林晓"),
                                                        [this] { ++m_membersChanged; }, [this] { ++m_abilitiesChanged; }}));
        // Before the first request goes out the holder may also look idle, so the request count is
        // part of the condition.
        EXPECT_TRUE(test::spinUntil([&] { return requestCount(kListPath) > 0 && !page->holder()->state().isLoading; }));
        QCoreApplication::processEvents();
        return page;
    }

    // Gives a dialog test its holder without a page. Loading sends one request to the list path,
    // which is the 1 that the request counts below start from.
    std::shared_ptr<SoftCapabilityCubit> loadedHolder()
    {
        auto holder = std::make_shared<SoftCapabilityCubit>();
        test::awaitDone(holder->selectVirtualHuman(QString::fromLatin1(kPersona), QStringLiteral("林晓")));
        return holder;
    }

    // Call this between starting a deletion and awaiting it. The deletion waits for the prompt's
    // answer, so awaiting it first would leave nobody to give one.
    void answerConfirm(bool yes)
    {
        ASSERT_TRUE(test::spinUntil([] { return topContent<DangerConfirmPrompt>() != nullptr; }));
        auto* prompt = topContent<DangerConfirmPrompt>();
        clickShown(yes ? prompt->confirmButton() : prompt->cancelButton());
    }

    // Counters for the two callbacks handed to the page, kept apart because a test checks that
    // both are called.
    int m_membersChanged = 0;
    int m_abilitiesChanged = 0;
};

TEST(CapabilityGridRules, columnsFollowTheWindowWidth)
{
    // Each step is tested from its lower bound, as in 1600 giving 6 columns and 1599 giving 5. A
    // width of 0 still gives one column.
    const std::pair<int, int> cases[] = {{2560, 7}, {2559, 6}, {1600, 6}, {1599, 5}, {1440, 5}, {1200, 4},
                                         {900, 3},  {600, 2},  {599, 1},  {0, 1}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(capabilityGridColumns(width), columns) << width;
}

TEST(CapabilityGridRules, searchLooksIntoEveryTextThenStatusThenExactCategory)
{
    // Each ability carries its text in a different field, so a hit shows which field was searched.
    // The statuses of the first and third are left at their default, which the active filter below
    // accepts.
    SoftCapability tagged;
    tagged.id = QStringLiteral("t");
    tagged.tags = {QStringLiteral("SEO优化")};
    SoftCapability prompted;
    prompted.id = QStringLiteral("p");
    prompted.prompt = QStringLiteral("write in english");
    prompted.category = QStringLiteral("写作");
    prompted.status = CapabilityStatus::inactive;
    SoftCapability variable;
    variable.id = QStringLiteral("v");
    variable.variables = {QStringLiteral("topic")};
    const std::vector<SoftCapability> all {tagged, prompted, variable};
    // The filters are given in the order query, status, category. The ids are joined in result
    // order, so the comparisons also fix that order.
    const auto shownIds = [&](CapabilityFilters filters) {
        QStringList out;
        for (const SoftCapability& c : shownCapabilities(all, filters))
            out << c.id;
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(shownIds({QStringLiteral("seo")}), QStringLiteral("t"));
    EXPECT_EQ(shownIds({QStringLiteral("ENGLISH")}), QStringLiteral("p"));
    // The query is not trimmed: the prompt "write in english" has a space before "english" but
    // none before "write", so this one matches and the next does not.
    EXPECT_EQ(shownIds({QStringLiteral(" english")}), QStringLiteral("p"));
    EXPECT_EQ(shownIds({QStringLiteral(" write")}), QString());
    EXPECT_EQ(shownIds({QStringLiteral("TOP")}), QStringLiteral("v"));
    EXPECT_EQ(shownIds({{}, CapabilityStatus::active}), QStringLiteral("t,v"));
    EXPECT_EQ(shownIds({{}, std::nullopt, QStringLiteral("写作")}), QStringLiteral("p"));
    // The category must match exactly, and abilities that were given no category are not found
    // under this spelling either.
    EXPECT_EQ(shownIds({{}, std::nullopt, QStringLiteral("General")}), QString());
}

TEST_F(CapabilityScreensTest, aNameOfTwoSpacesAndALetterFailsTheFormCheckInCreateButTheRequestCheckInCopy)
{
    seedAbilities(1);
    auto holder = loadedHolder();
    auto* create = new CreateCapabilityDialog(holder, {});
    openModalPanel(create, m_window.get());
    // Three characters as typed, but one once the spaces are trimmed, which is below the minimum
    // of two. The same text is used in both dialogs to show which check catches it.
    create->form()->nameField()->setText(QStringLiteral("  a"));
    create->form()->promptField()->setPlainText(QStringLiteral("一段足够长的提示词内容"));
    clickShown(create->confirmButton());
    EXPECT_TRUE(toastShown(QStringLiteral("能力名称至少需要2个字符")));
    EXPECT_EQ(m_backend.requests(kListPath).size(), 1u); // the first page only
    topPanel()->close();

    // The copy starts with a name made from the original's plus a suffix. Here the short name
    // passes the form and is turned down by the check on the request, hence the different message.
    auto* copy = new CopyCapabilityDialog(holder, holder->state().capabilities.front(), {});
    openModalPanel(copy, m_window.get());
    EXPECT_EQ(copy->form()->nameField()->text(), QStringLiteral("能力 1_copy"));
    copy->form()->nameField()->setText(QStringLiteral("  a"));
    // Awaiting the submission directly means its toast has been shown when the next line looks for
    // it.
    test::awaitDone(copy->submit());
    EXPECT_TRUE(toastShown(QStringLiteral("Exception: Invalid argument(s): 名称(name)长度需在2-100字符")));
    // After the refusal the same dialog is still open with its button enabled, so the user can
    // correct the name and try again.
    EXPECT_EQ(topContent<CopyCapabilityDialog>(), copy);
    EXPECT_TRUE(copy->confirmButton()->isEnabled());
}

TEST_F(CapabilityScreensTest, fieldChecksStopASubmissionWithTheirMessagesUnderTheFields)
{
    auto holder = loadedHolder();
    auto* create = new CreateCapabilityDialog(holder, {});
    openModalPanel(create, m_window.get());
    EXPECT_EQ(create->size(), QSize(640, 760));
    clickShown(create->confirmButton());
    // The errors are looked up by field position: 0 is the name and 2 is the prompt.
    EXPECT_EQ(create->form()->fieldError(0), QStringLiteral("请输入能力名称"));
    EXPECT_EQ(create->form()->fieldError(2), QStringLiteral("请输入提示词"));
    create->form()->promptField()->setPlainText(QStringLiteral("短"));
    clickShown(create->confirmButton());
    EXPECT_EQ(create->form()->fieldError(2), QStringLiteral("提示词至少需要10个字符"));
    // Errors in the name and the prompt leave the collapsed section closed.
    EXPECT_FALSE(create->form()->otherSection()->isExpanded());
    // The one request is the holder's own load, so neither click sent a creation.
    EXPECT_EQ(requestCount(kListPath), 1u);
}

TEST_F(CapabilityScreensTest, aCreationDisablesTheButtonsWhileItRunsThenCompletesAndCloses)
{
    auto holder = loadedHolder();
    int completed = 0;
    auto* create = new CreateCapabilityDialog(holder, [&] { ++completed; });
    openModalPanel(create, m_window.get());
    create->form()->nameField()->setText(QStringLiteral("新能力"));
    create->form()->promptField()->setPlainText(QStringLiteral("一段足够长的提示词内容"));
    // The category select belongs to the section that starts collapsed, so the section is opened
    // first.
    clickShown(create->form()->otherSection()->header());
    create->form()->categorySelect()->choose(QStringLiteral("翻译"));
    clickShown(create->confirmButton());
    // Read right after the click, before the event loop is spun again, while the request is still
    // under way.
    EXPECT_TRUE(create->confirmButton()->isLoading());
    EXPECT_FALSE(create->cancelButton()->isEnabled());
    ASSERT_TRUE(test::spinUntil([&] { return completed == 1; }));
    // The creation goes to the same path as the list, and it is the last request there: no reload
    // of the list has followed it by the time of completion.
    const backend::Json sent = m_backend.requests(kListPath).back().json();
    EXPECT_EQ(sent["category"], "翻译");
    EXPECT_EQ(sent["variables"], backend::Json::array());
    EXPECT_TRUE(test::spinUntil([] { return topPanel() == nullptr; }));
    // The new ability is put at the front of the holder's list.
    EXPECT_EQ(holder->state().capabilities.front().name, QStringLiteral("新能力"));
}

TEST_F(CapabilityScreensTest, editingAGeneralAbilityKeepsGeneralAndSendsNoVariablesOrTags)
{
    backend::Json ability = backend::CapabilityRoutes::capability("g1", kPersona, "通用能力", "一段足够长的提示词内容", "active", "general");
    // The tags are stored on the back end but are not part of what the edit sends, which the last
    // check relies on.
    ability["tags"] = backend::Json::array({"留着"});
    backend::CapabilityRoutes::setCapabilities(m_backend, kPersona, backend::Json::array({ability}));
    auto holder = loadedHolder();
    int completed = 0;
    auto* edit = new EditCapabilityDialog(holder, holder->state().capabilities.front(), [&] { ++completed; });
    openModalPanel(edit, m_window.get());
    EXPECT_EQ(edit->title(), QStringLiteral("编辑能力"));
    // The category "general" is shown as the select's placeholder, yet the request below must
    // still carry it.
    EXPECT_EQ(edit->form()->categorySelect()->shownText(), QStringLiteral("选择分类"));
    edit->form()->statusSwitch()->toggle();
    test::awaitDone(edit->submit());
    EXPECT_EQ(completed, 1);
    const backend::Json sent = m_backend.requests(softPath("g1")).back().json();
    // Comparing the whole text fixes the set of keys as well as their order, so an added "tags" or
    // "variables" key would fail here. The status is inactive because the switch was toggled from
    // active.
    EXPECT_EQ(sent.dump(), R"({"description":"","prompt":"一段足够长的提示词内容","category":"general","status":"inactive","name":"通用能力"})");
    EXPECT_EQ(backend::CapabilityRoutes::capabilities(m_backend, kPersona)[0]["tags"], backend::Json::array({"留着"}));
}

TEST_F(CapabilityScreensTest, aCardShowsItsPromptLengthInCodePointsAndItsModes)
{
    SoftCapability ability;
    ability.id = QStringLiteral("x");
    ability.name = QStringLiteral("名字");
    // The emoji takes two UTF-16 units, so QString would report a size of 4, while the card must
    // count 3 code points.
    ability.prompt = QStringLiteral("你好") + QString::fromUtf8("😀");
    ability.status = CapabilityStatus::inactive;
    std::optional<CapabilityStatus> asked;
    CapabilityCardInputs inputs;
    inputs.ability = ability;
    inputs.onStatusChange = [&](CapabilityStatus s) { asked = s; };
    CapabilityCard card(inputs, nullptr);
    EXPECT_EQ(card.promptLengthText(), QStringLiteral("3字符"));
    EXPECT_FALSE(card.showsDescription());
    EXPECT_TRUE(card.showsActionRow());
    // The button names the change it offers, not the present state: an inactive card offers to
    // enable, and the click asks for active through the callback.
    EXPECT_EQ(card.statusButton()->text(), QStringLiteral("启用"));
    // The click helper requires a visible widget and aims at its middle, so the card gets a size
    // and is shown first.
    card.resize(260, 360);
    card.show();
    clickShown(card.statusButton());
    EXPECT_EQ(asked, CapabilityStatus::active);

    int taps = 0;
    inputs.batchMode = true;
    inputs.onTap = [&] { ++taps; };
    // An empty prompt gives an empty length text, not a count of zero, and no preview.
    inputs.ability.prompt.clear();
    CapabilityCard batch(inputs, nullptr);
    EXPECT_TRUE(batch.showsCheckbox());
    EXPECT_FALSE(batch.showsActionRow());
    EXPECT_FALSE(batch.showsStatusBadge());
    EXPECT_FALSE(batch.showsPromptPreview());
    EXPECT_EQ(batch.promptLengthText(), QString());
}

TEST_F(CapabilityScreensTest, theGridShowsWelcomeThenNoMatchThenCardsWithAPagingFooter)
{
    // With no abilities at all, the query decides the view: none gives the welcome, any text gives
    // no match. The query is cleared again so that it does not hide the cards seeded next.
    backend::CapabilityRoutes::setCapabilities(m_backend, kPersona, backend::Json::array());
    CapabilityManagementPage* page = showPage();
    EXPECT_EQ(page->grid()->view(), CapabilityGrid::View::welcome);
    page->setSearchQuery(QStringLiteral("无"));
    EXPECT_EQ(page->grid()->view(), CapabilityGrid::View::noMatch);
    page->setSearchQuery({});

    seedAbilities(25);
    // Seeding changes the back end only, so the holder has to load again before the grid can show
    // the cards.
    test::awaitDone(page->holder()->loadCapabilities());
    EXPECT_EQ(page->grid()->view(), CapabilityGrid::View::grid);
    EXPECT_EQ(page->grid()->footerTexts(),
              (QStringList {QStringLiteral("第 1 页"), QStringLiteral("共 25 个能力"), QStringLiteral("当前显示 20 个")}));
    EXPECT_EQ(page->grid()->columns(), 4);
    // The first page holds 20 of the 25. The second brings the other five, and with nothing left
    // to load the footer goes away.
    clickShown(page->grid()->loadMoreButton());
    ASSERT_TRUE(test::spinUntil([&] { return page->holder()->state().capabilities.size() == 25; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->grid()->showsFooter());
    EXPECT_EQ(page->grid()->cards().size(), 25u);
}

TEST_F(CapabilityScreensTest, batchModeEndsWhenTheLastCardIsDeselectedAndAnEmptySelectionDoesNothing)
{
    seedAbilities(3);
    CapabilityManagementPage* page = showPage();
    EXPECT_EQ(page->subtitle(), QStringLiteral("林晓 • 专业能力配置与管理"));
    clickShown(page->batchButton());
    EXPECT_TRUE(page->batchMode());
    EXPECT_EQ(page->selectionCountText(), QStringLiteral("已选择 0 个能力"));
    // Counts requests to every path, so that a request of any kind caused by the three actions
    // would show.
    const std::size_t sent = m_backend.requests().size();
    for (const char* action : {"enable", "disable", "delete"})
        page->chooseBatchAction(QString::fromLatin1(action));
    // Gives a request or a prompt a chance to appear before the test checks that there is none.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_backend.requests().size(), sent);
    EXPECT_EQ(topPanel(), nullptr);

    clickShown(page->grid()->card(QStringLiteral("c2")));
    EXPECT_EQ(page->selectedIds(), QStringList {QStringLiteral("c2")});
    EXPECT_EQ(topPanel(), nullptr); // a tap in batch mode opens no dialog
    // The second tap takes c2 out again. That empties the selection, which ends batch mode and
    // brings the ordinary toolbar back.
    clickShown(page->grid()->card(QStringLiteral("c2")));
    EXPECT_FALSE(page->batchMode());
    EXPECT_TRUE(page->createButton()->isVisible());
    EXPECT_TRUE(page->statusSelect()->isVisible());
}

TEST_F(CapabilityScreensTest, aBatchStatusRunWithARefusedItemUpdatesTheOthersAndAnnouncesNoSuccess)
{
    seedAbilities(3);
    CapabilityManagementPage* page = showPage();
    // Replaces the answer for c2 alone. It is the middle item, so an update of c3 proves that the
    // run went on after the refusal.
    m_backend.route("PUT", softPath("c2"), [](const backend::Call&) { return Reply::fail(1, "能力被锁定"); });
    for (const char* id : {"c1", "c2", "c3"})
        page->toggleCapabilitySelection(QString::fromLatin1(id));
    test::awaitDone(page->updateSelectedCapabilityStatus(CapabilityStatus::inactive));
    const backend::Json stored = backend::CapabilityRoutes::capabilities(m_backend, kPersona);
    EXPECT_EQ(stored[0]["status"], "inactive");
    // This value alone would not show the refusal, so the toasts below do.
    EXPECT_EQ(stored[1]["status"], "inactive"); // seeded so, the refusal left it
    EXPECT_EQ(stored[2]["status"], "inactive");
    EXPECT_EQ(m_backend.requests(softPath("c1")).size(), 1u);
    EXPECT_EQ(m_backend.requests(softPath("c3")).size(), 1u);
    EXPECT_TRUE(toastShown(QStringLiteral("Exception: Exception: 能力被锁定")));
    EXPECT_FALSE(toastShown(QStringLiteral("批量状态更新成功")));
    // The refused item does not keep the run from finishing: the selection is cleared and batch
    // mode ends, only the success toast is withheld.
    EXPECT_FALSE(page->batchMode());
    EXPECT_TRUE(page->selectedIds().isEmpty());
    EXPECT_EQ(m_membersChanged, 0);

    // The counterpart without the refused item, in which the success toast does appear.
    for (const char* id : {"c1", "c3"})
        page->toggleCapabilitySelection(QString::fromLatin1(id));
    test::awaitDone(page->updateSelectedCapabilityStatus(CapabilityStatus::active));
    EXPECT_TRUE(toastShown(QStringLiteral("批量状态更新成功")));
}

TEST_F(CapabilityScreensTest, aSelectionChangedDuringABatchRunStopsItOnItsFailurePath)
{
    seedAbilities(3);
    CapabilityManagementPage* page = showPage();
    for (const char* id : {"c1", "c2", "c3"})
        page->toggleCapabilitySelection(QString::fromLatin1(id));
    // The task starts at the call and is suspended once the request for c1 is out. The selection
    // can therefore be changed on the next line while the run is in progress.
    auto run = page->updateSelectedCapabilityStatus(CapabilityStatus::inactive);
    page->toggleCapabilitySelection(QStringLiteral("c3"));
    test::awaitDone(std::move(run));
    EXPECT_EQ(m_backend.requests(softPath("c1")).size(), 1u);
    // The run notices the change after c1 and stops before c2, even though c2 is still selected.
    // Batch mode stays on, unlike after a run that reached its end.
    EXPECT_EQ(m_backend.requests(softPath("c2")).size(), 0u);
    EXPECT_TRUE(toastShown(QStringLiteral("批量状态更新失败")));
    EXPECT_TRUE(page->batchMode());
}

TEST_F(CapabilityScreensTest, aConfirmedBatchDeletionRemovesEverySelectedAbilityAndNotifiesTheOpener)
{
    seedAbilities(3);
    CapabilityManagementPage* page = showPage();
    page->toggleCapabilitySelection(QStringLiteral("c1"));
    page->toggleCapabilitySelection(QStringLiteral("c3"));
    // Started but not awaited yet, so that the prompt can be answered in between.
    auto cancelled = page->deleteSelectedCapabilities();
    answerConfirm(false);
    test::awaitDone(std::move(cancelled));
    EXPECT_EQ(backend::CapabilityRoutes::capabilities(m_backend, kPersona).size(), 3u);

    // Cancelling kept c1 and c3 selected, so the second attempt needs no new selection.
    auto confirmed = page->deleteSelectedCapabilities();
    answerConfirm(true);
    test::awaitDone(std::move(confirmed));
    const backend::Json stored = backend::CapabilityRoutes::capabilities(m_backend, kPersona);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], "c2");
    EXPECT_FALSE(page->batchMode());
    // Two abilities were deleted, but each callback came once for the whole run.
    EXPECT_EQ(m_membersChanged, 1);
    EXPECT_EQ(m_abilitiesChanged, 1);
    EXPECT_EQ(page->grid()->cards().size(), 1u);
}

TEST_F(CapabilityScreensTest, categoryAndStatusChoicesOfAllClearTheirFilters)
{
    seedAbilities(2);
    CapabilityManagementPage* page = showPage();
    page->categorySelect()->choose(QStringLiteral("写作"));
    EXPECT_EQ(page->categoryFilter(), QStringLiteral("写作"));
    // This choice stands for no category filter: the stored value becomes empty and the select
    // returns to its placeholder.
    page->categorySelect()->choose(QStringLiteral("全部"));
    EXPECT_FALSE(page->categoryFilter().has_value());
    EXPECT_EQ(page->categorySelect()->shownText(), QStringLiteral("分类筛选"));
    page->statusSelect()->choose(QStringLiteral("inactive"));
    EXPECT_EQ(page->grid()->cards().size(), 1u);
    // An empty choice clears the status filter, and the select then shows its text for all
    // statuses. One card grows back to two, as c1 is active and c2 inactive.
    page->statusSelect()->choose(QString());
    EXPECT_EQ(page->statusSelect()->shownText(), QStringLiteral("全部状态"));
    EXPECT_EQ(page->grid()->cards().size(), 2u);
}

TEST_F(CapabilityScreensTest, theOpenedPageShowsTheCreateDialogAndCompletesOnBack)
{
    seedAbilities(1);
    bool done = false;
    // The window and the flag are passed as parameters, not captured, because the lambda object is
    // gone after this statement while its coroutine is still waiting. The flag is a reference, so
    // it must outlive the coroutine.
    [](const QWidget* context, bool& finished) -> QCoro::Task<> {
        co_await openCapabilityManagementPage(context, QString::fromLatin1(kPersona), QStringLiteral("林晓"), {}, {}, nullptr, true);
        finished = true;
    }(m_window.get(), done);
    // The create dialog opens on top of the page, so it has to be cancelled before the page is the
    // top panel.
    ASSERT_TRUE(test::spinUntil([] { return topContent<CreateCapabilityDialog>() != nullptr; }));
    clickShown(topContent<CreateCapabilityDialog>()->cancelButton());
    ASSERT_TRUE(test::spinUntil([] { return topContent<CapabilityManagementPage>() != nullptr; }));
    auto* page = topContent<CapabilityManagementPage>();
    // Cancelling the dialog does not complete the opening task; the back button does.
    EXPECT_FALSE(done);
    clickShown(page->backButton());
    EXPECT_TRUE(test::spinUntil([&] { return done; }));
}

} // namespace
} // namespace ltt::virtual_humans
