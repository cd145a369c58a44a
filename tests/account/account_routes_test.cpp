/*
 * Drives the account screens through the real router, header and dialogs against the local back
 * end, and checks where the user ends up. The fixture installs the account part and runs the
 * service registrations anew for each test, since routes, registry and reset action are
 * process-wide. Tests either host a widget in the shown window or build a route page that they own
 * themselves. Navigation and answers that need the event loop are awaited with spinUntil, while
 * results read straight after a click must be ready when the click returns.
 */
#include "account/account.h"
#include "account/auth_window.h"
#include "account/feedback_page.h"
#include "account/recharge_dialog.h"
#include "account/sign_in_page.h"
#include "account/sign_in_screen.h"
#include "account/sign_up_screen.h"
#include "account/splash_screen.h"
#include "account/workspace_error_screen.h"
#include "account_fixture.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "core/user_bloc.h"
#include "core/user_session.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/toasts.h"
#include "shell/header_bar.h"
#include "shell/root_app.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/user_menu.h"

#include <QTest>

#include <gtest/gtest.h>

namespace ltt::account {
namespace {

class AccountRoutesTest : public test::AccountTest {
protected:
    void SetUp() override
    {
        test::AccountTest::SetUp();
        // Installing comes before runRegistrations(), so that any registration it adds is among
        // those run on the emptied registry.
        installAccount();
        ServiceRegistry::instance().reset();
        ServiceRegistry::instance().runRegistrations();
    }
    void TearDown() override
    {
        // The reset action is static and one test installs a lambda that refers to its local
        // variables; clearing it keeps the next test from calling into a finished one.
        WorkspaceErrorScreen::setResetAction({});
        test::AccountTest::TearDown();
        // The registry is emptied last, after the base has destroyed the window and with it the
        // hosted pages that may still use a service.
        ServiceRegistry::instance().reset();
    }

    // Starts the whole application root at `path` inside the shown window. The window's layout
    // takes the root over as a child, so tests don't delete it.
    RootApp* rootAt(const QString& path)
    {
        RootApp::Options options;
        options.routerConfig = appRouterConfig;
        options.initialPath = path;
        options.animateTheme = false;
        return host(new RootApp(options));
    }

    // The prompt's ok (confirm) or cancel button.
    static void answerPrompt(bool confirm)
    {
        // With no panel open this is null and the ASSERT ends the helper, not the test; the caller
        // then fails on its own expectations.
        ModalPanel* panel = test::topPanel();
        ASSERT_TRUE(panel);
        auto* prompt = panel->findChild<ConfirmPrompt*>();
        ASSERT_TRUE(prompt);
        QTest::mouseClick(confirm ? prompt->actions()->okButton() : prompt->actions()->cancelButton(), Qt::LeftButton);
    }
};

TEST_F(AccountRoutesTest, withNobodyStoredTheStartPathLeadsToSignIn)
{
    RootApp* root = rootAt(QStringLiteral("/"));
    // The start path is only a way station: the router moves on once it has found no stored user,
    // hence the wait.
    ASSERT_TRUE(test::spinUntil([&] { return root->router()->currentPath() == QLatin1String("/SignInScreen"); }));
    EXPECT_TRUE(root->findChild<SignInScreen*>());
}

TEST_F(AccountRoutesTest, aStoredValidUserLandsOnMyWithoutTheSplash)
{
    signInDemoUser();
    int splashes = 0;
    // The real factory is kept for two uses: the counting wrapper still builds the true page with
    // it, and it is put back at the end because the wrapper refers to the local counter.
    const auto splash = routePages().splash;
    routePages().splash = [&splashes, splash] {
        ++splashes;
        return splash();
    };
    RootApp* root = rootAt(QStringLiteral("/"));
    ASSERT_TRUE(test::spinUntil([&] { return root->router()->currentPath() == QLatin1String("/my"); }));
    EXPECT_EQ(splashes, 0);
    routePages().splash = splash;
}

TEST_F(AccountRoutesTest, theSplashAsksOnlyWhenSomebodyIsStored)
{
    auto* splash = host(new SplashScreen);
    // An empty target means that the splash has not decided yet. Each of the three stages needs a
    // new SplashScreen because the stored user has changed in between.
    ASSERT_TRUE(test::spinUntil([&] { return !splash->target().isEmpty(); }));
    EXPECT_EQ(splash->target(), QStringLiteral("/SignInScreen"));
    // With nobody stored there is no token to check, so the decision must be made without a
    // request.
    EXPECT_EQ(requestCount("/api/v1/get-user"), 0u);

    signInDemoUser();
    auto* again = host(new SplashScreen);
    ASSERT_TRUE(test::spinUntil([&] { return !again->target().isEmpty(); }));
    EXPECT_EQ(again->target(), QStringLiteral("/my"));

    UserProfile expired = *loadStoredUser();
    // Only the token is altered, so the profile still loads from the store and it is the back
    // end's refusal that sends the user to sign in.
    expired.token = QStringLiteral("expired-token");
    ASSERT_TRUE(storeUser(expired).ok());
    auto* third = host(new SplashScreen);
    ASSERT_TRUE(test::spinUntil([&] { return !third->target().isEmpty(); }));
    EXPECT_EQ(third->target(), QStringLiteral("/SignInScreen"));
}

TEST_F(AccountRoutesTest, theRoutesBuildTheAccountPages)
{
    // A built route page has no parent here, so the test owns it.
    std::unique_ptr<QWidget> signUp(buildRoutePage(QStringLiteral("/SignUpScreen"), {}));
    // findChild() searches below a widget and never returns the widget itself, so a page that is
    // the root of what was built needs the cast.
    EXPECT_TRUE(signUp->findChild<SignUpScreen*>() || qobject_cast<SignUpScreen*>(signUp.get()));

    std::unique_ptr<QWidget> first(buildRoutePage(QStringLiteral("/feedback"), {}));
    std::unique_ptr<QWidget> second(buildRoutePage(QStringLiteral("/feedback"), {}));
    const auto feedbackPage = [](QWidget* built) {
        auto* page = qobject_cast<FeedbackPage*>(built);
        return page ? page : built->findChild<FeedbackPage*>();
    };
    FeedbackPage* firstPage = feedbackPage(first.get());
    FeedbackPage* secondPage = feedbackPage(second.get());
    ASSERT_TRUE(firstPage && secondPage);
    // Both pages are alive at this point, so different addresses really mean two cubits and not
    // one address used twice.
    EXPECT_NE(firstPage->cubit(), secondPage->cubit()) << "each opening gets a new holder";

    // The route takes its arguments as typed values under these two keys; the message and the
    // workspace id checked below show that both reached the screen.
    QVariantMap extras {{QStringLiteral("error"), QVariant::fromValue(ApiError(ErrorCode::WorkspaceDataNotSync, QStringLiteral("同步失败")))},
                        {QStringLiteral("userFolder"), QVariant::fromValue(UserFolder {QStringLiteral("u1"), QStringLiteral("w1")})}};
    std::unique_ptr<QWidget> error(buildRoutePage(QStringLiteral("/WorkspaceErrorScreen"), extras));
    auto* screen = qobject_cast<WorkspaceErrorScreen*>(error.get());
    if (!screen)
        screen = error->findChild<WorkspaceErrorScreen*>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->messageText(), QStringLiteral("同步失败"));
    EXPECT_EQ(screen->userFolder().workspaceId, QStringLiteral("w1"));
}

TEST_F(AccountRoutesTest, theSignInWindowIsFixedAndStartsAtTheSignInPage)
{
    std::unique_ptr<QWidget> window(createSignInWindow());
    window->show();
    EXPECT_EQ(window->size(), QSize(960, 640));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The factory's result is only known as a QWidget here; the cast relies on it building an
    // AuthWindow.
    auto* authWindow = static_cast<AuthWindow*>(window.get());
    EXPECT_EQ(authWindow->root()->router()->currentPath(), QStringLiteral("/SignInScreen"));
    ASSERT_TRUE(waitForRequests("/api/v1/login-qrcode", 1));

    auto* page = authWindow->findChild<SignInPage*>();
    ASSERT_TRUE(page);
    QTest::mouseClick(page->signUpLink(), Qt::LeftButton);
    // Read without waiting: the link has to change the path within the click itself.
    EXPECT_EQ(authWindow->root()->router()->currentPath(), QStringLiteral("/SignUpScreen"));
}

TEST_F(AccountRoutesTest, theUserMenuSignsOutAtOnceAndRelaunches)
{
    signInDemoUser();
    auto userBloc = std::make_shared<UserBloc>();
    // The header takes the stored profile by dereferencing it, so the sign-in above must have
    // happened.
    auto* header = host(new HeaderBar(*loadStoredUser(), userBloc));
    header->toggleUserMenu();
    ASSERT_TRUE(header->userMenu());
    UserMenuItem* logout = header->userMenu()->item(QStringLiteral("logout"));
    ASSERT_TRUE(logout);
    QTest::mouseClick(logout, Qt::LeftButton);
    // No event loop runs between the click and these checks, so the store must be emptied and the
    // relaunch asked for before the click returns.
    EXPECT_EQ(loadStoredUser(), std::nullopt);
    EXPECT_EQ(relaunches(), 1);
    EXPECT_TRUE(ModalPanel::openPanels().empty()) << "no question asked";
}

TEST_F(AccountRoutesTest, theHeadersRechargeEntryOpensTheDialogWithItsPointsHolder)
{
    signInDemoUser();
    auto userBloc = std::make_shared<UserBloc>();
    auto* header = host(new HeaderBar(*loadStoredUser(), userBloc));
    header->toggleUserMenu();
    QTest::mouseClick(header->userMenu()->item(QStringLiteral("recharge")), Qt::LeftButton);
    ModalPanel* panel = test::topPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(qobject_cast<RechargeDialog*>(panel->content()));
    // The dialog being open is not enough; it must also have begun to load its packages.
    ASSERT_TRUE(waitForRequests("/api/v1/get-recharge-info", 1));
}

TEST_F(AccountRoutesTest, theWorkspaceResetRunsOnlyAfterTheConfirmationThenRelaunches)
{
    std::vector<UserFolder> resets;
    bool succeed = false;
    WorkspaceErrorScreen::setResetAction([&](UserFolder folder) -> QCoro::Task<Status> {
        // The folder is noted before the outcome is chosen, so `resets` counts failed runs too.
        // `succeed` is captured by reference and read anew on each run, which lets the test switch
        // the outcome halfway.
        resets.push_back(folder);
        if (succeed)
            co_return okStatus();
        co_return ApiError(ErrorCode::Internal, QStringLiteral("disk full"));
    });
    const UserFolder folder {QStringLiteral("u1"), QStringLiteral("w1")};
    auto* screen = host(new WorkspaceErrorScreen(ApiError(ErrorCode::InvalidEncryptSecret, QString()), folder));
    EXPECT_FALSE(screen->messageText().isEmpty()) << "an error without a message still says something";

    QTest::mouseClick(screen->resetButton(), Qt::LeftButton);
    answerPrompt(false);
    // A reset started in spite of the cancel would need the event loop to show itself, so the loop
    // gets 30 ms before the list is checked.
    test::spinFor(30);
    EXPECT_TRUE(resets.empty());

    QTest::mouseClick(screen->resetButton(), Qt::LeftButton);
    answerPrompt(true);
    // The toast marks the end of the failed reset. Checking the relaunch count any sooner would
    // pass even if a relaunch were still to come.
    ASSERT_TRUE(test::spinUntil([&] { return !shownToasts(m_window.get()).empty(); }));
    EXPECT_EQ(resets, std::vector<UserFolder> {folder});
    EXPECT_EQ(relaunches(), 0) << "a failed reset does not relaunch";

    succeed = true;
    QTest::mouseClick(screen->resetButton(), Qt::LeftButton);
    answerPrompt(true);
    ASSERT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
    // One failed and one successful run make two; the cancelled prompt added none.
    EXPECT_EQ(resets.size(), 2u);
}

// The texts a widget shows, in its text children.
QStringList shownTextsOf(const QWidget* widget)
{
    QStringList texts;
    // The search goes through all levels of children and doesn't look at visibility, so hidden
    // texts are listed as well.
    for (const AppText* text : widget->findChildren<AppText*>())
        texts << text->text();
    return texts;
}

TEST_F(AccountRoutesTest, theWorkspaceResetPromisesOnlyWhatItDoes)
{
    struct Case {
        bool clears; // a reset action is installed
        const char* hint;
        const char* prompt;
    };
    const Case cases[] = {{false, "workspace.resetHintReloadOnly", "workspace.resetWorkspacePromptReloadOnly"},
                          {true, "workspace.resetHint", "workspace.resetWorkspacePrompt"}};
    for (const Case& c : cases) {
        // The action is set or cleared before the screen is built, so that the screen finds it in
        // its final state when it picks its hint.
        if (c.clears)
            WorkspaceErrorScreen::setResetAction([](UserFolder) -> QCoro::Task<Status> { co_return okStatus(); });
        else
            WorkspaceErrorScreen::setResetAction({});
        auto* screen = host(new WorkspaceErrorScreen(ApiError(ErrorCode::InvalidEncryptSecret, QString()), UserFolder {}));
        EXPECT_TRUE(shownTextsOf(screen).contains(translate(QString::fromLatin1(c.hint)))) << c.hint;
        QTest::mouseClick(screen->resetButton(), Qt::LeftButton);
        ModalPanel* panel = test::topPanel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(shownTextsOf(panel).contains(translate(QString::fromLatin1(c.prompt)))) << c.prompt;
        // The counter runs on through both cases, from 0 to 1 and then from 1 to 2, so each case
        // compares with its own start. The first shows that confirming relaunches even with no
        // reset action.
        const int before = relaunches();
        answerPrompt(true);
        ASSERT_TRUE(test::spinUntil([&] { return relaunches() == before + 1; }));
        // The screen would otherwise stay in the shared window beside the one of the next case.
        delete screen;
    }
}

} // namespace
} // namespace ltt::account
