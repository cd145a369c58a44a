/*
 * Plays a user who renames themselves, changes the icon or signs out on the profile page, and
 * compares what the page shows with what the back end received and stored. An accepted rename or
 * icon brings a success toast and, about a second later, a relaunch, which the fixture counts
 * instead of performing. Tests that expect no relaunch therefore wait 1300 ms before they look at
 * the count. Signal spies are set up before the action, so an early answer isn't missed.
 */
#include "settings_fixture.h"

#include "core/relaunch.h"
#include "core/service_registry.h"
#include "core/user_session.h"
#include "kit/buttons.h"
#include "kit/text_fields.h"
#include "local-backend/settings_routes.h"
#include "settings/settings_user_bloc.h"
#include "settings/user_icon_dialog.h"
#include "settings/user_page.h"
#include "shell/router.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::settings {
namespace {

class UserPageTest : public test::SettingsTest {
protected:
    // Waits until the opening refresh has been requested, so a test's own change comes after it.
    // The result of the wait is dropped: a timeout here doesn't fail the test by itself.
    UserPage* page(std::function<void()> onLogout = {})
    {
        auto* p = host(new UserPage(demoProfile(), std::move(onLogout)));
        // The page refreshes the user when it opens.
        test::spinUntil([&] { return !m_backend.requests("/api/v1/get-user").empty(); });
        return p;
    }

    // Types a name and leaves the field, as a user does.
    static void rename(UserPage* p, const QString& name)
    {
        // The focus events are sent straight to the line edit, so the test doesn't depend on the
        // window really having focus. Losing focus is what commits the name; setting the text
        // alone sends nothing.
        QLineEdit* edit = p->nameField()->field()->lineEdit();
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(edit, &in);
        edit->setText(name);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
    }

    std::string storedName() const
    {
        // Reads the back end's own copy rather than the page's; a missing field reads as empty.
        return m_backend.userProfile(backend::LocalBackend::kDemoUserId).value("username", std::string());
    }
    std::string storedIcon() const
    {
        return m_backend.userProfile(backend::LocalBackend::kDemoUserId).value("icon_url", std::string());
    }
    std::size_t updates() const { return m_backend.requests("/api/v1/update-user").size(); }

    // Null when the click opened no panel or the panel holds no icon dialog.
    UserIconDialog* openIcons(UserPage* p)
    {
        click(p->avatar());
        return topPanel() ? topPanel()->findChild<UserIconDialog*>() : nullptr;
    }
};

TEST_F(UserPageTest, ARenameThatTakesShowsTheToastAndRelaunchesASecondLater)
{
    UserPage* p = page();
    QSignalSpy answered(p, &UserPage::changeAnswered);
    rename(p, QStringLiteral("小岚同学"));
    ASSERT_TRUE(answered.wait(5000));
    // The signal's first argument says whether the back end accepted the change.
    EXPECT_TRUE(answered.front().front().toBool());
    EXPECT_EQ(storedName(), "小岚同学");
    // Both fields travel in every update, and the one not being changed goes as an empty string.
    const auto sent = m_backend.requests("/api/v1/update-user").front().json();
    EXPECT_EQ(sent, (backend::Json {{"username", "小岚同学"}, {"icon_url", ""}}));
    EXPECT_TRUE(hasToast(ToastKind::success, translate(QStringLiteral("settings.user.updateSuccess"))));
    // The toast is already up while the relaunch is still pending.
    EXPECT_EQ(relaunches(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
    // The holder shows the profile the back end answers after the rename.
    ASSERT_TRUE(test::spinUntil([&] { return p->bloc()->state().userProfile.username == QStringLiteral("小岚同学"); }));
}

TEST_F(UserPageTest, TheRelaunchAfterARenameKeepsThePageTheWindowShows)
{
    // Plain labels stand in for the pages, as only the current path matters here.
    const auto label = [](const RouteExtra&) -> QWidget* { return new QLabel; };
    Router router({{QStringLiteral("/my"), QStringLiteral("my"), RoutePlacement::shell, label},
                   {QStringLiteral("/history"), QStringLiteral("history"), RoutePlacement::shell, label}});
    // The kept route is then taken once and dropped, so a value left from earlier can't pass for
    // the one this relaunch keeps.
    router.go(QStringLiteral("/history"));
    (void)takeKeptRoute();
    UserPage* p = page();
    rename(p, QStringLiteral("小岚同学"));
    ASSERT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
    EXPECT_EQ(takeKeptRoute(), std::optional<QString>(QStringLiteral("/history")));
    // Taking the route also empties it, so a second take finds nothing.
    EXPECT_EQ(takeKeptRoute(), std::nullopt);
}

TEST_F(UserPageTest, ARefusedRenameShowsTheServersMessageAndNeverRelaunches)
{
    UserPage* p = page();
    QSignalSpy answered(p, &UserPage::changeAnswered);
    // Longer than the back end accepts, so the refusal comes from the server and its text is what
    // the toast shows.
    rename(p, QStringLiteral("一个非常非常非常非常非常非常非常非常长的名字啊"));
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_FALSE(answered.front().front().toBool());
    EXPECT_TRUE(hasToast(ToastKind::error, QString::fromUtf8(backend::SettingsRoutes::kNameTooLong)));
    EXPECT_FALSE(hasToast(ToastKind::success, translate(QStringLiteral("settings.user.updateSuccess"))));
    // Outlasts the one-second delay, so a relaunch wrongly scheduled would have been counted by
    // now.
    test::spinFor(1300);
    EXPECT_EQ(relaunches(), 0);
    EXPECT_EQ(storedName(), "演示用户");

    // Leaving the field again tries again.
    QLineEdit* edit = p->nameField()->field()->lineEdit();
    // Only the focus loss is repeated, with the text left alone. The refused name still counts as
    // a change, so a second request goes out.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(updates(), 2u);
}

TEST_F(UserPageTest, LeavingTheFieldUnchangedOrEmptiedSendsNothing)
{
    UserPage* p = page();
    // First the name the user already has, then an empty one: neither is worth a request.
    rename(p, demoProfile().username);
    rename(p, QString());
    test::spinFor(300);
    EXPECT_EQ(updates(), 0u);
    // The emptied field gets the current name back.
    EXPECT_EQ(p->nameField()->field()->text(), demoProfile().username);
    EXPECT_EQ(relaunches(), 0);
}

TEST_F(UserPageTest, PickingAnIconSendsItAndRelaunchesOnceItTook)
{
    UserPage* p = page();
    UserIconDialog* dialog = openIcons(p);
    ASSERT_NE(dialog, nullptr);
    ASSERT_GE(dialog->tiles().size(), 13u);
    // The first tile stands for "no icon", which is why its icon is empty and why it is
    // highlighted for a user without one.
    EXPECT_TRUE(dialog->tiles().front()->icon().isEmpty());
    EXPECT_TRUE(dialog->tiles().front()->isHighlighted()); // no icon yet
    QSignalSpy answered(p, &UserPage::changeAnswered);
    click(dialog->tile(QStringLiteral("cat")));
    // The dialog closes on the click, before the back end has answered.
    EXPECT_EQ(topPanel(), nullptr);
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(storedIcon(), "cat");
    EXPECT_EQ(m_backend.requests("/api/v1/update-user").front().json(), (backend::Json {{"username", ""}, {"icon_url", "cat"}}));
    EXPECT_TRUE(hasToast(ToastKind::success, translate(QStringLiteral("settings.user.updateSuccess"))));
    ASSERT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
}

TEST_F(UserPageTest, ARefusedIconShowsTheMessageWithoutRelaunch)
{
    // Replaces the normal route, so the failure and its message are fixed by the test.
    m_backend.route("POST", "/api/v1/update-user", [](const backend::Call&) { return backend::Reply::fail(7, "头像服务维护中"); });
    UserPage* p = page();
    QSignalSpy answered(p, &UserPage::changeAnswered);
    click(openIcons(p)->tile(QStringLiteral("dog")));
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(hasToast(ToastKind::error, QStringLiteral("头像服务维护中")));
    test::spinFor(1300);
    EXPECT_EQ(relaunches(), 0);
}

TEST_F(UserPageTest, TheCurrentIconOnlyClosesAndRemovalNeitherToastsNorRelaunches)
{
    // Set before the page is built, so the page already knows "fox" as the current icon.
    m_backend.withState([](backend::Json& state) {
        state["users"][backend::LocalBackend::kDemoUserId]["profile"]["icon_url"] = "fox";
    });
    UserPage* p = page();
    UserIconDialog* dialog = openIcons(p);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->tile(QStringLiteral("fox"))->isHighlighted());
    EXPECT_FALSE(dialog->tiles().front()->isHighlighted());
    click(dialog->tile(QStringLiteral("fox")));
    EXPECT_EQ(topPanel(), nullptr);
    test::spinFor(200);
    // Picking the icon already in use closes the dialog without a request.
    EXPECT_EQ(updates(), 0u);

    // The first tile removes the icon. On the wire that is an update with both fields empty.
    click(openIcons(p)->tiles().front());
    ASSERT_TRUE(test::spinUntil([&] { return updates() == 1; }));
    // Waited for separately, since a counted request doesn't yet show that the profile was
    // changed.
    ASSERT_TRUE(test::spinUntil([&] { return storedIcon().empty(); }));
    EXPECT_EQ(m_backend.requests("/api/v1/update-user").front().json(), (backend::Json {{"username", ""}, {"icon_url", ""}}));
    // Long enough for a late toast or a delayed relaunch to show up.
    test::spinFor(1300);
    EXPECT_TRUE(shownToasts().empty());
    EXPECT_EQ(relaunches(), 0);
}

TEST_F(UserPageTest, SignOutAsksFirstThenClearsTheStoredUserAndHandsOver)
{
    int logouts = 0;
    UserPage* p = page([&] { ++logouts; });
    click(p->signOutButton());
    ModalPanel* prompt = topPanel();
    ASSERT_NE(prompt, nullptr);
    auto* confirm = prompt->findChild<ConfirmPrompt*>();
    ASSERT_NE(confirm, nullptr);
    // Cancelling must leave both the callback uncalled and the stored user in place.
    click(confirm->actions()->cancelButton());
    EXPECT_EQ(logouts, 0);
    EXPECT_TRUE(loadStoredUser().has_value());

    click(p->signOutButton());
    // The prompt is looked up again, because the second click on sign out opened a new one.
    click(topPanel()->findChild<ConfirmPrompt*>()->actions()->okButton());
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(loadStoredUser().has_value());
}

TEST_F(UserPageTest, ASignOutThatCannotClearTheStoredUserShowsTheErrorAndStays)
{
    const QString store = dataFolder() + QStringLiteral("/store");
    signInOnAStoreOfItsOwn(store);
    int logouts = 0;
    UserPage* p = page([&] { ++logouts; });
    click(p->signOutButton());
    QWidget* ok = topPanel()->findChild<ConfirmPrompt*>()->actions()->okButton();
    // Blocked only once the prompt is open, so the step that fails is the clearing after OK.
    blockTheStore(store);
    click(ok);
    ServiceRegistry::instance().reset();
    EXPECT_EQ(logouts, 0);
    EXPECT_EQ(relaunches(), 0);
    // Other toasts may be present, so all are searched. Only the start of the message is compared,
    // as the rest may vary.
    bool told = false;
    for (const ShownToast& toast : shownToasts())
        told = told || (toast.kind == ToastKind::error && toast.message.startsWith(QStringLiteral("退出登录失败")));
    EXPECT_TRUE(told);
}

TEST(SettingsUserBloc, EventsPrintTheirKindAndFields)
{
    EXPECT_EQ(textForm(SettingsUserEvent {SettingsUserUpdateUserName {QStringLiteral("A")}}),
              QStringLiteral("SettingsUserEvent.updateUserName(name: A)"));
    EXPECT_EQ(textForm(SettingsUserEvent {SettingsUserRemoveUserIcon {}}), QStringLiteral("SettingsUserEvent.removeUserIcon()"));
    // Two events built separately are equal by value.
    EXPECT_EQ(SettingsUserEvent {SettingsUserInitial {}}, SettingsUserEvent {SettingsUserInitial {}});
}

} // namespace
} // namespace ltt::settings
