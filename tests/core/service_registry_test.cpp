/*
 * Checks the lifetime rules of the service registry and of state holders. Small service types
 * write their names to a shared list when disposed, which makes the order of a reset visible, and
 * a counter holder shows when a state change is signalled. Both halves end on the same question:
 * what still happens after reset, close or cancel.
 */
#include "core/service_registry.h"
#include "core/state_holder.h"
#include "models/user_profile.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// Global because dispose() takes no arguments. It outlives a single test, so a test that reads it
// clears it first.
std::vector<QString> g_disposed;

struct First {
    void dispose() { g_disposed.push_back(QStringLiteral("first")); }
};
struct Second {
    void dispose()
    {
        // Recorded before the throw, so the failing dispose still shows its place in the order.
        g_disposed.push_back(QStringLiteral("second"));
        throw std::runtime_error("dispose failed");
    }
};
struct Third {
    void dispose() { g_disposed.push_back(QStringLiteral("third")); }
};
struct PerUser {
    QString name;
};

TEST(ServiceRegistry, singletonsLazySingletonsAndFactories)
{
    ServiceRegistry registry;
    int created = 0;
    registry.registerSingleton(std::make_shared<First>());
    registry.registerLazySingleton<Second>([&] { ++created; return std::make_shared<Second>(); });
    registry.registerFactoryParam<PerUser, UserProfile>(
        [](const UserProfile& user) { return std::make_shared<PerUser>(PerUser {user.username}); });

    EXPECT_TRUE(registry.isRegistered<First>());
    EXPECT_FALSE(registry.isRegistered<Third>());
    EXPECT_EQ(registry.get<First>(), registry.get<First>());
    // Neither registering nor fetching another service runs the lazy creator.
    EXPECT_EQ(created, 0);
    auto second = registry.get<Second>();
    EXPECT_EQ(registry.get<Second>(), second);
    EXPECT_EQ(created, 1);
    UserProfile user;
    user.username = QStringLiteral("阿岚");
    EXPECT_EQ(registry.get<PerUser>(user)->name, QStringLiteral("阿岚"));
    // A factory builds a new object for each call, even for equal parameters.
    EXPECT_NE(registry.get<PerUser>(user), registry.get<PerUser>(user));
    EXPECT_THROW(registry.get<Third>(), ServiceNotRegistered);
    registry.reset();
}

TEST(ServiceRegistry, resetDisposesInReverseOrderPastAFailingDispose)
{
    ServiceRegistry registry;
    g_disposed.clear();
    registry.registerSingleton(std::make_shared<First>());
    registry.registerSingleton(std::make_shared<Second>());
    registry.registerLazySingleton<Third>([] { return std::make_shared<Third>(); });
    // Creates the lazy singleton; without this call reset would have no Third to dispose.
    registry.get<Third>();
    registry.reset();
    // The exception from Second must not keep First from being disposed.
    EXPECT_EQ(g_disposed, (std::vector<QString> {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_FALSE(registry.isRegistered<First>());

    // A lazy singleton never created is never disposed.
    g_disposed.clear();
    registry.registerLazySingleton<Third>([] { return std::make_shared<Third>(); });
    registry.reset();
    EXPECT_TRUE(g_disposed.empty());
}

struct Counter {
    int value = 0;
    // set() builds a new Counter each time, so only a comparison by value can tell that nothing
    // changed.
    LTT_FIELDS(Counter, value)
    friend bool operator==(const Counter&, const Counter&) = default;
};

class CounterCubit : public StateHolder<Counter> {
public:
    CounterCubit() : StateHolder(Counter {}) {}
    void set(int v) { emitState(Counter {v}); }
    QTimer* timer() { return m_timer; }
    QTimer* m_timer = makeTimer(1000);
};

TEST(StateHolder, emitsOnlyChangesAndNothingAfterClose)
{
    CounterCubit cubit;
    QSignalSpy spy(&cubit, &StateHolderBase::stateChanged);
    cubit.set(1);
    cubit.set(1);
    cubit.set(2);
    // The values 1, 1, 2 give two signals, because the repeated 1 is no change.
    EXPECT_EQ(spy.count(), 2);
    cubit.timer()->start();
    Stream<int> stream;
    int seen = 0;
    cubit.close();
    cubit.set(3);
    EXPECT_EQ(spy.count(), 2);
    // After close the 3 is neither signalled nor stored, and the holder's timer has been stopped.
    EXPECT_EQ(cubit.state().value, 2);
    EXPECT_FALSE(cubit.timer()->isActive());

    auto subscription = stream.subscribe([&](int v) { seen += v; });
    stream.send(2);
    subscription.cancel();
    stream.send(5);
    // Only the 2 sent before the cancel is added; a live subscription would have made it 7.
    EXPECT_EQ(seen, 2);
}

} // namespace
} // namespace ltt
