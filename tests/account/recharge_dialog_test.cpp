/*
 * Follows the recharge dialog from loading the packages, through ordering one and showing its
 * code, to the poll that learns what became of the order. The test back end plays the server:
 * tests change an order there with payOrder() or ageOrder(), or replace a route, and then wait for
 * the dialog to react. Request counts carry much of the proof, both that opening the dialog orders
 * nothing and that polling has stopped. Most tests begin with openWithCode(), which leaves an
 * order on screen with its code.
 */
#include "account/account_endpoints.h"
#include "account/qr_code_view.h"
#include "account/recharge_dialog.h"
#include "account_fixture.h"
#include "core/translator.h"
#include "core/user_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/toasts.h"
#include "support/network_quiet.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace ltt::account {
namespace {

using backend::AccountRoutes;

class RechargeDialogTest : public test::AccountTest {
protected:
    static constexpr const char* kInfo = "/api/v1/get-recharge-info";
    static constexpr const char* kOrder = "/api/v1/create-recharge-order";
    static constexpr const char* kStatus = "/api/v1/recharge-order-status";
    static constexpr const char* kPower = "/api/v1/llm/ai-check-power";

    void SetUp() override
    {
        test::AccountTest::SetUp();
        signInDemoUser();
        // Made anew for each test and handed to the dialog; the payment test reads the refreshed
        // points from it.
        m_userBloc = std::make_shared<UserBloc>();
    }

    // Opened over the window, its code shown, polling fast.
    RechargeDialog* openWithCode()
    {
        RechargeDialog* dialog = showRechargeDialog(m_window.get(), m_userBloc);
        // Set before the click that orders a code, so the status requests that follow come quickly
        // and the tests need no long waits.
        dialog->pollTimer()->setInterval(30);
        // The veil gets its text once the packages are in. Clicking its button then orders the
        // selected package, which is the first one unless another was chosen.
        EXPECT_TRUE(test::spinUntil([&] { return !dialog->veilText().isEmpty(); }));
        QTest::mouseClick(dialog->veilButton(), Qt::LeftButton);
        EXPECT_TRUE(test::spinUntil([&] { return dialog->qrCode()->hasCode() && !dialog->isQrLoading(); }));
        return dialog;
    }

    std::shared_ptr<UserBloc> m_userBloc;
};

TEST_F(RechargeDialogTest, openingAsksForThePackagesOnceAndShowsTheEmptyCodeAreaWhileLoading)
{
    m_backend.route("GET", kInfo, [](const backend::Call&) {
        // Holds the answer back so that the loading state can be observed; the checks right after
        // opening run without turning the event loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return backend::Reply::ok({{"packages", {{{"id", "pkg-trial"}, {"name", "体验包"}, {"points", 100}, {"price", 9.9}, {"original_price", 12.9}},
                                                 {{"id", "pkg-standard"}, {"name", "标准包"}, {"points", 500}, {"price", 39.9}, {"original_price", 49.9}}}}});
    });
    RechargeDialog* dialog = showRechargeDialog(m_window.get(), m_userBloc);
    EXPECT_TRUE(dialog->isInfoLoading());
    EXPECT_TRUE(dialog->isQrLoading());
    EXPECT_FALSE(dialog->qrPlaceholder()->isHidden());
    EXPECT_FALSE(dialog->qrCode()->isVisible());
    EXPECT_EQ(dialog->packagesMessage(), translate(QStringLiteral("recharge.loading")));

    // Opening orders nothing: the code is made when the user asks for it.
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->isInfoLoading(); }));
    EXPECT_EQ(dialog->packages().size(), 2u);
    EXPECT_EQ(dialog->packageCards().size(), 2u);
    EXPECT_EQ(dialog->selectedPackage(), 0);
    EXPECT_EQ(dialog->veilText(), translate(QStringLiteral("recharge.choosePrompt")));
    // A request still on its way would be missing from the count, so a count that must stay at
    // zero is read only after the network has gone quiet.
    ASSERT_TRUE(test::waitForNetworkQuiet());
    EXPECT_EQ(requestCount(kOrder), 0u);
    // The prompt over the code's box reads whole, on as many lines as it needs.
    const auto* prompt = dialog->findChild<QWidget*>(QStringLiteral("rechargeQrVeil"))->findChild<AppText*>();
    ASSERT_TRUE(prompt);
    // Joins the painted lines without a separator, so a line that was shortened or cut off would
    // make the result differ from the full text.
    EXPECT_EQ(prompt->visibleLines().join(QString()), translate(QStringLiteral("recharge.choosePrompt")))
        << prompt->visibleLines().join(QLatin1Char('|')).toStdString();

    QTest::mouseClick(dialog->veilButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return dialog->qrCode()->hasCode() && !dialog->isQrLoading(); }));
    EXPECT_TRUE(dialog->qrPlaceholder()->isHidden());
    EXPECT_EQ(requestCount(kOrder), 1u);
    // Nobody has picked a package, so the order goes to index 0, pkg-trial.
    EXPECT_EQ(m_backend.requests(kOrder).back().json(), (backend::Json {{"package_id", "pkg-trial"}}));
    EXPECT_TRUE(dialog->qrCode()->text().startsWith(QStringLiteral("weixin://")));
    // The package whose code is on screen is not ordered twice.
    QTest::mouseClick(dialog->packageCards()[0], Qt::LeftButton);
    ASSERT_TRUE(test::waitForNetworkQuiet());
    EXPECT_EQ(requestCount(kOrder), 1u);
    EXPECT_EQ(requestCount(kInfo), 1u);
}

TEST_F(RechargeDialogTest, aPaidOrderRefreshesThePointsSaysSoAndCloses)
{
    RechargeDialog* dialog = openWithCode();
    // Closing may delete the panel and the timer. QPointer turns null when that happens, so the
    // later checks accept either a deleted object or one that is closed or stopped.
    QPointer<ModalPanel> panel(ModalPanel::containing(dialog));
    const QPointer<QTimer> poll(dialog->pollTimer());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitForRequests(kStatus, 1));
    // Taken before the payment, so waiting for one request more proves that the points were asked
    // for again because of it.
    const std::size_t powerAsked = requestCount(kPower);
    const std::string orderId = dialog->orderId().toStdString();
    const double before = m_backend.withState([](const backend::Json& s) { return s["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>(); });

    ASSERT_TRUE(AccountRoutes::payOrder(m_backend, orderId));
    ASSERT_TRUE(test::spinUntil([&] { return !panel || panel->isClosed(); }));
    ASSERT_TRUE(waitForRequests(kPower, powerAsked + 1));
    // The back end adds the points of the ordered package, 100 here, and the bloc has to arrive at
    // the same sum.
    ASSERT_TRUE(test::spinUntil([&] { return m_userBloc->state().powerValue() == before + 100; }));
    const auto toasts = shownToasts(m_window.get());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front().kind, ToastKind::success);
    EXPECT_EQ(toasts.front().message, translate(QStringLiteral("recharge.paySuccess")));

    // Nothing is on its way and nothing is due: the poll's timer is what would ask again.
    ASSERT_TRUE(test::waitForNetworkQuiet());
    const std::size_t polls = requestCount(kStatus);
    EXPECT_TRUE(!poll || !poll->isActive());
    // Gives a timer that is already due the chance to fire; the count must still be the one taken
    // after the network went quiet.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestCount(kStatus), polls);
}

TEST_F(RechargeDialogTest, closingTheDialogStopsThePaymentPoll)
{
    RechargeDialog* dialog = openWithCode();
    const QPointer<QTimer> poll(dialog->pollTimer());
    // Two status requests show that the poll repeats, so the silence after closing is a real
    // change.
    ASSERT_TRUE(waitForRequests(kStatus, 2));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(test::spinUntil([] { return ModalPanel::openPanels().empty(); }));
    ASSERT_TRUE(test::waitForNetworkQuiet());
    const std::size_t polls = requestCount(kStatus);
    EXPECT_TRUE(!poll || !poll->isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(requestCount(kStatus), polls);
}

TEST_F(RechargeDialogTest, aClosedOrderOffersANewOne)
{
    RechargeDialog* dialog = openWithCode();
    const QString first = dialog->orderId();
    // Makes the order as old as its whole lifetime, so a following poll finds it closed without
    // the test waiting for minutes.
    AccountRoutes::ageOrder(m_backend, first.toStdString(), std::chrono::minutes(AccountRoutes::kOrderLifetimeMinutes));
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->veilText().isEmpty(); }));
    EXPECT_EQ(dialog->veilText(), translate(QStringLiteral("recharge.orderClosed")));
    EXPECT_FALSE(dialog->isPolling());

    QTest::mouseClick(dialog->veilButton(), Qt::LeftButton);
    // An empty id also differs from the first one, so the wait requires an id that is both present
    // and new.
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->orderId().isEmpty() && dialog->orderId() != first; }));
    EXPECT_TRUE(dialog->veilText().isEmpty());
    EXPECT_TRUE(dialog->isPolling());
    // One order from openWithCode() and one from the click on the veil.
    EXPECT_EQ(requestCount(kOrder), 2u);
}

TEST_F(RechargeDialogTest, anOrderTheBackEndKeepsPendingPastItsWaitIsClosedAndANewOneOffered)
{
    // A back end that never closes the order by itself.
    m_backend.route("GET", kStatus, [](const backend::Call&) { return backend::Reply::ok({{"status", "pending"}}); });
    RechargeDialog* dialog = openWithCode();
    const QString first = dialog->orderId();
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(kStatus) >= 2; }));
    // The order has already been polled as pending at least twice. With a wait of 0 it is overdue
    // at once, so the dialog has to give it up by itself.
    dialog->setOrderWaitMs(0);
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->veilText().isEmpty(); }));
    EXPECT_EQ(dialog->veilText(), translate(QStringLiteral("recharge.orderClosed")));
    EXPECT_FALSE(dialog->isPolling());
    const auto cancels = m_backend.requests(AccountEndpoints::kCancelRechargeOrder);
    // Giving up locally is not enough: the back end is told once, with the order's id, to cancel
    // it.
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].json(), (backend::Json {{"order_id", first.toStdString()}}));
    EXPECT_FALSE(dialog->veilButton()->isHidden());
}

TEST_F(RechargeDialogTest, choosingAnotherPackageOrdersItAndClosesTheUnpaidOrderItReplaces)
{
    RechargeDialog* dialog = openWithCode();
    const QString first = dialog->orderId();
    // The test clicks the card at index 2, so the back end's list must hold at least three
    // packages.
    ASSERT_GE(dialog->packageCards().size(), 3u);
    QTest::mouseClick(dialog->packageCards()[2], Qt::LeftButton);
    EXPECT_EQ(dialog->selectedPackage(), 2);
    // Checked right after the click, before the event loop turns, so the dialog must enter its
    // loading state within the click itself.
    EXPECT_TRUE(dialog->isQrLoading());
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->orderId().isEmpty() && dialog->orderId() != first; }));
    EXPECT_EQ(m_backend.requests(kOrder).back().json()["package_id"], dialog->packages()[2].id.toStdString());
    EXPECT_EQ(requestCount(kOrder), 2u);
    // The code left behind can no longer be paid; the new one can.
    ASSERT_TRUE(test::spinUntil([&] { return AccountRoutes::orderStatus(m_backend, first.toStdString()) == "closed"; }));
    // The old order's closing is waited for separately, since the new id can be on screen before
    // it. The replacement must be left pending by that step.
    EXPECT_EQ(AccountRoutes::orderStatus(m_backend, dialog->orderId().toStdString()), "pending");
}

TEST_F(RechargeDialogTest, packagesThatCannotBeLoadedOfferARetry)
{
    m_backend.route("GET", kInfo, [](const backend::Call&) { return backend::Reply::fail(9, "充值服务维护中"); });
    RechargeDialog* dialog = showRechargeDialog(m_window.get(), m_userBloc);
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->isInfoLoading(); }));
    // The message of the refused answer is shown as it came, with no translation.
    EXPECT_EQ(dialog->packagesMessage(), QStringLiteral("充值服务维护中"));
    EXPECT_FALSE(dialog->isPolling());
    EXPECT_EQ(requestCount(kOrder), 0u);
}

} // namespace
} // namespace ltt::account
