/*
 * Checks two parts of startup: the order of the steps that buildStartupSteps makes for a mode, and
 * the life of a timer held by a step. For the first, the fixture fills three slots with steps that
 * do nothing but carry a name, and the tests compare the names without running anything. For the
 * second, a step holds a timer that cancelHeldTimer or dispose() has to let go of. Factories are
 * static state, so they are cleared after a slot test.
 */
#include "app/default_steps.h"
#include "core/startup_steps.h"

#include <QCoreApplication>

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

class NamedStep : public StartupTask {
public:
    explicit NamedStep(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    QCoro::Task<void> run(StartupContext&) override { co_return; }

private:
    QString m_name;
};

class StartupStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartupSteps::addFactory(StartupSlot::documentPush, [] { return std::make_unique<NamedStep>(QStringLiteral("ArticleSyncTask")); });
        StartupSteps::addFactory(StartupSlot::dataCollection, [] { return std::make_unique<NamedStep>(QStringLiteral("AnalyticsSyncTask")); });
        StartupSteps::addFactory(StartupSlot::taskRunner, [] { return std::make_unique<NamedStep>(QStringLiteral("TaskRunnerInitTask")); });
        // A factory may leave its slot empty for a launch.
        StartupSteps::addFactory(StartupSlot::taskRunner, [](const StartupContext& c) -> std::unique_ptr<StartupTask> {
            // The context from namesFor carries no user, so this returns null and "SignedInOnly"
            // is in neither expected list, while the step of the slot's first factory stays.
            if (!c.currentUser)
                return nullptr;
            return std::make_unique<NamedStep>(QStringLiteral("SignedInOnly"));
        });
    }
    void TearDown() override { StartupSteps::clearFactories(); }

    QStringList namesFor(IntegrationMode mode)
    {
        StartupContext context {ServiceRegistry::instance(), mode};
        QStringList names;
        for (const auto& step : buildStartupSteps(context))
            names << step->name();
        return names;
    }
};

TEST_F(StartupStepsTest, releaseRunsEveryStepWithTheSlotsInTheirPlaces)
{
    EXPECT_EQ(namesFor(IntegrationMode::release),
              (QStringList {"PlatformErrorTask", "LocalisationTask", "MainWindowTask", "DataDirectoryTask", "DeviceInfoTask",
                            "HotKeyResetTask", "ApplicationViewTask", "ConnectivityTask", "ArticleSyncTask",
                            "FetchBrowserInfoTask", "AutoUpdaterFeedTask", "AnalyticsSyncTask", "TaskRunnerInitTask"}));
}

TEST_F(StartupStepsTest, unitTestModeLeavesOutTheStarredSteps)
{
    // Thirteen release steps become eight: the platform error, device info, hot key reset,
    // application view and connectivity steps drop out, and the rest keep their order.
    EXPECT_EQ(namesFor(IntegrationMode::unitTest),
              (QStringList {"LocalisationTask", "MainWindowTask", "DataDirectoryTask", "ArticleSyncTask",
                            "FetchBrowserInfoTask", "AutoUpdaterFeedTask", "AnalyticsSyncTask", "TaskRunnerInitTask"}));
}

class PeriodicStep : public TimerHoldingTask {
public:
    QString name() const override { return QStringLiteral("PeriodicStep"); }
    QCoro::Task<void> run(StartupContext&) override
    {
        holdTimer(5000, [] {});
        co_return;
    }
};

TEST(CancelHeldTimer, cancelsAnActiveTimerAndForgetsItThenChangesNothing)
{
    PeriodicStep step;
    StartupContext context {ServiceRegistry::instance(), IntegrationMode::unitTest};
    test::runToEnd(step.run(context));
    // A QPointer turns null when its timer is deleted, so the check after cancelling holds whether
    // the timer was deleted or only stopped.
    QPointer<QTimer> timer = step.heldTimer();
    ASSERT_TRUE(timer && timer->isActive());

    cancelHeldTimer(step);
    EXPECT_FALSE(timer && timer->isActive());
    EXPECT_EQ(step.heldTimer(), nullptr);

    // The second call finds nothing held and must accept that.
    cancelHeldTimer(step);
    EXPECT_EQ(step.heldTimer(), nullptr);
}

TEST(CancelHeldTimer, keepsATimerThatIsNoLongerActive)
{
    PeriodicStep step;
    QTimer* timer = step.holdTimer(5000, [] {});
    timer->stop();
    // Only an active timer is cancelled; a stopped one stays held, under the same pointer.
    cancelHeldTimer(step);
    EXPECT_EQ(step.heldTimer(), timer);
}

TEST(CancelHeldTimer, isTheWholeDisposeOfATimerHoldingStep)
{
    PeriodicStep step;
    QPointer<QTimer> timer = step.holdTimer(5000, [] {});
    test::runToEnd(step.dispose());
    EXPECT_EQ(step.heldTimer(), nullptr);
    EXPECT_FALSE(timer && timer->isActive());
}

} // namespace
} // namespace ltt
