/*
 * Tests generating a studio from a description: the dialog with its countdown, the presets, the
 * result dialog and the entry card. Most tests open the dialog with `handOptions`, whose clock is
 * moved by hand and whose sender holds the answer until released, so the countdown and the order
 * of events do not depend on real time. Clearing `send` or `loadCapabilities` in the options
 * switches that step to the real service on the local back end. The flow around the dialog is
 * tested through `showAutoGenerateStudioResult`, which also refreshes the studio list.
 */
#include "generation_view_fixture.h"

#include "kit/app_chip.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/toggle_switch.h"
#include "studio/studios/studio_list_cubit.h"
#include "studio/studios/ui/generation/auto_generate_studio_entry_card.h"
#include "studio/studios/ui/generation/show_auto_generate_studio_result.h"
#include "studio/studios/ui/generation/studio_generation_preset_panel.h"
#include "studio/studios/ui/generation/studio_generation_result_dialog.h"

#include "studio/capabilities/capability_api.h"

#include <QSignalSpy>
#include <QSlider>
#include <QVariantAnimation>

namespace ltt::studio::test {
namespace {

// Keeps the object's own order, so comparing the result with a list checks the order of the keys
// as well as their names.
QStringList bodyKeys(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Its 21 characters are above the form's minimum of 10, so submitting with it gets past the
// validation.
const QString kDescription = QStringLiteral("一个帮助新人完成第一篇爆款文章的写作工作室");

TEST_F(GenerationViewTest, submitCountsDownIgnoresASecondPressAndClosesWithTheAnswer)
{
    AutoGenerateStudioDialog* dialog = open(handOptions());
    // The spy has to be in place before the dialog can finish, or the signal and its result would
    // be missed.
    QSignalSpy finished(dialog, &AutoGenerateStudioDialog::finished);
    const auto& chips = dialog->formView()->capabilityChips();
    ASSERT_EQ(chips.size(), 3u);
    // Two entries of one type toggle together and go out once.
    press(chips[0]);
    EXPECT_TRUE(chips[0]->isSelected());
    EXPECT_FALSE(chips[1]->isSelected());
    EXPECT_TRUE(chips[2]->isSelected());
    // The badge counts types and not chips: two chips are selected here, and it reads 1.
    EXPECT_EQ(dialog->formView()->selectedCountBadge()->text(), QStringLiteral("1"));
    describe(dialog, kDescription);

    press(dialog->generateButton());
    // From the press on, the dialog is locked: the overlay covers it, the footer is hidden and
    // closing is disabled until an answer or the time limit.
    EXPECT_EQ(dialog->body(), AutoGenerateStudioDialog::Body::progress);
    EXPECT_TRUE(dialog->overlay()->isVisible());
    EXPECT_FALSE(dialog->footer()->isVisible());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    EXPECT_EQ(dialog->overlay()->countdownText(), QStringLiteral("05:00"));
    // One tick is one second, from 05:00 to 04:59, and the overlay and the progress view must show
    // the same time.
    clock->tick();
    EXPECT_EQ(dialog->overlay()->countdownText(), QStringLiteral("04:59"));
    EXPECT_EQ(dialog->progressCountdown()->text(), QStringLiteral("剩余时间: 04:59"));
    // Called directly because the button's footer is hidden. The dialog is already generating, so
    // the request count must stay at 1.
    dialog->submit();
    ASSERT_EQ(sender.requests->size(), 1u);
    const Json body = sender.requests->front().toJson();
    // The goal and the audience were left blank and must be missing from the body, not sent as
    // empty strings.
    EXPECT_EQ(bodyKeys(body), QStringList({"description", "use_existing_virtual_humans", "preferred_collaboration_mode",
                                           "member_count", "system_capability_hints"}));
    // The two selected chips share one type, which gives a single hint.
    EXPECT_EQ(body["system_capability_hints"], Json::parse(R"(["web_search"])"));

    sender.held->release();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished.size() == 1; }));
    const auto result = finished.at(0).at(0).value<AutoGenerateStudioDialogResult>();
    EXPECT_EQ(result.status, AutoGenerateStudioDialogStatus::success);
    EXPECT_EQ(result.response->studio.id, QStringLiteral("studio-9"));
    // The finished callback and the generated callback both have to run on success, once each.
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(generated, std::vector<QString>({QStringLiteral("studio-9")}));
    // The ticker has to stop with the answer, or it would go on counting for a dialog that is
    // closing.
    EXPECT_FALSE(clock->tickerRunning);
    // Closing is not immediate, so the panel is awaited until it is gone.
    EXPECT_TRUE(ltt::test::spinUntil([] { return ModalPanel::openPanels().empty(); }));
}

TEST_F(GenerationViewTest, anInvalidDescriptionShowsItsMessageAndSendsNothing)
{
    AutoGenerateStudioDialog* dialog = open(handOptions());
    // Nine characters and four spaces. The counter shows all 13, but the check ignores the
    // trailing spaces, finds 9 and refuses.
    describe(dialog, QStringLiteral("一二三四五六七八九    "));
    EXPECT_EQ(dialog->formView()->descriptionCounter()->text(), QStringLiteral("13/1000"));
    press(dialog->generateButton());
    EXPECT_EQ(dialog->formView()->descriptionError()->text(), QStringLiteral("描述至少需要10个字符"));
    EXPECT_TRUE(dialog->formView()->descriptionError()->isVisible());
    EXPECT_FALSE(dialog->isGenerating());
    EXPECT_TRUE(sender.requests->empty());
}

TEST_F(GenerationViewTest, aRefusalKeepsEveryEntryAndTheNextAttemptStartsAtFiveMinutes)
{
    // Set before the dialog is used, because this test sends through the real service, which
    // reaches this route.
    m_backend.route("POST", std::string(StudioApiServiceImpl::kStudiosPath) + "/auto-generate",
                    [](const backend::Call&) { return backend::Reply::fail(1, "名额已满"); });
    AutoGenerateStudioDialogOptions options = handOptions();
    options.send = {}; // the real service against the stand-in
    AutoGenerateStudioDialog* dialog = open(std::move(options));
    describe(dialog, kDescription);
    // A value other than the initial one goes into each of these controls, so a form that is reset
    // after the refusal would differ from the copy taken below.
    dialog->formView()->goalEdit()->setPlainText(QStringLiteral("完成二十篇"));
    dialog->formView()->memberSlider()->setValue(8);
    press(dialog->formView()->strategySwitch());
    press(dialog->formView()->capabilityChips()[1]);
    // Taken before the press: the whole form must equal it once the attempt has failed.
    const StudioGenerationForm before = dialog->formView()->form();

    press(dialog->generateButton());
    // Uses up three seconds, so that 05:00 on the next attempt proves a restart and not a
    // countdown that never moved.
    clock->tick(3);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !dialog->isGenerating(); }));
    EXPECT_TRUE(hasToast(ToastKind::error, QStringLiteral("生成失败: Exception: 自动生成工作室失败: Exception: 名额已满")));
    EXPECT_EQ(dialog->body(), AutoGenerateStudioDialog::Body::form);
    EXPECT_TRUE(dialog->footer()->isVisible());
    EXPECT_EQ(dialog->formView()->form(), before);
    // The finished callback runs after a refusal too, while the generated callback is kept for
    // success.
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_TRUE(generated.empty());

    press(dialog->generateButton());
    // Read right after the press, before the event loop can deliver the second refusal.
    EXPECT_EQ(dialog->countdownText(), QStringLiteral("05:00"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !dialog->isGenerating(); }));
    const auto sent = m_backend.requests(std::string(StudioApiServiceImpl::kStudiosPath) + "/auto-generate");
    ASSERT_EQ(sent.size(), 2u);
    // No audience was given: six keys.
    EXPECT_EQ(bodyKeys(sent[0].json()).size(), 6);
    // Index 0 is the first attempt; it must carry the slider's 8 and the switched strategy.
    EXPECT_EQ(sent[0].json()["member_count"], 8);
    EXPECT_EQ(sent[0].json()["use_existing_virtual_humans"], true);
}

TEST_F(GenerationViewTest, theLimitGivesTheTimedOutViewALateAnswerChangesNothingAndCloseRefreshesTheList)
{
    const std::string listPath = StudioApiServiceImpl::kStudiosPath;
    // Counts only the GETs on the studios path, the ones that load the list; the comparison adds 1
    // or 0.
    const auto listLoads = [&] {
        int n = 0;
        for (const auto& r : m_backend.requests(listPath))
            n += r.method == "GET";
        return n;
    };
    (void)showAutoGenerateStudioResult(m_window.get(), *m_page, handOptions());
    AutoGenerateStudioDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    describe(dialog, kDescription);
    press(dialog->generateButton());
    // Jumps to the time limit while the sender still holds the answer, so the timeout comes first.
    clock->reachLimit();
    EXPECT_EQ(dialog->body(), AutoGenerateStudioDialog::Body::timedOut);
    EXPECT_FALSE(dialog->overlay()->isVisible());
    // Closing is possible again at this point, although the request has not been answered.
    EXPECT_TRUE(dialog->closeButton()->isEnabled());
    EXPECT_TRUE(hasToast(ToastKind::warning, QStringLiteral("请求超时，请稍后在工作室列表中查看最新状态")));

    // The answer comes after the timeout. The 100 ms let it be delivered, after which the view,
    // the open dialog and the list must be unchanged.
    sender.held->release();
    ltt::test::spinFor(100);
    EXPECT_EQ(dialog->body(), AutoGenerateStudioDialog::Body::timedOut);
    EXPECT_EQ(openDialog(), dialog);
    EXPECT_EQ(listLoads(), 0);

    // This is the point where the list is loaded, exactly once; the late answer alone must not
    // have done it.
    press(dialog->refreshButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return listLoads() == 1; }));
    EXPECT_TRUE(ltt::test::spinUntil([&] { return !openDialog(); }));
    // This toast comes from closing and differs from the one at the time limit by a single
    // character, so the two cannot be mixed up.
    EXPECT_TRUE(hasToast(ToastKind::warning, QStringLiteral("请求超时，稍后在工作室列表中查看最新状态")));
}

TEST_F(GenerationViewTest, successShowsTheResultDialogWhoseCloseRefreshesAndToasts)
{
    const std::string listPath = StudioApiServiceImpl::kStudiosPath;
    AutoGenerateStudioDialogOptions options = handOptions();
    options.send = {};
    (void)showAutoGenerateStudioResult(m_window.get(), *m_page, std::move(options));
    AutoGenerateStudioDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    describe(dialog, kDescription);
    press(dialog->generateButton());
    StudioGenerationResultDialog* result = nullptr;
    // The result dialog is looked for by the type of each panel's content, because other panels
    // may be open at the same moment.
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (auto* shown = qobject_cast<StudioGenerationResultDialog*>(panel->content()))
                result = shown;
        return result != nullptr;
    }));
    EXPECT_TRUE(result->hasTeamCard());
    // A list load has to have been made and finished first. Otherwise the count taken next could
    // rise through that load and not through the button.
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        return m_backend.requests(listPath).size() >= 1 && !m_page->listCubit().state().isLoading;
    }));
    const auto loadsBefore = m_backend.requests(listPath).size();
    press(result->doneButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return hasToast(ToastKind::success, QStringLiteral("工作室生成成功")); }));
    // Any growth over the earlier count will do, since what matters is that closing the result
    // loads the list again.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return m_backend.requests(listPath).size() > loadsBefore; }));
}

TEST_F(GenerationViewTest, cancelEndsWithTheCancelledResultAndNoToast)
{
    // The outer optional tells whether the coroutine has finished, the inner one whether the
    // dialog gave a result. A single level could not tell "still open" from "closed without a
    // result".
    std::optional<std::optional<AutoGenerateStudioDialogResult>> outcome;
    // The lambda is kept in a variable because its captures live in the lambda object, which has
    // to outlive the suspended coroutine.
    auto run = [&]() -> QCoro::Task<> {
        outcome = co_await showAutoGenerateStudioDialog(m_window.get(), {}, [this] { ++finishedCalls; }, handOptions());
    };
    // The coroutine runs up to its first wait at once, so the dialog can be looked up on the next
    // line.
    auto task = run();
    AutoGenerateStudioDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    press(dialog->cancelButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->status, AutoGenerateStudioDialogStatus::cancelled);
    // Cancelling counts as finishing, so the callback runs here as well.
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_TRUE(shownToasts().empty());
}

TEST_F(GenerationViewTest, presetsPageOnSelectOnFirstTapAndFillOnTheSecond)
{
    AutoGenerateStudioDialog* dialog = open(handOptions());
    StudioGenerationPresetPanel* panel = dialog->presetPanel();
    ASSERT_TRUE(panel->nextPageButton());
    // Ten pages of ten cards: the button shows the current page, and the first card starts out
    // selected with its details open.
    EXPECT_EQ(panel->nextPageButton()->text(), QStringLiteral("换一批 (1/10)"));
    ASSERT_EQ(panel->cards().size(), 10u);
    StudioGenerationPresetCard* first = panel->cards()[0];
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(first->details()->isVisible());
    EXPECT_EQ(first->goalLine()->text(), dialog->presets()[0].goal);
    EXPECT_TRUE(first->fillButton()->isVisible());
    EXPECT_FALSE(panel->cards()[1]->details()->isVisible());

    // Nine presses lead from page 1 to page 10. The cursor holds the page index and the index in
    // the whole preset list, so page index 9 starts at 9 * 10 = 90.
    for (int i = 0; i < 9; ++i)
        press(panel->nextPageButton());
    EXPECT_EQ(panel->nextPageButton()->text(), QStringLiteral("换一批 (10/10)"));
    EXPECT_EQ(dialog->presetCursor(), (StudioGenerationPresetCursor {9, 90}));
    // Paging on from the last page wraps round to the first and selects its first card.
    press(panel->nextPageButton());
    EXPECT_EQ(panel->nextPageButton()->text(), QStringLiteral("换一批 (1/10)"));
    EXPECT_EQ(dialog->presetCursor(), (StudioGenerationPresetCursor {0, 0}));

    describe(dialog, QStringLiteral("我自己的描述文字，已经超过十个字"));
    dialog->formView()->memberSlider()->setValue(3);
    press(dialog->formView()->strategySwitch());
    press(dialog->formView()->capabilityChips()[1]);
    // The user's own entries, against which both taps are compared.
    const StudioGenerationForm mine = dialog->formView()->form();
    ltt::test::spinFor(50);
    // The first tap on an unselected card moves the cursor to index 3 and must leave what the user
    // typed untouched.
    press(panel->cards()[3]);
    EXPECT_EQ(dialog->presetCursor(), (StudioGenerationPresetCursor {0, 3}));
    EXPECT_EQ(dialog->formView()->form(), mine);
    EXPECT_FALSE(hasToast(ToastKind::success, QStringLiteral("已填充推荐模板")));

    // The second tap on the selected card fills the form. Only description, goal and audience are
    // replaced; the 3 members, the strategy and the chosen capabilities stay as the user set them.
    press(panel->cards()[3]);
    const StudioGenerationPreset& preset = dialog->presets()[3];
    const StudioGenerationForm filled = dialog->formView()->form();
    EXPECT_EQ(filled.description, preset.description);
    EXPECT_EQ(filled.goal, preset.goal);
    EXPECT_EQ(filled.audience, preset.audience);
    EXPECT_EQ(filled.memberCount, 3);
    EXPECT_TRUE(filled.useExistingVirtualHumans);
    EXPECT_EQ(filled.selectedCapabilityTypes, mine.selectedCapabilityTypes);
    EXPECT_TRUE(hasToast(ToastKind::success, QStringLiteral("已填充推荐模板")));
}

TEST_F(GenerationViewTest, catalogueLoadsFromTheBackEndAndAFailureLeavesTheEmptyText)
{
    // The two entries differ from each other in type and label, so the chips can be matched to
    // this answer.
    m_backend.route("GET", CapabilityAPI::kBuiltInSystemPath, [](const backend::Call&) {
        return backend::Reply::ok({{"capabilities",
                                    {{{"id", "c1"}, {"name", "web_search"}, {"display_name", "联网搜索"}, {"type", "web_search"}},
                                     {{"id", "c2"}, {"name", "web_crawl"}, {"display_name", "网页抓取"}, {"type", "web_crawl"}}}}});
    });
    AutoGenerateStudioDialogOptions options = handOptions();
    // With no loader given, the dialog fetches the catalogue itself and reaches the route above.
    options.loadCapabilities = {};
    AutoGenerateStudioDialog* loaded = open(std::move(options));
    ASSERT_EQ(loaded->formView()->capabilityChips().size(), 2u);
    EXPECT_EQ(loaded->formView()->capabilityChips()[1]->label(), QStringLiteral("网页抓取"));
    // The first dialog is closed before the second one opens, so the failure is tested on a fresh
    // dialog.
    for (ModalPanel* panel : ModalPanel::openPanels())
        panel->close();

    AutoGenerateStudioDialog* failed = open(handOptions(failingCatalogue));
    // A failed catalogue is not reported to the user: the form shows its empty content and no
    // toast appears.
    EXPECT_EQ(failed->formView()->capabilityContent(), QStringLiteral("empty"));
    EXPECT_TRUE(shownToasts().empty());
}

TEST(StudioGenerationResult, showsWhatTheResponseHoldsAndLeavesOutWhatItLacks)
{
    AutoGenerateStudioResponse bare = generatedResponse();
    // A response without members or abilities leaves out both cards, and the suggestion tile is
    // missing too, not shown blank.
    StudioGenerationResultDialog empty(bare, {});
    EXPECT_FALSE(empty.hasTeamCard());
    EXPECT_FALSE(empty.hasAbilityCard());
    EXPECT_EQ(empty.tileTexts(), QStringList({QStringLiteral("成员数量=0 人"), QStringLiteral("协作模式=智能协作")}));

    AutoGenerateStudioResponse full = generatedResponse();
    // Three kinds of member: nothing set, a nickname with a role and figures, and a name found
    // only in the virtual human.
    StudioMember anonymous;
    StudioMember named;
    named.nickname = QStringLiteral("小岚");
    named.customRole = QStringLiteral("主编");
    named.mountedCapabilities = 2;
    named.totalCapabilities = 5;
    StudioMember persona;
    persona.virtualHuman = VirtualHumanSummary {};
    persona.virtualHuman->name = QStringLiteral("写手阿文");
    full.studio.members = {anonymous, named, persona};
    full.plan.studio.systemCapabilities = {QStringLiteral("web_search"), QStringLiteral("web_crawl")};
    // Two enables go in, one of them without an ability, and two chips are expected, so the
    // incomplete one is not dropped.
    SoftCapabilityEnable withoutAbility;
    SoftCapabilityEnable withAbility;
    withAbility.softCapability = SoftCapability {};
    withAbility.softCapability->name = QStringLiteral("标题优化");
    full.softCapabilities = {withoutAbility, withAbility};
    bool closed = false;
    StudioGenerationResultDialog shown(full, [&] { closed = true; });
    EXPECT_TRUE(shown.tileTexts().contains(QStringLiteral("成员数量=3 人")));
    EXPECT_TRUE(shown.tileTexts().contains(QStringLiteral("系统能力建议=web_search、web_crawl")));
    // The name is the nickname, else the virtual human's name, else a fixed text. A member without
    // a custom role gets the general one, and unset figures read "0 / 0".
    EXPECT_EQ(shown.memberLines(),
              (std::vector<GeneratedMemberLine> {{"未命名成员", "AI 助手", "0 / 0 能力"},
                                                 {"小岚", "主编", "2 / 5 能力"},
                                                 {"写手阿文", "AI 助手", "0 / 0 能力"}}));
    EXPECT_EQ(shown.abilityChips(), QStringList({QStringLiteral("软能力"), QStringLiteral("标题优化")}));
    shown.show();
    QTest::mouseClick(shown.doneButton(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(closed);
}

// The card is tested without a window or back end; the pulse must run only while the card is
// shown.
TEST(AutoGenerateStudioEntryCard, aTapCallsOnTapAndTheBadgePulsesBetweenHalfAndFullWhileShown)
{
    int taps = 0;
    AutoGenerateStudioEntryCard card([&] { ++taps; });
    card.resize(400, 200);
    EXPECT_NE(card.pulse()->state(), QAbstractAnimation::Running);
    card.show();
    EXPECT_EQ(card.pulse()->state(), QAbstractAnimation::Running);
    // The point lies in the lower middle of the 400 by 200 card, so a tap away from the badge and
    // texts has to count too.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(taps, 1);
    // In Qt a loop count of -1 repeats until stopped; one pass takes 1500 ms.
    EXPECT_EQ(card.pulse()->loopCount(), -1);
    EXPECT_EQ(card.pulse()->duration(), 1500);
    ltt::test::spinFor(100);
    // The opacity is checked as a range, because the exact value after 100 ms depends on timing.
    EXPECT_GE(card.badgeOpacity(), 0.5);
    EXPECT_LE(card.badgeOpacity(), 1.0);

    card.hide();
    // Paused and not stopped: the animation keeps its position, and showing the card again carries
    // on from there.
    EXPECT_EQ(card.pulse()->state(), QAbstractAnimation::Paused);
    card.show();
    EXPECT_EQ(card.pulse()->state(), QAbstractAnimation::Running);
}

} // namespace
} // namespace ltt::studio::test
