/*
 * Drives the dialog that creates or edits a studio through its fields and submit button, against a
 * fake back end. A submit sends a POST for a new studio or a PUT for an existing one; on success
 * the studio goes to the callback, which the fixture records in m_handed. The answer comes later,
 * so tests spin the event loop until a visible sign of it appears before checking anything else.
 * Two tests hold the answer back to close the dialog in the middle of a submit. The field checks
 * are plain functions and are tested from a table without a dialog.
 */
#include "detail_fixture.h"

#include "studio/studios/ui/detail/create_studio_dialog.h"

#include <QPointer>

namespace ltt::studio::test {
namespace {

using backend::Json;

TEST(StudioFormChecks, countTrimmedUtf16UnitsAgainstTheirBounds)
{
    // A check returns nullopt for accepted text and the message to show otherwise. Lengths are
    // taken after trimming: " a " is three units long but counts as one, below the minimum of two.
    // The character 0x4E00 is one UTF-16 unit, so 50 of them just fit a name and 51 don't. Blank
    // text gets the "please enter" message, not the one for a short name. For the member maximum,
    // fractions and letters get the same message as numbers outside 1 to 50.
    const struct {
        std::optional<QString> (*check)(const QString&);
        QString text;
        std::optional<QString> message;
    } cases[] = {
        {studioNameValidator, QStringLiteral(" a "), QStringLiteral("工作室名称至少2个字")},
        {studioNameValidator, QString(50, QChar(0x4E00)), std::nullopt},
        {studioNameValidator, QString(51, QChar(0x4E00)), QStringLiteral("工作室名称不超过50个字")},
        {studioNameValidator, QStringLiteral("   "), QStringLiteral("请输入工作室名称")},
        {studioDescriptionValidator, QString(10, QChar(0x4E00)), std::nullopt},
        {studioDescriptionValidator, QString(9, QChar(0x4E00)), QStringLiteral("工作室描述至少10个字")},
        {studioDescriptionValidator, QString(201, QLatin1Char('d')), QStringLiteral("工作室描述不超过200个字")},
        {maxMembersValidator, QStringLiteral("0"), QStringLiteral("最大成员数应在1到50之间")},
        {maxMembersValidator, QStringLiteral("51"), QStringLiteral("最大成员数应在1到50之间")},
        {maxMembersValidator, QStringLiteral("1.5"), QStringLiteral("最大成员数应在1到50之间")},
        {maxMembersValidator, QStringLiteral("ab"), QStringLiteral("最大成员数应在1到50之间")},
        {maxMembersValidator, QStringLiteral(" 7 "), std::nullopt},
        {maxMembersValidator, QString(), QStringLiteral("请输入最大成员数")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.check(c.text), c.message) << c.text.toStdString();
}

class CreateStudioDialogTest : public DetailTest {
protected:
    // Pass nullopt to create and a studio to edit. The dialog works on the page's own
    // managementCubit, so tests can read the outcome of a submit from that state even after the
    // dialog is gone.
    CreateStudioDialog* open(std::optional<Studio> studio)
    {
        return openCreateStudioDialog(m_window.get(), std::move(studio), &m_page->managementCubit(),
                                      [this](const Studio& s) { m_handed.push_back(s); });
    }
    // Studios given to the callback, in order. Tests wait for it to fill as the sign of a
    // successful submit, so it has to be empty before each one.
    std::vector<Studio> m_handed;
};

TEST_F(CreateStudioDialogTest, aCreationSendsTheFiveKeysWithTheDefaultsAndTheTrimmedMaximum)
{
    CreateStudioDialog* dialog = open(std::nullopt);
    // The spaces around the name and the maximum must not reach the request: the body below has
    // the bare name and the number 7.
    dialog->nameField()->setText(QStringLiteral("  新的工作室 "));
    dialog->descriptionField()->setText(QStringLiteral("一个用来测试创建流程的工作室"));
    dialog->maxMembersField()->setText(QStringLiteral(" 7 "));
    click(dialog->submitButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_handed.empty(); }));
    const auto posts = sent("POST", StudioApiServiceImpl::kStudiosPath);
    ASSERT_EQ(posts.size(), 1u);
    // A creation sends cover_image_url as an explicit null, unlike an edit of a studio without a
    // cover, which leaves the key out.
    EXPECT_EQ(posts[0].json(), Json::parse(R"({"name": "新的工作室", "description": "一个用来测试创建流程的工作室",
        "cover_image_url": null, "collaboration_mode": "intelligent",
        "settings": {"auto_task_assignment": true, "enable_notifications": true, "allow_member_invites": false,
                     "max_members": 7, "custom_settings": {}}})"));
    EXPECT_EQ(m_handed[0].name, QStringLiteral("新的工作室"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("工作室创建成功")));
    EXPECT_FALSE(openDialog<CreateStudioDialog>());
}

TEST_F(CreateStudioDialogTest, aFailedCheckSendsNothingAndShowsTheMessageUnderTheField)
{
    CreateStudioDialog* dialog = open(std::nullopt);
    dialog->nameField()->setText(QStringLiteral("a"));
    // Exactly ten characters, the shortest description accepted, so the name is the one field at
    // fault and the description must show no error.
    dialog->descriptionField()->setText(QString(10, QChar(0x4E00)));
    click(dialog->submitButton());
    EXPECT_EQ(dialog->nameField()->shownError(), QStringLiteral("工作室名称至少2个字"));
    EXPECT_FALSE(dialog->descriptionField()->shownError());
    // Checked right after the click without spinning, as a failed check has to stop the submit
    // before it starts.
    EXPECT_FALSE(dialog->isSubmitting());
    EXPECT_TRUE(sent("POST", StudioApiServiceImpl::kStudiosPath).empty());
}

TEST_F(CreateStudioDialogTest, anEditKeepsTheStudiosOtherSettingsAndSendsNoCoverItDoesNotHave)
{
    // These values differ from the defaults a creation sends, so an edit that fell back to those
    // defaults would show up in the body.
    changeStoredStudio([](Json& s) {
        s["settings"]["allow_member_invites"] = true;
        s["settings"]["enable_notifications"] = false;
        s["settings"]["custom_settings"] = {{"tone", "calm"}};
    });
    // The changed settings have to be loaded into the page before the dialog opens, since the
    // dialog starts from the studio it is given.
    finish(m_page->detailCubit().loadStudio(QString::fromLatin1(kStudioId)));
    CreateStudioDialog* dialog = open(studio());
    EXPECT_EQ(dialog->nameField()->text(), studio().name);
    dialog->maxMembersField()->setText(QStringLiteral("12"));
    click(dialog->submitButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_handed.empty(); }));
    const auto puts = sent("PUT", studioPath());
    ASSERT_EQ(puts.size(), 1u);
    const Json body = puts[0].json();
    EXPECT_FALSE(body.contains("cover_image_url"));
    // Of all the settings, max_members alone changes; the others go back as they were stored,
    // custom ones included.
    EXPECT_EQ(body["settings"], Json::parse(R"({"auto_task_assignment": true, "enable_notifications": false,
        "allow_member_invites": true, "max_members": 12, "custom_settings": {"tone": "calm"}})"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("工作室更新成功")));
    EXPECT_TRUE(m_handed[0].settings.allowMemberInvites);
}

// A refused create or edit used to close the dialog and drop the typed name and description.
TEST_F(CreateStudioDialogTest, aRefusalKeepsTheDialogOpenWithWhatWasTypedAndASecondTryCloses)
{
    struct Row {
        const char* name;
        bool editing;
        const char* method;
        QString shown;
    };
    // The shown text is nested: the dialog's prefix, then the operation's text, then the server's
    // reason, with "Exception: " before each of the last two.
    const Row rows[] = {
        {"create", false, "POST", QStringLiteral("操作失败: Exception: 创建工作室失败: Exception: 名称已被使用")},
        {"edit", true, "PUT", QStringLiteral("操作失败: Exception: 更新工作室失败: Exception: 名称已被使用")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The create row ends with a studio in the list, which would make the edit row's wait for
        // success end at once.
        m_handed.clear();
        const std::string path = row.editing ? studioPath() : std::string(StudioApiServiceImpl::kStudiosPath);
        refuse(row.method, path, "名称已被使用");
        // A QPointer becomes null when the dialog is destroyed, so the wait below can test it
        // instead of reading a deleted object.
        QPointer<CreateStudioDialog> dialog = open(row.editing ? std::optional<Studio>(studio()) : std::nullopt);
        dialog->nameField()->setText(QStringLiteral("改过的名字"));
        dialog->descriptionField()->setText(QStringLiteral("一段改过的工作室介绍文字"));
        click(dialog->submitButton());
        ASSERT_TRUE(ltt::test::spinUntil([&] { return toastTexts().count(row.shown) == 1; }));
        // The toast alone doesn't show that the submit has ended. The second click has to wait
        // until the dialog is out of its submitting state.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return dialog && !dialog->isSubmitting(); }));
        EXPECT_EQ(openDialog<CreateStudioDialog>(), dialog.data());
        EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("改过的名字"));
        EXPECT_EQ(dialog->descriptionField()->text(), QStringLiteral("一段改过的工作室介绍文字"));
        EXPECT_TRUE(m_handed.empty());
        // Once the open dialog has shown the refusal, the error is gone from the state. When the
        // dialog was closed first, the error stays there, and a later test relies on that.
        EXPECT_FALSE(m_page->managementCubit().state().errorMessage);

        // The back end takes the same request now, answering the studio as it was sent.
        m_backend.route(row.method, path, [this](const backend::Call& call) {
            // The answer starts from a copy of the stored studio, so it has the fields the request
            // lacks, such as the id. Each key of the body then replaces the stored one whole,
            // settings included. The back end's own store isn't changed.
            Json stored;
            for (const Json& s : backend::StudioRoutes::studios(m_backend))
                if (s.value("id", std::string()) == kStudioId)
                    stored = s;
            for (const auto& [key, value] : call.body.items())
                stored[key] = value;
            return backend::Reply::ok(stored);
        });
        click(dialog->submitButton());
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_handed.empty(); }));
        EXPECT_TRUE(ltt::test::spinUntil([&] { return !openDialog<CreateStudioDialog>(); }));
        EXPECT_EQ(m_handed[0].name, QStringLiteral("改过的名字"));
        // The refused and the accepted request are both counted. The last one must still carry the
        // typed description, which shows that the second try didn't need it typed again.
        EXPECT_EQ(sent(row.method, path).size(), 2u);
        EXPECT_EQ(sent(row.method, path).back().json()["description"], "一段改过的工作室介绍文字");
    }
}

TEST_F(CreateStudioDialogTest, aDialogClosedDuringItsSubmitCallsNothingBack)
{
    // Shared ownership keeps the flag alive for as long as the held route may read it, and the
    // atomic allows that read to come from another thread.
    auto released = std::make_shared<std::atomic<bool>>(false);
    holdRefusing("PUT", studioPath(), released);
    CreateStudioDialog* dialog = open(studio());
    click(dialog->submitButton());
    // The request has to have arrived before the dialog closes; otherwise the test wouldn't cover
    // a close during a submit.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !sent("PUT", studioPath()).empty(); }));
    closeModalPanel(dialog);
    *released = true;
    // That nothing happened can't be waited for, so the test waits for the cubit to finish with an
    // error. Before that point an empty list and no toast would prove nothing.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_page->managementCubit().state().isLoading
                                                   && m_page->managementCubit().state().errorMessage; }));
    EXPECT_TRUE(m_handed.empty());
    EXPECT_TRUE(toastTexts().isEmpty());
}

// The close button stays usable while a create runs; a studio made after it was pressed used to
// reach no one, so the user saw no new studio and made it again.
TEST_F(CreateStudioDialogTest, aStudioCreatedAfterTheDialogClosedStillReachesTheListWithoutAToast)
{
    auto released = std::make_shared<std::atomic<bool>>(false);
    // The answer is held as in the test before, but it is a success once released.
    m_backend.holdAnswers("POST", StudioApiServiceImpl::kStudiosPath, [released] { return released->load(); });
    CreateStudioDialog* dialog = open(std::nullopt);
    dialog->nameField()->setText(QStringLiteral("关上后建成"));
    dialog->descriptionField()->setText(QStringLiteral("一个在对话框关上之后才建成的工作室"));
    click(dialog->submitButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !sent("POST", StudioApiServiceImpl::kStudiosPath).empty(); }));
    closeModalPanel(dialog);
    *released = true;
    // The callback runs although the dialog is closed. After a refusal it must stay silent; here
    // it has a new studio to deliver.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_handed.empty(); }));
    EXPECT_EQ(m_handed.size(), 1u);
    EXPECT_EQ(m_handed[0].name, QStringLiteral("关上后建成"));
    // The cubit keeps the new studio too, so the result can be read from its state as well as from
    // the callback.
    ASSERT_TRUE(m_page->managementCubit().state().createdStudio);
    EXPECT_EQ(m_page->managementCubit().state().createdStudio->name, QStringLiteral("关上后建成"));
    EXPECT_TRUE(toastTexts().isEmpty()) << toastTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace ltt::studio::test
