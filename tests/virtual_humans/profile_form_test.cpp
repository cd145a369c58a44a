/*
 * Drives the create and edit forms with clicks and key strokes in a window, then inspects the
 * requests that reached the test back end. A form is first placed and left to load its domain
 * options, because the chips are needed before it can be filled in. Saving finishes later than the
 * click, so the tests run the event loop until a toast, a list reload or the finished signal
 * arrives and only then read the recorded bodies. The persona list state is shared with the forms,
 * which is how a save or a cancel shows up as a reload.
 */
#include "making_fixture.h"

#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/lottie_view.h"
#include "virtual_humans/ui/persona_making_controls.h"
#include "virtual_humans/ui/virtual_human_attributes_editor.h"
#include "virtual_humans/ui/virtual_human_profile_form.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Json;
using backend::Reply;

class ProfileFormTest : public test::PersonaMakingTest {
protected:
    // Hands back the concrete form type, so callers can use members of either form. Clicking
    // domains before the spinner is gone would find no loaded options.
    template <typename Form>
    Form* ready(Form* form)
    {
        place(form);
        EXPECT_TRUE(test::spinUntil([&] { return !form->domainPicker()->showsSpinner(); }));
        return form;
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // A name that matches no chip clicks nothing and reports nothing here; the mistake would only
    // show later in the ids that are sent.
    static void chooseDomain(VirtualHumanProfileForm* form, const QString& name)
    {
        for (DomainChip* c : form->domainPicker()->chips())
            if (c->label() == name)
                click(c);
    }

    // Picks 生活 before 科技, so the request must carry "3" ahead of "1", in the order chosen. The
    // spaces around the name let the tests tell the trimmed value that is sent from the untouched
    // text in the field.
    static void fillIn(VirtualHumanProfileForm* form)
    {
        click(form->avatarTiles()[1]);
        form->nameField()->insert(QStringLiteral(" 苏晴 "));
        form->genderSelect()->choose(QStringLiteral("女"));
        QTest::keyClicks(form->ageField(), QStringLiteral("27"));
        chooseDomain(form, QStringLiteral("生活"));
        chooseDomain(form, QStringLiteral("科技"));
        form->introductionField()->insert(QStringLiteral("爱旅行的作者"));
        form->styleField()->insert(QStringLiteral("轻松"));
    }

    // Personas whose third is the user's own, with an animation and a sex the forms do not offer.
    VirtualHumanPtr ownPersonaAtTwo()
    {
        Json own = persona("vh-own-7", demoUserId(), "阿远");
        own["animation"] = "assets/images/lottie/ai_virtual_retired_style.json";
        own["sex"] = "其他";
        own["age"] = 33;
        own["dialogue"] = "讲历史";
        own["personality"] = "沉稳";
        own["domains"] = Json::array({{{"id", 2}, {"name", "财经"}}, {{"id", 3}, {"name", "生活"}}});
        // The property is handed over as JSON text, so the edit form starts from a career it must
        // send back.
        own["property"] = Json {{"career", {{"industry", "出版"}}}}.dump();
        setPersonas(Json::array({persona("s1", "0"), persona("s2", "0"), own}));
        // Init starts the load, and the persona can be taken from index 2 only once all three have
        // arrived and loading is over.
        m_list->add(ai_virtual_human_event::Init {});
        EXPECT_TRUE(test::spinUntil([&] { return m_list->state().virtualHumans.size() == 3 && !m_list->state().isLoading; }));
        return m_list->state().virtualHumans.at(2);
    }
};

TEST_F(ProfileFormTest, theAgeFieldKeepsAtMostAHundredAndCutsOnceAChange)
{
    auto* form = ready(new VirtualHumanCreateForm);
    QLineEdit* age = form->ageField();
    // Keys arrive one by one. Typing "101" passes through "10", and the last 1 makes 101, which is
    // cut back to "10". In "4a5" the letter never gets into the field, leaving "45".
    const std::pair<const char*, const char*> typed[] = {{"101", "10"}, {"100", "100"}, {"0", "0"}, {"4a5", "45"}};
    for (const auto& [keys, kept] : typed) {
        age->clear();
        QTest::keyClicks(age, QString::fromLatin1(keys));
        EXPECT_EQ(age->text(), QString::fromLatin1(kept)) << keys;
    }
    age->clear();
    // With only one change there is only one cut: "1234" becomes "123". The field's own correction
    // does not set off another cut, although 123 is still above 100.
    age->insert(QStringLiteral("1234")); // a paste is one change
    EXPECT_EQ(age->text(), QStringLiteral("123"));
}

TEST_F(ProfileFormTest, savingAnEmptyFormReportsOnlyTheMissingAvatar)
{
    auto* form = ready(new VirtualHumanCreateForm);
    click(form->saveButton());
    const std::vector<ShownToast> toasts = shownToasts(m_window.get());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.front().message, QStringLiteral("请选择一个人物形象"));
    // The checks run before anything is sent, so a refused form causes no request at all.
    EXPECT_EQ(requestCount(kCreatePath), 0u);
}

TEST_F(ProfileFormTest, createSendsOneRequestInOrderEvenWhenPressedTwice)
{
    auto* form = ready(new VirtualHumanCreateForm);
    fillIn(form);
    // Counted before saving, so the reload caused by the save can be told apart from earlier
    // loads.
    const std::size_t lists = requestCount(kListPath);
    click(form->saveButton());
    click(form->saveButton()); // while the first request is under way
    ASSERT_TRUE(waitForToast(QStringLiteral("虚拟人创建成功")));
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(kListPath) > lists && !m_list->state().isLoading; }));
    EXPECT_EQ(requestCount(kCreatePath), 1u);

    const Json body = lastBody(kCreatePath);
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string> {"avatar", "name", "sex", "age", "domain_ids", "dialogue", "personality", "property"}));
    // The second tile was clicked, and this is the animation it stands for.
    EXPECT_EQ(body["avatar"], "assets/images/lottie/ai_virtual_exclusive_women_motobike.json");
    EXPECT_EQ(body["name"], "苏晴");
    EXPECT_EQ(body["sex"], "女");
    EXPECT_EQ(body["age"], 27);
    EXPECT_EQ(body["domain_ids"], Json::array({"3", "1"}));
    EXPECT_EQ(body["dialogue"], "爱旅行的作者");
    EXPECT_EQ(body["personality"], "轻松");
    ASSERT_TRUE(body["property"].is_string());
    // Untouched, the profile goes out as it started: the empty property, basic information unseeded.
    EXPECT_EQ(Json::parse(body["property"].get<std::string>()), VirtualHumanProperty::empty().toJson());

    // The back end parses the property text it receives and keeps an object. The new persona is
    // the last one stored.
    const Json stored = backend::VirtualHumanRoutes::virtualHumans(m_backend).back();
    EXPECT_EQ(stored["name"], "苏晴");
    EXPECT_TRUE(stored["property"].is_object());
}

TEST_F(ProfileFormTest, editPreselectsItsDomainsAndSendsUnknownAnimationAndSexBackUnchanged)
{
    const VirtualHumanPtr own = ownPersonaAtTwo();
    int done = 0;
    // The 2 is the persona's place in the list, which the form selects again after saving. The
    // callback counts how often the form says it is finished.
    auto* form = ready(new VirtualHumanEditForm(own, 2, [&] { ++done; }));
    ASSERT_EQ(form->domainPicker()->selected().size(), 2u);
    EXPECT_EQ(form->domainPicker()->selected()[0]->name, QStringLiteral("财经"));
    // No tile offers the retired animation, so none may look selected, yet the save below must
    // still send the original path.
    for (AvatarTile* tile : form->avatarTiles())
        EXPECT_FALSE(tile->isSelected());
    EXPECT_EQ(form->ageField()->text(), QStringLiteral("33"));
    EXPECT_TRUE(form->attributesEditor()->isExpanded());

    // Moves the selection away first; otherwise finding index 2 afterwards would not show that the
    // save had set it.
    m_list->add(ai_virtual_human_event::SetSelectedIndex {kCreateEntry});
    const std::size_t lists = requestCount(kListPath);
    click(form->saveButton());
    click(form->saveButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("虚拟人更新成功")));
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(kListPath) > lists && !m_list->state().isLoading; }));
    EXPECT_EQ(requestCount(kUpdatePath), 1u);
    EXPECT_EQ(m_list->state().selectedIndex, 2);
    EXPECT_EQ(done, 1);
    const Json body = lastBody(kUpdatePath);
    EXPECT_EQ(body.begin().key(), "id");
    EXPECT_EQ(body["id"], "vh-own-7");
    EXPECT_EQ(body["avatar"], "assets/images/lottie/ai_virtual_retired_style.json");
    EXPECT_EQ(body["sex"], "其他");
    // The numeric ids 2 and 3 of the record go out as texts, in the order the record holds them.
    EXPECT_EQ(body["domain_ids"], Json::array({"2", "3"}));
    EXPECT_EQ(Json::parse(body["property"].get<std::string>())["career"]["industry"], "出版");
}

TEST_F(ProfileFormTest, aRefusedUpdateShowsItsMessageAndCancelOnlyReloads)
{
    const VirtualHumanPtr own = ownPersonaAtTwo();
    // Replaces the back end's own update with a refusal, so the form has to deal with a failure
    // message.
    m_backend.route("POST", kUpdatePath, [](const backend::Call&) { return Reply::fail(1, "名称已存在"); });
    int done = 0;
    auto* form = ready(new VirtualHumanEditForm(own, 2, [&] { ++done; }));
    click(form->saveButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("Exception: 名称已存在")));
    // A refused save must not report that the form is done, and saving has to end so that the user
    // can try again.
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(form->isSaving());

    // Taken after the failed save, so the increase can only come from cancelling. The update count
    // stays at 1, as cancelling sends no changes.
    const std::size_t lists = requestCount(kListPath);
    click(form->cancelButton());
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(kListPath) > lists && !m_list->state().isLoading; }));
    EXPECT_EQ(m_list->state().selectedIndex, 2);
    EXPECT_EQ(requestCount(kUpdatePath), 1u);
}

TEST_F(ProfileFormTest, onlyASuccessfulCreateSaysSoAndReloadsEveryFailureKeepsWhatWasTyped)
{
    // Success first: every later row replaces the back end's own create.
    std::vector<test::RefusedAnswer> rows = test::refusedAnswers();
    // The blank Reply in this row is never used, because no route is replaced when the row should
    // succeed.
    rows.insert(rows.begin(), {"success", Reply(), std::nullopt});
    for (const test::RefusedAnswer& row : rows) {
        SCOPED_TRACE(row.what);
        const bool succeeds = std::string_view(row.what) == "success";
        // The lambda holds its own copy of the reply, so the route does not depend on the loop's
        // row.
        if (!succeeds)
            m_backend.route("POST", kCreatePath, [reply = row.reply](const backend::Call&) { return reply; });
        auto* form = ready(new VirtualHumanCreateForm);
        fillIn(form);
        // The spy is attached before the click so that the signal cannot be missed. It is expected
        // once per attempt, whether the save succeeds or fails.
        QSignalSpy finished(form, &VirtualHumanProfileForm::saveFinished);
        const std::size_t creates = requestCount(kCreatePath);
        const std::size_t lists = requestCount(kListPath);
        click(form->saveButton());
        ASSERT_TRUE(test::spinUntil([&] { return finished.size() == 1; }));

        ASSERT_EQ(requestCount(kCreatePath), creates + 1);
        EXPECT_EQ(lastBody(kCreatePath)["name"], "苏晴");
        const std::vector<ShownToast> toasts = shownToasts(m_window.get());
        ASSERT_FALSE(toasts.empty());
        if (succeeds) {
            EXPECT_EQ(toasts.front().message, QStringLiteral("虚拟人创建成功"));
            EXPECT_TRUE(test::spinUntil([&] { return requestCount(kListPath) > lists && !m_list->state().isLoading; }));
        } else {
            EXPECT_EQ(toasts.front().kind, ToastKind::error);
            // A row without its own message expects the general text 创建虚拟人失败 after the prefix.
            EXPECT_EQ(toasts.front().message, QStringLiteral("Exception: ") + row.message.value_or(QStringLiteral("创建虚拟人失败")));
            // Without a new persona there is nothing to reload, and the name keeps even its outer
            // spaces for another attempt.
            EXPECT_EQ(requestCount(kListPath), lists);
            EXPECT_EQ(form->nameField()->text(), QStringLiteral(" 苏晴 "));
            EXPECT_FALSE(form->isSaving());
        }
        // Each row fills in a new form, so nothing typed for one row carries over into the next.
        delete form;
    }
}

TEST_F(ProfileFormTest, theAvatarArrowsFollowTheStrip)
{
    // The window is made narrow so that the tiles do not all fit; the right arrow is there only
    // while more of the strip lies that way.
    m_window->resize(700, 800);
    auto* form = ready(new VirtualHumanCreateForm);
    EXPECT_FALSE(form->scrollLeftButton()->isVisible());
    EXPECT_TRUE(form->scrollRightButton()->isVisible());
    click(form->scrollRightButton());
    QScrollBar* bar = form->avatarStrip()->horizontalScrollBar();
    // One press moves the strip from 0 to 150. The test waits for the value because the strip need
    // not arrive there at once.
    ASSERT_TRUE(test::spinUntil([&] { return bar->value() == 150; }));
    EXPECT_TRUE(test::spinUntil([&] { return form->scrollLeftButton()->isVisible(); }));
    // At the far end there is nothing more to show on the right, so that arrow has to go without
    // further waiting.
    bar->setValue(bar->maximum());
    EXPECT_FALSE(form->scrollRightButton()->isVisible());
    // Only the chosen tile plays in the create form.
    click(form->avatarTiles()[0]);
    EXPECT_TRUE(form->avatarTiles()[0]->animation()->isPlaying());
    EXPECT_FALSE(form->avatarTiles()[1]->animation()->isPlaying());
}

} // namespace
} // namespace ltt::virtual_humans
