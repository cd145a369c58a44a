// The account pages release what they set up: closed, they leave no timer, listener or panel
// behind, their polls send nothing more, and an answer that arrives after them changes nothing.

#include "account/feedback_cubit.h"
#include "account/feedback_form.h"
#include "account/feedback_page.h"
#include "account/qr_code_view.h"
#include "account/recharge_dialog.h"
#include "account/sign_in_form.h"
#include "account/sign_in_page.h"
#include "account/sign_in_text_field.h"
#include "account_fixture.h"
#include "core/user_bloc.h"
#include "kit/buttons.h"
#include "support/network_quiet.h"
#include "support/view_lifecycle.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ltt::account {
namespace {

using test::leftoversOf;
using test::OpenAndClose;

constexpr const char* kQrStatus = "/api/v1/login-qrcode-status";
constexpr const char* kPaymentStatus = "/api/v1/recharge-order-status";
constexpr const char* kFeedbacks = "/api/v1/get-feedbacks";

// Each test describes one opening and closing as an OpenAndClose and expects an empty leftovers
// text, with the demo user signed in throughout.
class AccountLifecycleTest : public test::AccountTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since it brings up the back end that the demo user
        // belongs to.
        test::AccountTest::SetUp();
        signInDemoUser();
    }
    // Joins the findings into one std::string, so that a failed comparison with "" prints what
    // stayed behind.
    std::string leftovers(const OpenAndClose& run) { return leftoversOf(run).join(QStringLiteral("; ")).toStdString(); }
    // A poll that has stopped asks nothing more over several of its intervals. A request sent
    // just before the stop may reach the stand-in late on a loaded machine, so the count is
    // taken once no request is under way.
    void expectNoMoreRequests(const char* path)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; as the helper is
        // the last call in those tests, nothing runs on a wrong premise.
        ASSERT_TRUE(test::waitForNetworkQuiet());
        const std::size_t asked = requestCount(path);
        // The tests set their polls to 30 ms, so 150 ms would leave room for about five more
        // requests if a timer were still running.
        test::spinFor(150);
        EXPECT_EQ(requestCount(path), asked) << path;
    }

    // The holders belong to the fixture and outlive the views under test, so a listener that a
    // closed view left on them can still be found.
    std::shared_ptr<FeedbackCubit> m_cubit = std::make_shared<FeedbackCubit>();
    std::shared_ptr<UserBloc> m_userBloc = std::make_shared<UserBloc>();
};

TEST_F(AccountLifecycleTest, theSignInPageStopsPollingTheSceneWhenItEnds)
{
    QWidget* window = m_window.get();
    // The count before the opening is the base line; only requests beyond it are credited to this
    // page.
    const std::size_t before = requestCount(kQrStatus);
    EXPECT_EQ(leftovers({.make = [window] {
                             auto* page = new SignInPage({}, window);
                             // The short interval brings the second poll within moments. Two
                             // requests are waited for because a single one would not show that
                             // the timer repeats.
                             page->pollTimer()->setInterval(30);
                             return page;
                         },
                         .opened = [&](QWidget*) { return requestCount(kQrStatus) >= before + 2; }}),
              "");
    expectNoMoreRequests(kQrStatus);
}

TEST_F(AccountLifecycleTest, theRechargeDialogStopsThePaymentPollAndLeavesNoListenerOnTheUserHolder)
{
    QWidget* window = m_window.get();
    QPointer<RechargeDialog> dialog;
    EXPECT_EQ(leftovers({.make = [&] {
                             // The dialog is the content of a ModalPanel, and the panel is what
                             // gets opened and closed here. The dialog itself is kept in a
                             // QPointer for the checks that follow.
                             dialog = showRechargeDialog(window, m_userBloc);
                             dialog->pollTimer()->setInterval(30);
                             return static_cast<QWidget*>(ModalPanel::containing(dialog));
                         },
                         .watched = {m_userBloc.get()},
                         .opened = [&](QWidget*) {
                             // The code is made when asked for.
                             if (dialog && !dialog->isInfoLoading() && !dialog->isQrLoading() && !dialog->isPolling() && dialog->orderId().isEmpty()
                                 && dialog->veilButton()->isVisible())
                                 dialog->reorder();
                             // Closing is tested only once a code is on show and its payment has
                             // been asked about twice, which means the poll is really running when
                             // the panel goes.
                             return dialog && dialog->qrCode()->hasCode() && requestCount(kPaymentStatus) >= 2;
                         }}),
              "");
    // A QPointer turns null when its object is destroyed, so this proves that the dialog went with
    // its panel and was not merely hidden.
    EXPECT_TRUE(dialog.isNull());
    expectNoMoreRequests(kPaymentStatus);
}

TEST_F(AccountLifecycleTest, theOtherAccountViewsLeaveNothingAndTheirHoldersNoListener)
{
    QWidget* window = m_window.get();
    struct Row {
        const char* name;
        OpenAndClose run;
    };
    // The rows only hold the functions that build the views; a view comes into being when the loop
    // below runs its row. Views that use m_cubit also name it as watched.
    const std::vector<Row> rows {
        {"sign-in form", {.make = [window] { return new SignInForm({}, window); }}},
        {"sign-in text field", {.make = [window] { return new SignInTextField({.password = true}, window); }}},
        {"feedback page, its list shown",
         {.make = [&] { return new FeedbackPage(m_cubit, {}, window); },
          .watched = {m_cubit.get()},
          .opened = [](QWidget* page) { return static_cast<FeedbackPage*>(page)->loadsFinished() >= 1; }}},
        {"feedback form with typed text", {.make = [&] {
                                               // The title goes into the cubit before the form
                                               // exists, so the form opens on text that is already
                                               // there.
                                               m_cubit->titleChanged(QStringLiteral("标题"));
                                               return new FeedbackForm(m_cubit, {}, window);
                                           },
                                           .watched = {m_cubit.get()}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(leftovers(row.run), "") << row.name;
}

TEST_F(AccountLifecycleTest, aFeedbackListArrivingAfterItsPageHasGoneChangesNothing)
{
    // The route handler holds its own share of the flag, so it stays valid however long the route
    // is kept. It is atomic because the handler writes it while the test polls it.
    auto answering = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("GET", kFeedbacks, [answering](const backend::Call&) {
        // The delay holds the answer back long enough for the page to be closed first; an
        // immediate answer could reach a living page and test nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        *answering = true;
        return backend::Reply::ok({{"list", backend::Json::array()}, {"total", 0}});
    });
    QWidget* window = m_window.get();
    // Closed at once: the list is asked for and answered only after the page is gone.
    EXPECT_EQ(leftovers({.make = [&] { return new FeedbackPage(m_cubit, {}, window); },
                         .watched = {m_cubit.get()},
                         .settled = [answering] { return answering->load(); }}),
              "");
    // The flag is set before the handler returns its reply, so the loop has to run a little longer
    // for the reply to be delivered.
    test::spinFor(100); // the answer lands on nothing
}

TEST(SignInTextField, StartsEmptyAndHidesItsTextOnlyWhenItIsAPasswordField)
{
    for (const bool password : {true, false}) {
        // The password option alone decides the obscuring: true gives an obscured field, false a
        // readable one, and both start with no text.
        SignInTextField field({.password = password});
        EXPECT_EQ(field.text(), QString());
        EXPECT_EQ(field.isObscured(), password);
    }
}

} // namespace
} // namespace ltt::account
