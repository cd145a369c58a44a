/*
 * Checks the account services below the pages: credential rules, sign-in by e-mail and by scanned
 * code, sign-up, recharge orders and feedback. Most tests await a service call against the local
 * back end, then compare both the answer and the request that the back end recorded. Steps that a
 * person would take elsewhere, such as scanning, paying or reading a mail, are played through
 * AccountRoutes. Where a test needs an unusual answer it replaces the route, which has to happen
 * before the call. The pure rules and formats are tested without the fixture.
 */
#include "account/credential_rules.h"
#include "account/feedback_service.h"
#include "account/qr_login_bloc.h"
#include "account/recharge_service.h"
#include "account/sign_in_service.h"
#include "account/sign_up_service.h"
#include "account_fixture.h"
#include "core/formatting.h"
#include "core/user_session.h"

#include <gtest/gtest.h>

namespace ltt::account {
namespace {

using backend::AccountRoutes;
using AccountServicesTest = test::AccountTest;

TEST(CredentialRulesTest, emailsAndPasswordsOfTheUsualForm)
{
    struct Case {
        const char* email;
        bool valid;
    };
    // The rows mark the edges of the rule: blanks around an address are tolerated but not within
    // it, the domain needs a dot, and its last part needs more than one letter.
    for (const Case& c : {Case {"demo@lantuotuo.local", true}, Case {"  a.b+tag@mail.example.cn ", true},
                          Case {"first_last@sub.domain.org", true}, Case {"", false}, Case {"plain", false},
                          Case {"no-at.example.com", false}, Case {"two@@example.com", false}, Case {"x@localhost", false},
                          Case {"x@example.c", false}, Case {"with space@example.com", false}}) {
        EXPECT_EQ(CredentialRules::isEmail(QString::fromUtf8(c.email)), c.valid) << c.email;
        // The check answers nothing for a good address and an error for a bad one, so has_value()
        // must be the opposite of `valid`.
        const auto refused = CredentialRules::checkEmail(QString::fromUtf8(c.email));
        EXPECT_EQ(refused.has_value(), !c.valid) << c.email;
        if (refused) {
            EXPECT_EQ(refused->code, ErrorCode::EmailFormatInvalid);
        }
    }
    struct Password {
        QString text;
        bool valid;
    };
    // Both limits are inclusive: 6 and 32 characters pass, 5 and 33 do not. Counting UTF-16 units
    // would let the five emoji through as 10.
    for (const Password& p : {Password {QStringLiteral("12345"), false}, Password {QStringLiteral("123456"), true},
                              Password {QString(32, QLatin1Char('x')), true}, Password {QString(33, QLatin1Char('x')), false},
                              // five emoji are five characters, though ten UTF-16 units
                              Password {QStringLiteral("😀😀😀😀😀"), false}, Password {QStringLiteral("😀😀😀😀😀😀"), true}}) {
        const auto refused = CredentialRules::checkPassword(p.text);
        EXPECT_EQ(refused.has_value(), !p.valid) << p.text.toStdString();
        if (refused) {
            EXPECT_EQ(refused->code, ErrorCode::PasswordFormatInvalid);
        }
    }
}

TEST_F(AccountServicesTest, emailSignInAnswersTheProfileWithItsTokenOrTheServersRefusal)
{
    SignInService service;
    const auto user = test::awaitTask(service.signInWithEmail(QString::fromLatin1(AccountRoutes::kDemoEmail),
                                                              QString::fromLatin1(AccountRoutes::kDemoPassword)));
    ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
    EXPECT_EQ(user->uuid, QString::fromStdString(demoUserId()));
    EXPECT_FALSE(user->token.isEmpty());
    // Asking the back end whose token it is proves that the token works, which a non-empty text
    // alone would not.
    EXPECT_EQ(m_backend.userForToken(user->token.toStdString()), demoUserId());
    const auto sent = m_backend.requests("/api/v1/email-login");
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so a field added to or missing from the request fails here.
    EXPECT_EQ(sent[0].json(), (backend::Json {{"email", AccountRoutes::kDemoEmail}, {"password", AccountRoutes::kDemoPassword}}));

    const auto refused = test::awaitTask(service.signInWithEmail(QString::fromLatin1(AccountRoutes::kDemoEmail), QStringLiteral("wrong-password")));
    ASSERT_FALSE(refused.ok());
    // The server's own wording has to reach the caller unchanged.
    EXPECT_EQ(refused.error().message, QStringLiteral("邮箱或密码错误"));
}

TEST_F(AccountServicesTest, emailSignInChecksTheFormsBeforeSendingAnything)
{
    SignInService service;
    const auto badEmail = test::awaitTask(service.signInWithEmail(QStringLiteral("not-an-address"), QStringLiteral("123456")));
    ASSERT_FALSE(badEmail.ok());
    EXPECT_EQ(badEmail.error().code, ErrorCode::EmailFormatInvalid);
    // The address is valid this time, so the call gets past the first check and is stopped by the
    // three-character password.
    const auto badPassword = test::awaitTask(service.signInWithEmail(QStringLiteral("a@example.com"), QStringLiteral("123")));
    ASSERT_FALSE(badPassword.ok());
    EXPECT_EQ(badPassword.error().code, ErrorCode::PasswordFormatInvalid);
    // Covers both calls above: neither refusal may have come from the server.
    EXPECT_EQ(requestCount("/api/v1/email-login"), 0u);
}

TEST_F(AccountServicesTest, qrSceneGoesFromWaitingToScannedToConfirmedWithATokenedProfile)
{
    SignInService service;
    // The caller picks the scene and uses it for the code and for every status question; it is
    // what ties the two together.
    const QString scene = QStringLiteral("scene-1");
    const auto ticket = test::awaitTask(service.fetchQrCode(scene));
    ASSERT_TRUE(ticket.ok()) << ticket.error().message.toStdString();
    EXPECT_TRUE(ticket->content.contains(scene));
    EXPECT_EQ(ticket->expiresIn, AccountRoutes::kQrExpiresInSeconds);

    EXPECT_EQ(test::awaitTask(service.fetchQrStatus(scene))->status, QrScanStatus::waiting);
    // The phone's part is played on the back end, and the status is asked for again after each
    // step because the service doesn't learn of it by itself.
    ASSERT_TRUE(AccountRoutes::scanScene(m_backend, "scene-1"));
    EXPECT_EQ(test::awaitTask(service.fetchQrStatus(scene))->status, QrScanStatus::scanned);
    ASSERT_TRUE(AccountRoutes::confirmScene(m_backend));
    const auto confirmed = test::awaitTask(service.fetchQrStatus(scene));
    ASSERT_TRUE(confirmed.ok());
    EXPECT_EQ(confirmed->status, QrScanStatus::confirmed);
    // The profile is optional in a status answer, so it is checked before its token is read.
    ASSERT_TRUE(confirmed->user);
    EXPECT_EQ(m_backend.userForToken(confirmed->user->token.toStdString()), demoUserId());
}

TEST_F(AccountServicesTest, aCodeTheBackEndGaveNoLifetimeExpiresAfterTheFallbackOneSoItsPollEnds)
{
    // The answer succeeds but names no lifetime, which is the case that needs the fallback. The
    // route is open because nobody is signed in.
    m_backend.route("GET", "/api/v1/login-qrcode", [](const backend::Call&) { return backend::Reply::ok({{"content", "scene"}}); },
                    backend::Access::Open);
    QrLoginBloc bloc;
    // Set before the code is fetched, and short, so that the code expires within the wait.
    bloc.setFallbackLifetimeMs(300);
    bloc.add(QrLoginEvent::fetchQRCode(QStringLiteral("s-1")));
    ASSERT_TRUE(test::spinUntil([&] { return bloc.state().phase == QrLoginPhase::waiting; }));
    // What the page's poll timer does, until the code is dead.
    ASSERT_TRUE(test::spinUntil([&] {
        // One check at a time: a new one is added only when the last has been answered, however
        // often the condition is evaluated.
        if (!bloc.isChecking())
            bloc.add(QrLoginEvent::checkStatus());
        return bloc.state().phase == QrLoginPhase::expired;
    }));
    // An expired code must also say that it is no longer pollable, or a poll relying on that would
    // go on.
    EXPECT_FALSE(bloc.state().isPollable());
}

TEST_F(AccountServicesTest, aConfirmedSceneWithoutATokenIsAFailure)
{
    // The answer is well formed and confirmed, and the user has an id and a name; only the token
    // is absent, so the failure can be put down to that.
    m_backend.route(
        "GET", "/api/v1/login-qrcode-status",
        [](const backend::Call&) { return backend::Reply::ok({{"status", "confirmed"}, {"user", {{"uuid", "u"}, {"username", "x"}}}}); },
        backend::Access::Open);
    // The temporary service lives to the end of the full expression, so it is still there while
    // awaitTask() runs its task.
    const auto answer = test::awaitTask(SignInService().fetchQrStatus(QStringLiteral("s")));
    EXPECT_FALSE(answer.ok());
}

TEST_F(AccountServicesTest, finishSignInStoresTheProfileThenRelaunches)
{
    UserProfile profile;
    profile.uuid = QStringLiteral("u-9");
    profile.token = QStringLiteral("t-9");
    ASSERT_TRUE(finishSignIn(profile).ok());
    // The profile must already be stored when finishSignIn() returns, whereas the relaunch may
    // come later through the event loop and is waited for.
    EXPECT_EQ(loadStoredUser(), profile);
    EXPECT_TRUE(test::spinUntil([&] { return relaunches() == 1; }));
}

TEST_F(AccountServicesTest, signUpMailsACodeAndCreatesASignedInAccount)
{
    SignUpService service;
    const QString email = QStringLiteral("new.user@example.com");
    ASSERT_TRUE(test::awaitTask(service.sendCode(email)).ok());
    // The code is taken from the back end, in place of reading the mail.
    const std::string code = AccountRoutes::mailedCode(m_backend, email.toStdString());
    ASSERT_EQ(code.size(), 6u);
    // A second code within the minute is refused with the server's message.
    const Status again = test::awaitTask(service.sendCode(email));
    ASSERT_FALSE(again.ok());
    EXPECT_FALSE(again.error().message.isEmpty());

    std::string wrongCode = code;
    // Changes the first digit only: "483920" becomes "583920", and a leading 9 becomes 1. The code
    // keeps its six digits, so it is refused for its value and not for its form.
    wrongCode[0] = code[0] == '9' ? '1' : char(code[0] + 1);
    const auto wrong = test::awaitTask(service.signUp(email, QString::fromStdString(wrongCode), QStringLiteral("secret1")));
    ASSERT_FALSE(wrong.ok());
    // The right code is tried after the wrong one, which shows that a failed attempt does not use
    // it up.
    const auto user = test::awaitTask(service.signUp(email, QString::fromStdString(code), QStringLiteral("secret1")));
    ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
    EXPECT_EQ(user->email, email);
    EXPECT_FALSE(user->token.isEmpty());
    ASSERT_TRUE(user->currentWorkspace());
    // back() is the latest registration request, the one that succeeded.
    EXPECT_EQ(m_backend.requests("/api/v1/email-register").back().json()["password"], "secret1");

    // The new account signs in by e-mail, and its address cannot be registered again.
    EXPECT_TRUE(test::awaitTask(SignInService().signInWithEmail(email, QStringLiteral("secret1"))).ok());
    EXPECT_FALSE(test::awaitTask(service.sendCode(email)).ok());
    // The password rests as a salted digest, never as it was typed.
    EXPECT_EQ(m_backend.state().dump().find("secret1"), std::string::npos);
}

TEST_F(AccountServicesTest, rechargeOrdersArePendingUntilPaidAndCloseAfterTenMinutes)
{
    signInDemoUser();
    RechargeService service;
    const auto packages = test::awaitTask(service.fetchPackages());
    ASSERT_TRUE(packages.ok()) << packages.error().message.toStdString();
    // Two packages are needed because the orders below take the first and the last.
    ASSERT_GE(packages->size(), 2u);
    EXPECT_FALSE(packages->front().name.isEmpty());
    EXPECT_GT(packages->front().points, 0);

    const auto order = test::awaitTask(service.createOrder(packages->front().id));
    ASSERT_TRUE(order.ok());
    EXPECT_TRUE(order->codeUrl.startsWith(QStringLiteral("weixin://wxpay/")));
    EXPECT_EQ(*test::awaitTask(service.orderStatus(order->orderId)), RechargeOrderStatus::pending);
    // Paying happens on the back end, after the order has been seen pending, so the change to paid
    // can only come from a new status question.
    ASSERT_TRUE(AccountRoutes::payOrder(m_backend, order->orderId.toStdString()));
    EXPECT_EQ(*test::awaitTask(service.orderStatus(order->orderId)), RechargeOrderStatus::paid);

    const auto late = test::awaitTask(service.createOrder(packages->back().id));
    ASSERT_TRUE(late.ok());
    // Ages the second order by its whole lifetime instead of waiting. It has to be a new order, as
    // the first is already paid.
    AccountRoutes::ageOrder(m_backend, late->orderId.toStdString(), std::chrono::minutes(AccountRoutes::kOrderLifetimeMinutes));
    EXPECT_EQ(*test::awaitTask(service.orderStatus(late->orderId)), RechargeOrderStatus::closed);
    // Closing is final: a payment that comes too late is refused.
    EXPECT_FALSE(AccountRoutes::payOrder(m_backend, late->orderId.toStdString()));

    EXPECT_FALSE(test::awaitTask(service.createOrder(QStringLiteral("no-such-package"))).ok());
}

TEST(FormatYuanTest, atMostTwoDecimalsAndNoTrailingZeros)
{
    // 199.999 rounds to 200.00 and then loses its zeros and the point, giving "¥200"; 39.9 stays
    // "¥39.9" and is not padded to two decimals.
    for (const auto& [amount, text] : std::vector<std::pair<double, const char*>> {
             {39.9, "¥39.9"}, {89.0, "¥89"}, {0.01, "¥0.01"}, {199.999, "¥200"}, {12.5, "¥12.5"}})
        EXPECT_EQ(formatYuan(amount), QString::fromUtf8(text));
}

TEST(FeedbackRowTest, rowsCountFromOneAndShowTheLocalTime)
{
    // The rows differ on purpose: a numeric and a textual id, and a time that is valid, unreadable
    // or absent.
    const Json list = Json::array({{{"id", 7}, {"title", "A"}, {"content", "a"}, {"created_at", "2024-05-06T10:20:30+08:00"}},
                                   {{"id", "8"}, {"title", "B"}, {"content", "b"}, {"created_at", "garbage"}},
                                   {{"id", "9"}, {"title", "C"}, {"content", "c"}}});
    const auto rows = FeedbackRow::listFromJson(list);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    // The numeric id 7 becomes the text "7". The expected time goes through formatDateTime() as
    // well, so the test holds in whatever time zone it runs.
    EXPECT_EQ((*rows)[0], (FeedbackRow {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("a"),
                                        formatDateTime(QStringLiteral("2024-05-06T10:20:30+08:00"))}));
    // Without this, two empty times would count as equal above.
    EXPECT_FALSE((*rows)[0].createdAt.isEmpty());
    // The index is the place in the list and not the id: the row with id 8 is the second, so it
    // shows "2". Its unreadable time leaves an empty text and doesn't cost the row.
    EXPECT_EQ((*rows)[1].index, QStringLiteral("2"));
    EXPECT_EQ((*rows)[1].createdAt, QString());
    EXPECT_EQ((*rows)[2].index, QStringLiteral("3"));

    // A value that is no array, or an array whose entries are no objects, gives no list at all,
    // which differs from an empty list.
    EXPECT_FALSE(FeedbackRow::listFromJson(Json::object()));
    EXPECT_FALSE(FeedbackRow::listFromJson(Json::array({1, 2})));
}

TEST_F(AccountServicesTest, feedbackIsListedNewestFirstCreatedAndDeleted)
{
    signInDemoUser();
    FeedbackService service;
    EXPECT_TRUE(test::awaitTask(service.fetchFeedbacks())->empty());
    ASSERT_TRUE(test::awaitTask(service.createFeedback(QStringLiteral(" 标题 "), QStringLiteral("内容"), {QStringLiteral("u/2024/05/a.png")})).ok());
    // The title was given with blanks around it and is sent without them.
    EXPECT_EQ(m_backend.requests("/api/v1/create-feedback").back().json(),
              (backend::Json {{"title", "标题"}, {"content", "内容"}, {"images", {"u/2024/05/a.png"}}}));
    // An empty title is accepted, while the last line of this test shows that blank content is
    // not.
    ASSERT_TRUE(test::awaitTask(service.createFeedback(QString(), QStringLiteral("second"), {})).ok());
    const auto rows = test::awaitTask(service.fetchFeedbacks());
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2u);
    // "second" was created last and must come first.
    EXPECT_EQ(rows->front().content, QStringLiteral("second"));

    ASSERT_TRUE(test::awaitTask(service.deleteFeedback(rows->front().id)).ok());
    EXPECT_EQ(m_backend.requests("/api/v1/delete-feedback").back().json(), (backend::Json {{"id", rows->front().id.toStdString()}}));
    // Listed again from the back end, so the deletion is confirmed there: two rows less one.
    EXPECT_EQ(test::awaitTask(service.fetchFeedbacks())->size(), 1u);
    // An id that matches no feedback is reported as a failure, not passed over.
    EXPECT_FALSE(test::awaitTask(service.deleteFeedback(QStringLiteral("404"))).ok());
    EXPECT_FALSE(test::awaitTask(service.createFeedback(QStringLiteral("t"), QStringLiteral("   "), {})).ok());
}

TEST_F(AccountServicesTest, aFeedbackListIsReadEvenFromARefusedEnvelope)
{
    signInDemoUser();
    // The envelope reports failure code 3 yet carries a proper list, and that list must still be
    // read.
    m_backend.route("GET", "/api/v1/get-feedbacks", [](const backend::Call&) {
        return backend::Reply::fail(3, "partial", backend::Json::array({{{"id", "1"}, {"title", "t"}, {"content", "c"}}}));
    });
    const auto rows = test::awaitTask(FeedbackService().fetchFeedbacks());
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 1u);

    // The same path is routed again, now with a successful envelope whose data is an object.
    // Together the two cases show that the shape of the data decides, not the envelope's code.
    m_backend.route("GET", "/api/v1/get-feedbacks", [](const backend::Call&) { return backend::Reply::ok({{"not", "a list"}}); });
    EXPECT_FALSE(test::awaitTask(FeedbackService().fetchFeedbacks()).ok());
}

} // namespace
} // namespace ltt::account
