/*
 * Checks how the user bloc fetches the power value and what it does when the answer is bad or
 * late. A refresh event leads to a request to the backend, and a good answer becomes a new state
 * for subscribers. Failed answers leave both the state and the subscribers untouched, so the tests
 * must wait by request count and time instead of by emission.
 */
#include "core/user_bloc.h"
#include "support/backend_test.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

using backend::Call;
using backend::Reply;

class UserBlocTest : public test::BackendTest {
protected:
    // Sends refresh and waits until the back end has answered and the answer was applied.
    void refreshAndSettle(UserBloc& bloc)
    {
        // The request log keeps growing, so the wait is for one more than were there before.
        const auto before = m_backend.requests(UserBloc::kPowerPath).size();
        bloc.add(UserEvent::refresh());
        ASSERT_TRUE(m_backend.waitForRequests(before + 1));
        // A logged request says nothing about the answer having been handled, and a failed refresh
        // emits nothing to wait for.
        test::spinFor(50);
    }
};

TEST_F(UserBlocTest, refreshReadsThePowerAndAFailedRefreshKeepsIt)
{
    signInDemoUser();
    m_backend.setPower(backend::LocalBackend::kDemoUserId, 12.5);
    UserBloc bloc;
    EXPECT_EQ(bloc.state().powerValue(), 0.0);
    int emitted = 0;
    bloc.subscribe(&bloc, [&](const UserState&) { ++emitted; });

    bloc.add(UserEvent::refresh());
    ASSERT_TRUE(test::spinUntil([&] { return emitted == 1; }));
    EXPECT_EQ(bloc.state(), UserState {PointsBalance {12.5}});
    EXPECT_EQ(textForm(UserEvent::refresh()), QStringLiteral("UserEvent.refresh()"));

    // A refusing envelope, an HTML error page, a success without a usable power value and a 401.
    const std::vector<Reply> failures = {Reply::fail(3, "积分服务不可用"), Reply::text(500, "<html/>", "text/html"),
                                         Reply::ok(backend::Json {{"balance", 1}}), Reply::unauthorized()};
    for (const Reply& failure : failures) {
        m_backend.route("GET", UserBloc::kPowerPath, [failure](const Call&) { return failure; });
        refreshAndSettle(bloc);
        EXPECT_EQ(bloc.state().powerValue(), 12.5);
    }
    // Still only the first good refresh has emitted.
    EXPECT_EQ(emitted, 1);
}

TEST_F(UserBlocTest, aClosedHolderIgnoresALateAnswer)
{
    signInDemoUser();
    UserBloc bloc;
    bloc.add(UserEvent::refresh());
    bloc.close();
    // Makes sure the request really went out; otherwise an unchanged state would prove nothing.
    ASSERT_TRUE(m_backend.waitForRequests(1));
    test::spinFor(50);
    EXPECT_EQ(bloc.state(), UserState {});
}

} // namespace
} // namespace ltt
