/*
 * Drives the persona creation form from the press on its generate button, through the waiting
 * dialog with its 120-second countdown, to the answer of the test back end. Most tests open the
 * form, let startGeneration() fill it in and press, then set the countdown by hand and let the
 * event loop bring the answer. Results are read from the form, the toasts, the open panels and the
 * recorded requests. Order matters: the waiting dialog has to be fetched and its countdown moved
 * before the event loop runs again, since the answer closes it.
 */
#include "making_fixture.h"

#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "virtual_humans/ui/persona_making_controls.h"
#include "virtual_humans/ui/virtual_human_creation_dialog.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Json;
using backend::Reply;

class GenerationDialogTest : public test::PersonaMakingTest {
protected:
    VirtualHumanCreationDialog* openForm()
    {
        auto* form = place(new VirtualHumanCreationDialog);
        // The domains arrive asynchronously, and chip() finds nothing until they have. A plain
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(test::spinUntil([&] { return !form->domainPicker()->showsSpinner(); }));
        return form;
    }

    static void click(QWidget* w, QPoint at = {})
    {
        // A null point stands for the centre of the widget. QPoint(0, 0) counts as null too, so
        // the very corner cannot be asked for.
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }

    static DomainChip* chip(VirtualHumanCreationDialog* form, const QString& name)
    {
        // Compares the exact label and gives null when no chip carries it; click() would then
        // dereference null, so callers name domains that are seeded.
        for (DomainChip* c : form->domainPicker()->chips())
            if (c->label() == name)
                return c;
        return nullptr;
    }

    // A description, the second domain, the third avatar and a press; the waiting dialog is up.
    void startGeneration(VirtualHumanCreationDialog* form)
    {
        // The spaces around the text are there to be trimmed: the request body is later compared
        // with the bare sentence.
        form->descriptionEdit()->setPlainText(QStringLiteral("  一个25岁的女性摄影师  "));
        click(chip(form, QStringLiteral("财经")));
        click(form->avatarTiles()[2]);
        click(form->generateButton());
    }

    bool waitForAnswer(VirtualHumanCreationDialog* form)
    {
        // isGenerating() follows the request, not the dialog. It stays true after the countdown
        // has closed the dialog, so this waits for the answer itself.
        return test::spinUntil([&] { return !form->isGenerating(); });
    }
};

TEST_F(GenerationDialogTest, aDescriptionOfSpacesIsRefusedBeforeAnyDialogOpens)
{
    VirtualHumanCreationDialog* form = openForm();
    form->descriptionEdit()->setPlainText(QStringLiteral("   "));
    // Neither a description nor a domain is given, and the description is the one complained
    // about: it is checked first. The second press, with a real description, reaches the domain
    // check.
    click(form->generateButton());
    EXPECT_TRUE(toastShown(QStringLiteral("请输入虚拟人描述")));
    EXPECT_FALSE(form->waitingDialog());
    EXPECT_TRUE(ModalPanel::openPanels().empty());

    form->descriptionEdit()->setPlainText(QStringLiteral("一位老师"));
    click(form->generateButton());
    EXPECT_TRUE(toastShown(QStringLiteral("请至少选择一个创作领域")));
    // Covers both presses: neither refusal sent anything.
    EXPECT_EQ(requestCount(kGeneratePath), 0u);
}

TEST_F(GenerationDialogTest, aFourthDomainWarnsAndTheBadgeDeselects)
{
    backend::VirtualHumanRoutes::virtualHumans(m_backend); // seeds the domains
    // Added before the form opens, because the form loads its domains then. With this one there
    // are four to choose from and a limit of three.
    m_backend.withState([](Json& state) {
        state["creation_domains"].push_back({{"id", 4}, {"name", "教育"}, {"description", ""}, {"sub_domains", Json::array()}});
        return 0;
    });
    VirtualHumanCreationDialog* form = openForm();
    for (const char* name : {"科技", "财经", "生活"})
        click(chip(form, QString::fromUtf8(name)));
    click(chip(form, QStringLiteral("教育")));
    EXPECT_TRUE(toastShown(QStringLiteral("最多只能选择3个创作领域")));
    ASSERT_EQ(form->domainPicker()->selected().size(), 3u);
    EXPECT_FALSE(chip(form, QStringLiteral("教育"))->isSelected());

    DomainChip* finance = chip(form, QStringLiteral("财经"));
    // A press on the badge, not on the middle of the chip, takes the domain out. That frees a
    // place, so the domain refused above is now accepted and stands last in the selection.
    click(finance, finance->badgeRect().center());
    EXPECT_FALSE(finance->isSelected());
    click(chip(form, QStringLiteral("教育")));
    EXPECT_EQ(form->domainPicker()->selected().back()->name, QStringLiteral("教育"));
}

TEST_F(GenerationDialogTest, theExamplesAreNumberedAndATapReplacesTheDescription)
{
    VirtualHumanCreationDialog* form = openForm();
    ASSERT_EQ(form->exampleCards().size(), 15u);
    // The cards exist from the start, as the count above shows, but they can be pressed only once
    // the toggle has made them visible.
    click(form->examplesToggle());
    QWidget* third = form->exampleCards()[2];
    ASSERT_TRUE(test::spinUntil([&] { return third->isVisible(); }));
    form->descriptionEdit()->setPlainText(QStringLiteral("旧的"));
    // The old text is replaced, not added to: the field must equal the prompt exactly.
    click(third);
    EXPECT_EQ(form->descriptionEdit()->toPlainText(), form->examplePrompts()[2]);
    EXPECT_EQ(form->selectedAvatar(), QStringLiteral("assets/images/lottie/ai_virtual_exclusive_engineer.json"));
    EXPECT_EQ(form->avatarTiles()[4]->toolTip(), QStringLiteral("科技达人"));
}

TEST_F(GenerationDialogTest, theCountdownShowsTheWholeSecondsLeft)
{
    VirtualHumanCreationDialog* form = openForm();
    startGeneration(form);
    GenerationWaitingDialog* dialog = form->waitingDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->remainingText(), QStringLiteral("预计还需 120 秒"));
    // Seconds left are rounded up: after 500 ms 119.5 remain and 120 is shown, after 1500 ms 118.5
    // remain and 119 is shown.
    dialog->countdown()->setElapsedMs(500);
    EXPECT_EQ(dialog->remainingSeconds(), 120);
    dialog->countdown()->setElapsedMs(1500);
    EXPECT_EQ(dialog->remainingText(), QStringLiteral("预计还需 119 秒"));
    EXPECT_TRUE(form->generateButton()->isEnabled());
    ASSERT_TRUE(waitForAnswer(form));
}

TEST_F(GenerationDialogTest, anAnswerAt119SecondsClosesTheDialogOnceWithoutATimeOut)
{
    VirtualHumanCreationDialog* form = openForm();
    startGeneration(form);
    // A QPointer turns null when the dialog is deleted, so the checks after the answer can look at
    // it whether or not it still exists.
    QPointer<GenerationWaitingDialog> dialog = form->waitingDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(form->isDialogShowing());
    // The answer cannot have come in yet: the event loop has not run since the press.
    dialog->countdown()->setElapsedMs(119'000);
    ASSERT_TRUE(waitForAnswer(form));
    EXPECT_TRUE(form->apiCompleted());
    EXPECT_TRUE(dialog.isNull() || dialog->isDisposed());
    // If the closed dialog is still alive, its countdown is pushed to the end, which must not
    // bring up the time-out message after a success.
    if (dialog)
        dialog->countdown()->setElapsedMs(120'000);
    EXPECT_FALSE(toastShown(QStringLiteral("生成超时，请稍后重试")));
    EXPECT_TRUE(toastShown(QStringLiteral("虚拟人生成成功！")));
    // The panel leaves some time after the answer, so its disappearance is waited for and not read
    // at once.
    ASSERT_TRUE(test::spinUntil([&] { return !form->isDialogShowing() && ModalPanel::openPanels().empty(); }));

    const Json body = lastBody(kGeneratePath);
    // The description is trimmed, the avatar is the third tile's and the domain id travels as
    // text.
    EXPECT_EQ(body.dump(), Json({{"description", "一个25岁的女性摄影师"},
                                 {"avatar", "assets/images/lottie/ai_virtual_exclusive_php.json"},
                                 {"domain_ids", {"2"}}})
                               .dump());
    ASSERT_TRUE(form->successCard()->isVisible());
    ASSERT_TRUE(form->generatedVirtualHuman());
    EXPECT_EQ(form->generatedVirtualHuman()->age, 25);
    EXPECT_TRUE(waitForRequests(UserBloc::kPowerPath, 1));
}

TEST_F(GenerationDialogTest, atTheEndOfTheCountdownTheDialogClosesAndALateSuccessStillShowsTheCard)
{
    VirtualHumanCreationDialog* form = openForm();
    const double before = m_backend.withState([&](Json& s) { return s["users"][demoUserId()].value("power", 0.0); });
    startGeneration(form);
    QPointer<GenerationWaitingDialog> dialog = form->waitingDialog();
    ASSERT_TRUE(dialog);
    // Reaching the end acts at once: the toast and the closing are checked without running the
    // event loop in between.
    dialog->countdown()->setElapsedMs(120'000);
    EXPECT_TRUE(toastShown(QStringLiteral("生成超时，请稍后重试")));
    // The time-out ends the dialog only. The request runs on, which is why its answer can still be
    // handled below.
    EXPECT_TRUE(form->isGenerating());
    EXPECT_TRUE(dialog.isNull() || dialog->isDisposed());
    ASSERT_TRUE(test::spinUntil([&] { return ModalPanel::openPanels().empty(); }));

    ASSERT_TRUE(waitForAnswer(form));
    EXPECT_TRUE(toastShown(QStringLiteral("虚拟人生成成功！")));
    EXPECT_TRUE(form->successCard()->isVisible());
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    const double after = m_backend.withState([&](Json& s) { return s["users"][demoUserId()].value("power", 0.0); });
    // The generation costs 10 points, taken once, although the dialog had timed out.
    EXPECT_EQ(before - after, 10.0);
}

TEST_F(GenerationDialogTest, aRefusalShowsTheServersMessageAndAPressAfterATimeOutStartsAgain)
{
    // Replaces this one route, so the domains still load as usual.
    m_backend.route("POST", kGeneratePath, [](const backend::Call&) { return Reply::fail(1, "积分不足"); });
    VirtualHumanCreationDialog* form = openForm();
    startGeneration(form);
    form->waitingDialog()->countdown()->setElapsedMs(120'000);
    ASSERT_TRUE(test::spinUntil([&] { return !form->isDialogShowing(); }));
    // The button works again once the first dialog is gone, and the press opens a new dialog and
    // sends a second request.
    click(form->generateButton());
    EXPECT_TRUE(form->waitingDialog());
    // Waiting for two requests as well as for the end of generating keeps the first answer alone
    // from satisfying the wait.
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(kGeneratePath) == 2 && !form->isGenerating(); }));
    EXPECT_TRUE(waitForToast(QStringLiteral("积分不足")));
    EXPECT_FALSE(form->generatedVirtualHuman());
    EXPECT_TRUE(test::spinUntil([&] { return ModalPanel::openPanels().empty(); }));
}

TEST_F(GenerationDialogTest, finishReloadsTheListOntoTheCreateEntryAndRefreshesThePoints)
{
    VirtualHumanCreationDialog* form = openForm();
    startGeneration(form);
    ASSERT_TRUE(waitForAnswer(form));
    // Both counts are taken before the press, since the list and the points may have been asked
    // for earlier.
    const std::size_t lists = requestCount(kListPath);
    const std::size_t powers = requestCount(UserBloc::kPowerPath);
    click(form->finishButton());
    EXPECT_TRUE(toastShown(QStringLiteral("虚拟人已保存成功！")));
    // "Not loading" is also true before the reload begins, so a new request must have been
    // recorded too.
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(kListPath) > lists && !m_list->state().isLoading; }));
    EXPECT_EQ(m_list->state().selectedIndex, kCreateEntry);
    EXPECT_TRUE(waitForRequests(UserBloc::kPowerPath, powers + 1));
    const auto& personas = m_list->state().virtualHumans;
    EXPECT_TRUE(std::any_of(personas.begin(), personas.end(), [](const VirtualHumanPtr& p) { return p->id.startsWith(QStringLiteral("vh-own-gen-")); }));
}

TEST_F(GenerationDialogTest, closingTheFormWhileWaitingClosesItsDialog)
{
    VirtualHumanCreationDialog* form = openForm();
    startGeneration(form);
    QPointer<GenerationWaitingDialog> dialog = form->waitingDialog();
    ASSERT_TRUE(dialog);
    // The form goes while its request is under way. Its dialog must go with it, yet the request
    // still reaches the back end, and the answer finds no form.
    delete form;
    EXPECT_TRUE(dialog.isNull() || dialog->isDisposed());
    EXPECT_TRUE(test::spinUntil([&] { return ModalPanel::openPanels().empty(); }));
    EXPECT_TRUE(waitForRequests(kGeneratePath, 1));
}

} // namespace
} // namespace ltt::virtual_humans
