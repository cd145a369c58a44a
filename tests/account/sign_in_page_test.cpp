/*
 * Runs the sign-in screen against a local back end, first by QR code and then by e-mail. The QR
 * tests follow a scene from its code request through the status poll to a scan, a confirmation, an
 * expiry or a failure, and check that the poll runs only while a shown code can still change. The
 * form tests switch to the e-mail tab, type through real key events and look at field errors, the
 * server's message or the stored user. Both groups judge success by what the back end recorded,
 * what was stored and how many relaunches were counted. Most steps are asynchronous, so a test
 * waits for a phase or a request count before it looks.
 */
#include "account/qr_code_view.h"
#include "account/qr_login_view.h"
#include "account/sign_in_form.h"
#include "account/sign_in_page.h"
#include "account/sign_in_screen.h"
#include "account/sign_in_text_field.h"
#include "account_fixture.h"
#include "core/translator.h"
#include "core/user_session.h"
#include "kit/buttons.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace ltt::account {
namespace {

using backend::AccountRoutes;

class SignInPageTest : public test::AccountTest {
protected:
    // Requests to this path count the codes asked for, one for each new scene. Those to the status
    // path below count the polls for a scene already shown.
    static constexpr const char* kCode = "/api/v1/login-qrcode";
    static constexpr const char* kStatus = "/api/v1/login-qrcode-status";

    // The shown screen, polling fast.
    SignInScreen* showScreen()
    {
        auto* screen = host(new SignInScreen);
        // Polling every 30 ms lets a test see a scan or an expiry soon after the back end changes.
        screen->page()->pollTimer()->setInterval(30);
        return screen;
    }

    // Cuts the scene out of the recorded query: "scene_id=abc" gives "abc", the 9 being the length
    // of "scene_id=". Everything up to the end of the query is taken, so the scene has to be its
    // last parameter. A request without one gives an empty string, which the caller checks for.
    std::string sceneOf(const backend::RecordedRequest& request) const
    {
        const auto at = request.query.find("scene_id=");
        return at == std::string::npos ? std::string() : request.query.substr(at + 9);
    }

    // Runs the event loop until the bloc reaches the phase. False means that it did not get there
    // in time, so callers assert on it before they look at the view.
    bool waitForPhase(SignInPage* page, QrLoginPhase phase)
    {
        return test::spinUntil([&] { return page->qrBloc()->state().phase == phase; });
    }
};

TEST_F(SignInPageTest, eachShowingAsksForTheCodeOfANewSceneAndPaintsIt)
{
    SignInScreen* screen = showScreen();
    SignInPage* page = screen->page();
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::waiting));
    EXPECT_TRUE(page->qrView()->code()->hasCode());
    EXPECT_TRUE(page->qrView()->overlay()->isHidden());
    EXPECT_TRUE(page->pollTimer()->isActive());

    // Hiding and showing the same screen has to ask again, although the code from the first
    // showing is still valid.
    screen->hide();
    screen->show();
    ASSERT_TRUE(waitForRequests(kCode, 2));
    // The e-mail tab and back is a new showing of the QR view, too.
    page->showQrView(false);
    page->showQrView(true);
    ASSERT_TRUE(waitForRequests(kCode, 3));
    std::set<std::string> scenes;
    for (const auto& request : m_backend.requests(kCode))
        scenes.insert(sceneOf(request));
    // Three requests giving three entries in the set means that no scene was used twice. The check
    // for an empty entry is separate, because one request without a scene would still count as a
    // distinct value.
    EXPECT_EQ(scenes.size(), 3u);
    EXPECT_FALSE(scenes.count(""));
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::waiting));
    // The scene being waited for must be one that was really asked for, and the painted code must
    // carry that same scene. A late answer for an earlier scene would break this.
    EXPECT_TRUE(scenes.count(page->qrBloc()->state().sceneId.toStdString()));
    EXPECT_TRUE(page->qrView()->code()->text().contains(page->qrBloc()->state().sceneId));
}

TEST_F(SignInPageTest, aConfirmedScanStoresTheProfileAndRelaunchesIntoTheMainWindow)
{
    SignInPage* page = showScreen()->page();
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::waiting));
    ASSERT_TRUE(AccountRoutes::scanScene(m_backend));
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::scanned));
    EXPECT_EQ(page->qrView()->overlayTitle(), translate(QStringLiteral("signIn.qrScanned")));
    // A scan alone signs nobody in. The profile is stored only after the confirmation below.
    EXPECT_EQ(loadStoredUser(), std::nullopt);

    ASSERT_TRUE(AccountRoutes::confirmScene(m_backend));
    ASSERT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
    const auto stored = loadStoredUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uuid, QString::fromStdString(demoUserId()));
    // Asks the back end whose token was stored, which shows that it belongs to a live session of
    // the demo user and is not just some text.
    EXPECT_EQ(m_backend.userForToken(stored->token.toStdString()), demoUserId());
    EXPECT_FALSE(page->pollTimer()->isActive());
}

TEST_F(SignInPageTest, leavingTheScreenStopsThePoll)
{
    SignInScreen* screen = showScreen();
    ASSERT_TRUE(waitForPhase(screen->page(), QrLoginPhase::waiting));
    // Two requests show that the poll repeats. One alone could be a single check made when the
    // code arrived.
    ASSERT_TRUE(waitForRequests(kStatus, 2));
    screen->hide();
    EXPECT_FALSE(screen->page()->pollTimer()->isActive());
    // A check sent before the hide reaches the back end before its answer ends it.
    ASSERT_TRUE(test::spinUntil([&] { return !screen->page()->qrBloc()->isChecking(); }));
    // Nothing is on its way and nothing is due: the poll's timer is what would ask again.
    const std::size_t asked = requestCount(kStatus);
    // With the timer stopped and no check under way, one more turn of the event loop must not add
    // a request to the count.
    EXPECT_FALSE(screen->page()->pollTimer()->isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(requestCount(kStatus), asked);

    // Gone for good (another route): no request afterwards either.
    screen->show();
    // Showing the screen again starts the poll again, so the deletion below happens to a page that
    // was really polling.
    ASSERT_TRUE(waitForRequests(kStatus, asked + 1));
    ASSERT_TRUE(test::spinUntil([&] { return !screen->page()->qrBloc()->isChecking(); }));
    const std::size_t afterDelete = requestCount(kStatus);
    // The QPointer turns null when the timer is destroyed with its page, so it can still be asked
    // about after the delete, where a plain pointer would dangle.
    const QPointer<QTimer> poll(screen->page()->pollTimer());
    delete screen;
    EXPECT_TRUE(!poll || !poll->isActive()) << "the poll went with its page";
    QCoreApplication::processEvents();
    EXPECT_EQ(requestCount(kStatus), afterDelete);
}

TEST_F(SignInPageTest, anExpiredCodeShowsTheRefreshOverlayThatStartsANewScene)
{
    SignInPage* page = showScreen()->page();
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::waiting));
    const QString firstScene = page->qrBloc()->state().sceneId;
    // Makes the scene older by its whole lifetime at the back end, so that a status check finds it
    // expired without the test waiting that long.
    AccountRoutes::ageScene(m_backend, firstScene.toStdString(), std::chrono::seconds(AccountRoutes::kQrExpiresInSeconds));
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::expired));
    EXPECT_FALSE(page->qrView()->overlay()->isHidden());
    EXPECT_EQ(page->qrView()->overlayTitle(), translate(QStringLiteral("signIn.qrExpired")));
    EXPECT_FALSE(page->qrView()->refreshButton()->isHidden());
    EXPECT_FALSE(page->pollTimer()->isActive());

    // The phase is expired before the click, so reaching the waiting phase again takes a new code.
    // The scene is compared with the first one to show that the old code was not simply put back.
    QTest::mouseClick(page->qrView()->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::waiting));
    EXPECT_NE(page->qrBloc()->state().sceneId, firstScene);
    EXPECT_TRUE(page->pollTimer()->isActive());
    EXPECT_TRUE(page->qrView()->overlay()->isHidden());
}

TEST_F(SignInPageTest, aCodePastItsLifetimeExpiresEvenWhenTheBackEndIsGone)
{
    // Replaces the route with one whose codes live for two seconds, short enough for the test to
    // wait out.
    m_backend.route(
        "GET", kCode, [](const backend::Call&) { return backend::Reply::ok({{"content", "scene"}, {"expires_in", 2}}); },
        backend::Access::Open);
    SignInPage* page = showScreen()->page();
    // A loaded machine may let the code's lifetime run out before this test looks.
    ASSERT_TRUE(test::spinUntil([&] {
        const QrLoginPhase phase = page->qrBloc()->state().phase;
        return phase == QrLoginPhase::waiting || phase == QrLoginPhase::expired;
    }));
    // From here on no status check can be answered, so the expiry has to come from the page's own
    // count of the lifetime.
    m_backend.stop();
    ASSERT_TRUE(test::spinUntil([&] { return page->qrBloc()->state().phase == QrLoginPhase::expired; }));
    EXPECT_FALSE(page->pollTimer()->isActive());
    EXPECT_FALSE(page->qrView()->refreshButton()->isHidden());
}

TEST_F(SignInPageTest, aCodeThatCannotBeFetchedOffersARefresh)
{
    // The back end answers but refuses to give a code. The overlay then shows the page's own
    // translated text, not the message sent with the refusal.
    m_backend.route("GET", kCode, [](const backend::Call&) { return backend::Reply::fail(5, "服务繁忙"); }, backend::Access::Open);
    SignInPage* page = showScreen()->page();
    ASSERT_TRUE(waitForPhase(page, QrLoginPhase::failed));
    EXPECT_EQ(page->qrView()->overlayTitle(), translate(QStringLiteral("signIn.qrFailed")));
    EXPECT_FALSE(page->qrView()->refreshButton()->isHidden());
    EXPECT_FALSE(page->pollTimer()->isActive());
}

// --- the e-mail form --------------------------------------------------------------------------

class SignInFormTest : public test::AccountTest {
protected:
    // Reaches the form through the tab, as a user does. Leaving the QR view must also stop its
    // poll, so the form tests run without status requests in the background.
    SignInForm* showForm()
    {
        SignInPage* page = host(new SignInScreen)->page();
        QTest::mouseClick(page->tabButton(false), Qt::LeftButton);
        EXPECT_FALSE(page->isQrViewShown());
        EXPECT_FALSE(page->pollTimer()->isActive());
        return page->form();
    }
    // Clears the field first, because typed keys would be added to what is already there. Real key
    // events are sent so that the field's reactions to typing run too.
    static void type(SignInTextField* field, const QString& text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }
};

TEST_F(SignInFormTest, anInvalidAddressIsNamedUnderItsFieldAndNothingIsSent)
{
    SignInForm* form = showForm();
    type(form->emailField(), QStringLiteral("demo@lantuotuo"));
    type(form->passwordField(), QStringLiteral("123"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // Both fields are checked in the same submit. The address has no dot after the @, and "123"
    // has 3 characters where 6 to 32 are allowed.
    EXPECT_EQ(form->emailField()->errorText(), translate(QStringLiteral("signIn.emailFormatInvalid")));
    EXPECT_EQ(form->passwordField()->errorText(), translate(QStringLiteral("signIn.passwordFormatInvalid"), {QStringLiteral("6"), QStringLiteral("32")}));
    // Gives a request sent by mistake the time to reach the back end before the count is read.
    test::spinFor(100);
    EXPECT_EQ(requestCount("/api/v1/email-login"), 0u);

    // Typing again takes the message away.
    QTest::keyClicks(form->emailField()->lineEdit(), QStringLiteral(".local"));
    EXPECT_FALSE(form->emailField()->hasError());
}

TEST_F(SignInFormTest, thePasswordEyeAppearsWithTextAndFlipsTheObscuredFlag)
{
    SignInForm* form = showForm();
    SignInTextField* password = form->passwordField();
    EXPECT_TRUE(password->isObscured());
    EXPECT_FALSE(password->showsObscureToggle());
    // Toggling an empty field must change nothing. Otherwise the first characters typed later
    // would be readable on the screen.
    password->toggleObscured();
    EXPECT_TRUE(password->isObscured()) << "nothing to show yet";

    type(password, QStringLiteral("secret"));
    ASSERT_TRUE(password->showsObscureToggle());
    EXPECT_EQ(password->lineEdit()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(password->obscureToggle(), Qt::LeftButton);
    EXPECT_FALSE(password->isObscured());
    EXPECT_EQ(password->lineEdit()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(password->obscureToggle(), Qt::LeftButton);
    EXPECT_TRUE(password->isObscured());

    // Once the text is gone, the eye goes with it.
    password->lineEdit()->clear();
    EXPECT_FALSE(password->showsObscureToggle());
    // The address field has no eye at all.
    type(form->emailField(), QStringLiteral("a@b.cn"));
    EXPECT_FALSE(form->emailField()->showsObscureToggle());
    EXPECT_FALSE(form->emailField()->isObscured());
}

TEST_F(SignInFormTest, aRefusedSignInShowsTheServersMessage)
{
    SignInForm* form = showForm();
    type(form->emailField(), QString::fromLatin1(AccountRoutes::kDemoEmail));
    type(form->passwordField(), QStringLiteral("wrong-password"));
    // Return in the password field submits the form just as the button does.
    QTest::keyClick(form->passwordField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return !form->formError().isEmpty(); }));
    EXPECT_EQ(form->formError(), QStringLiteral("邮箱或密码错误"));
    // After a refusal the form takes input again, and nothing was stored or relaunched.
    EXPECT_FALSE(form->isSubmitting());
    EXPECT_EQ(relaunches(), 0);
    EXPECT_EQ(loadStoredUser(), std::nullopt);
}

TEST_F(SignInFormTest, theDemoAccountSignsInAndRelaunches)
{
    SignInForm* form = showForm();
    type(form->emailField(), QString::fromLatin1(AccountRoutes::kDemoEmail));
    type(form->passwordField(), QString::fromLatin1(AccountRoutes::kDemoPassword));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // Holds right after the click, before the event loop has run again, so the button is already
    // busy while the request is on its way.
    EXPECT_TRUE(form->submitButton()->isLoading());
    ASSERT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
    const auto stored = loadStoredUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(m_backend.userForToken(stored->token.toStdString()), demoUserId());
}

} // namespace
} // namespace ltt::account
