/*
 * Checks the sign-up form against a local back end, from asking for a mailed code to the stored
 * account and the relaunch. A valid address is needed before a code is sent, the countdown starts
 * only once the sending has succeeded, and the form's own checks come before any registration
 * request. The tests read the mailed code from the back end in place of a mailbox and compare
 * request counts to show that refused input never left the form. The first test instead measures
 * the header layout of both the sign-in and the sign-up screen.
 */
#include "account/auth_header.h"
#include "account/sign_in_page.h"
#include "account/sign_in_screen.h"
#include "account/sign_in_text_field.h"
#include "account/sign_up_form.h"
#include "account/sign_up_screen.h"
#include "account/sign_up_service.h"
#include "account_fixture.h"
#include "core/translator.h"
#include "core/user_session.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/toasts.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ltt::account {
namespace {

using backend::AccountRoutes;

class SignUpScreenTest : public test::AccountTest {
protected:
    SignUpForm* showForm() { return host(new SignUpScreen(std::make_shared<SignUpService>()))->form(); }
    static void type(SignInTextField* field, const QString& text)
    {
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }
};

TEST_F(SignUpScreenTest, theSignInAndSignUpHeadersShowTheLogoAtTheirSizesAboveTheirTitles)
{
    struct Case {
        QWidget* screen;
        QString title;
        int logoSize;
    };
    // Both screens are built before the first check and stay hosted during the loop, which then
    // looks at every header found in each.
    const Case cases[] = {
        {host(new SignInScreen), translate(QStringLiteral("welcomeText")), 96},
        {host(new SignUpScreen(std::make_shared<SignUpService>())), translate(QStringLiteral("signUp.title")), 60},
    };
    for (const Case& c : cases) {
        const auto headers = c.screen->findChildren<AuthHeader*>();
        ASSERT_FALSE(headers.isEmpty()) << c.logoSize;
        for (const AuthHeader* header : headers) {
            EXPECT_EQ(header->title(), c.title);
            const QWidget* logo = header->findChild<QWidget*>(QStringLiteral("authLogo"));
            ASSERT_TRUE(logo);
            EXPECT_EQ(logo->size(), QSize(c.logoSize, c.logoSize));
            const QWidget* title = header->findChild<QWidget*>(QStringLiteral("authTitle"));
            ASSERT_TRUE(title);
            EXPECT_LE(logo->geometry().bottom(), title->geometry().top());
            // One pixel of play is needed because QRect::center rounds down. A logo 60 wide at x
            // 170 in a header 400 wide covers 170 to 229, so its centre is 199 while half the
            // header is 200.
            EXPECT_NEAR(logo->geometry().center().x(), header->width() / 2, 1);
        }
    }
}

TEST_F(SignUpScreenTest, theSendButtonCountsDownSixtySecondsOnlyAfterTheCodeWasSent)
{
    SignUpForm* form = showForm();
    type(form->emailField(), QStringLiteral("not-an-address"));
    QTest::mouseClick(form->sendCodeButton(), Qt::LeftButton);
    EXPECT_EQ(form->emailField()->errorText(), translate(QStringLiteral("signIn.emailFormatInvalid")));
    // Leaves time for a request sent by mistake to arrive. The refused address must neither reach
    // the back end nor start the countdown.
    test::spinFor(50);
    EXPECT_EQ(requestCount("/api/v1/email-send-code"), 0u);
    EXPECT_EQ(form->countdown(), 0);

    type(form->emailField(), QStringLiteral("someone@example.com"));
    QTest::mouseClick(form->sendCodeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return form->countdown() > 0; }));
    // The first tick is due a full second after the start, so the wait above normally still finds
    // the whole 60.
    EXPECT_EQ(form->countdown(), 60);
    EXPECT_FALSE(form->sendCodeButton()->isEnabled());
    EXPECT_EQ(form->sendCodeButton()->text(), translate(QStringLiteral("signUp.resendIn"), {QStringLiteral("60")}));
    // The back end holds a code for this address, so the countdown stands for a mail that was
    // really sent.
    EXPECT_FALSE(AccountRoutes::mailedCode(m_backend, "someone@example.com").empty());
    ASSERT_EQ(shownToasts(m_window.get()).size(), 1u);
    EXPECT_EQ(shownToasts(m_window.get()).front().message, translate(QStringLiteral("signUp.codeSent")));

    // A tap while counting asks for nothing.
    form->sendCode();
    // The button is disabled by now and would swallow a click, so the method is called directly to
    // show that it refuses by itself while counting.
    test::spinFor(50);
    EXPECT_EQ(requestCount("/api/v1/email-send-code"), 1u);

    EXPECT_EQ(form->countdownTimer()->interval(), 1000);
    // The one-second interval is checked before it is overwritten. With 1 ms the sixty steps take
    // a fraction of a second, not a minute.
    form->countdownTimer()->setInterval(1);
    ASSERT_TRUE(test::spinUntil([&] { return form->countdown() == 0; }));
    EXPECT_FALSE(form->countdownTimer()->isActive());
    EXPECT_TRUE(form->sendCodeButton()->isEnabled());
    EXPECT_EQ(form->sendCodeButton()->text(), translate(QStringLiteral("signUp.sendCode")));
}

TEST_F(SignUpScreenTest, theCountdownShowsWholeAndItsToastStaysOverTheFormsPane)
{
    SignUpForm* form = showForm();
    type(form->emailField(), QStringLiteral("someone@example.com"));
    // Taken before the text changes. The longer countdown text must fit into this same width, so
    // the button does not grow and squeeze the field beside it.
    const int idleWidth = form->sendCodeButton()->width();
    QTest::mouseClick(form->sendCodeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return form->countdown() > 0 && !shownToasts(m_window.get()).empty(); }));

    AppButton* button = form->sendCodeButton();
    EXPECT_EQ(button->width(), idleWidth);
    ASSERT_TRUE(button->textLabel());
    // The label is laid out for its new text on the next turn of the event loop.
    EXPECT_TRUE(test::spinUntil([&] { return button->textLabel()->visibleLines() == QStringList {button->text()}; }))
        << button->textLabel()->visibleLines().join(QLatin1Char('|')).toStdString();

    const QWidget* toasts = m_window->findChild<QWidget*>(QStringLiteral("toastLayer"));
    ASSERT_TRUE(toasts);
    // The form and the toast layer have different parents, so both rectangles are mapped to the
    // window before their centres are compared. The toast has to sit over the form's pane,
    // wherever that lies in the window.
    const QRect pane(form->mapTo(m_window.get(), QPoint()), form->size());
    const QRect toast(toasts->mapTo(m_window.get(), QPoint()), toasts->size());
    EXPECT_NEAR(toast.center().x(), pane.center().x(), 1);
}

TEST_F(SignUpScreenTest, everyFieldIsCheckedBeforeTheAccountIsAskedFor)
{
    SignUpForm* form = showForm();
    type(form->emailField(), QStringLiteral("someone@example.com"));
    type(form->passwordField(), QStringLiteral("secret1"));
    type(form->repeatField(), QStringLiteral("secret2"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // The code field was never filled and the passwords differ, yet both errors show after one
    // submit: the checks do not stop at the first failure. The two valid fields stay without a
    // message.
    EXPECT_EQ(form->codeField()->errorText(), translate(QStringLiteral("signUp.codeEmpty")));
    EXPECT_EQ(form->repeatField()->errorText(), translate(QStringLiteral("signUp.passwordMismatch")));
    EXPECT_FALSE(form->emailField()->hasError());
    EXPECT_FALSE(form->passwordField()->hasError());
    test::spinFor(50);
    EXPECT_EQ(requestCount("/api/v1/email-register"), 0u);
}

TEST_F(SignUpScreenTest, aNewAccountIsStoredAndTheApplicationRelaunches)
{
    SignUpForm* form = showForm();
    const QString email = QStringLiteral("fresh@example.com");
    type(form->emailField(), email);
    form->sendCode();
    ASSERT_TRUE(test::spinUntil([&] { return form->countdown() > 0; }));
    const std::string code = AccountRoutes::mailedCode(m_backend, email.toStdString());

    QString wrongCode = QString::fromStdString(code);
    // Changes only the first digit, so the wrong code keeps its length and its digits and is
    // refused by the back end, not by the form. A code starting with 4 then starts with 5, and one
    // starting with 9 starts with 1, since the character after 9 is no digit.
    wrongCode[0] = wrongCode[0] == QLatin1Char('9') ? QLatin1Char('1') : QChar(wrongCode[0].unicode() + 1);
    type(form->codeField(), wrongCode);
    type(form->passwordField(), QStringLiteral("secret1"));
    type(form->repeatField(), QStringLiteral("secret1"));
    QTest::keyClick(form->repeatField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return !form->formError().isEmpty(); }));
    EXPECT_EQ(form->formError(), QStringLiteral("验证码错误或已失效"));
    EXPECT_EQ(relaunches(), 0);

    // Only the code is typed again. The right one must still work after a wrong try, and the other
    // fields must have kept their text.
    type(form->codeField(), QString::fromStdString(code));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
    const auto stored = loadStoredUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->email, email);
    // The back end knows the stored token, so the new account is signed in and not merely
    // registered.
    EXPECT_FALSE(m_backend.userForToken(stored->token.toStdString()).empty());
}

} // namespace
} // namespace ltt::account
