/*
 * Drives the application launcher with fake steps that write to a shared journal, so order is
 * checked by comparing lists of strings. Hooks supply the steps, the current user, the services
 * and the background checks. launchApp runs a given launcher and registers it, and startApp
 * relaunches the registered one. The tests cover step order, failures that must not stop a launch,
 * disposal on relaunch and checks that outlast the launch. The registered launcher, the relaunch
 * handler and the service registry are process-wide and are emptied after each test.
 */
#include "app/app_launcher.h"
#include "core/relaunch.h"
#include "log_capture.h"

#include <QTimer>

#include "desktop/signal_waiter.h"
#include <qcoro/qcorotimer.h>

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace ltt {
namespace {

using namespace std::chrono_literals;

using Journal = std::shared_ptr<QStringList>;

// The timer lives in the coroutine's frame and so survives the wait, during which the event loop
// goes on running.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// A step that writes what happens to it; it can wait in run and throw from run or dispose.
class FakeStep : public StartupTask {
public:
    FakeStep(QString name, Journal journal) : m_name(std::move(name)), m_journal(std::move(journal)) {}

    // The setters return the step itself, so options can be chained onto a new expression.
    FakeStep& waitingInRun(std::chrono::milliseconds wait) { m_wait = wait; return *this; }
    FakeStep& throwingInRun() { m_throwInRun = true; return *this; }
    FakeStep& throwingInDispose() { m_throwInDispose = true; return *this; }

    QString name() const override { return m_name; }

    // Writes "run" on entry and "ran" with the window mode at the end, so an entry without its
    // partner marks a step that failed or is still waiting.
    QCoro::Task<void> run(StartupContext& context) override
    {
        *m_journal << QStringLiteral("run %1").arg(m_name);
        // Without a wait the step finishes without giving control back to the event loop.
        if (m_wait.count() > 0)
            co_await sleepFor(m_wait);
        if (m_throwInRun)
            throw std::runtime_error("run failed");
        *m_journal << QStringLiteral("ran %1 as %2").arg(m_name, enumName(context.windowMode));
    }

    QCoro::Task<void> dispose() override
    {
        *m_journal << QStringLiteral("dispose %1").arg(m_name);
        // Thrown after the journal entry, so a failing dispose still shows that it was called.
        if (m_throwInDispose)
            throw std::runtime_error("dispose failed");
        // Makes the function a coroutine, so the exception above is delivered where the task is
        // awaited.
        co_return;
    }

private:
    QString m_name;
    Journal m_journal;
    std::chrono::milliseconds m_wait {0};
    bool m_throwInRun = false;
    bool m_throwInDispose = false;
};

// A registry singleton that counts its disposals.
struct CountedService {
    explicit CountedService(Journal journal, int number) : journal(std::move(journal)), number(number) {}
    void dispose() { *journal << QStringLiteral("service %1 disposed").arg(number); }
    Journal journal;
    int number;
};

class LauncherTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Steps are disposed while the launcher is still registered. They write to the journal, a
        // fixture member that is still alive at this point.
        if (auto launcher = registeredLauncher())
            test::runToEnd(launcher->disposeTasks());
        clearRegisteredLauncher();
        setRelaunchHandler(nullptr);
        ServiceRegistry::instance().reset();
    }

    // Hooks whose steps come from `makeSteps`, without data folder, user or checks by default.
    AppLauncher::Hooks hooks(std::function<std::vector<std::unique_ptr<StartupTask>>()> makeSteps)
    {
        AppLauncher::Hooks h;
        // makeSteps is called again for every launch, which is how a relaunch gets new step
        // objects.
        h.buildSteps = [makeSteps](const StartupContext&) { return makeSteps(); };
        return h;
    }

    Journal journal = std::make_shared<QStringList>();
    test::LogCapture log;
};

// Takes ownership of the raw pointers. A braced list can only be copied from, which unique_ptr
// does not allow, so callers pass plain pointers.
std::vector<std::unique_ptr<StartupTask>> steps(std::vector<FakeStep*> list)
{
    std::vector<std::unique_ptr<StartupTask>> out;
    for (FakeStep* step : list)
        out.emplace_back(step);
    return out;
}

TEST_F(LauncherTest, runsTheStepsInListOrderAwaitingEach)
{
    auto launcher = std::make_shared<AppLauncher>(hooks([this] {
        // The setter returns a reference, so the address is taken again to fit the list of
        // pointers.
        return steps({&(new FakeStep(QStringLiteral("first"), journal))->waitingInRun(40ms),
                      new FakeStep(QStringLiteral("second"), journal)});
    }));
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    // "ran first" comes before "run second" although the first step waits 40 ms, so the launcher
    // awaits each step. With no user the window mode is signIn.
    EXPECT_EQ(*journal, (QStringList {QStringLiteral("run first"), QStringLiteral("ran first as signIn"),
                                      QStringLiteral("run second"), QStringLiteral("ran second as signIn")}));
    EXPECT_EQ(launcher->stepNames(), (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(LauncherTest, theCurrentUserDecidesTheWindowMode)
{
    auto h = hooks([this] { return steps({new FakeStep(QStringLiteral("window"), journal)}); });
    // Any user returned here switches the mode from signIn to main before the steps run.
    h.fetchCurrentUser = []() -> QCoro::Task<std::optional<UserProfile>> {
        UserProfile user;
        user.username = QStringLiteral("小岚");
        co_return user;
    };
    auto launcher = std::make_shared<AppLauncher>(h);
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    EXPECT_TRUE(journal->contains(QStringLiteral("ran window as main")));
    ASSERT_TRUE(launcher->context()->currentUser);
    EXPECT_EQ(launcher->context()->currentUser->username, QStringLiteral("小岚"));
}

TEST_F(LauncherTest, aFailingRunIsLoggedAndTheLaunchGoesOn)
{
    auto launcher = std::make_shared<AppLauncher>(hooks([this] {
        return steps({&(new FakeStep(QStringLiteral("broken"), journal))->throwingInRun(),
                      new FakeStep(QStringLiteral("next"), journal)});
    }));
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    EXPECT_TRUE(journal->contains(QStringLiteral("ran next as signIn")));
    // The log line holds the step's name followed by the exception's text.
    EXPECT_TRUE(log.text().contains(QStringLiteral("ERROR AppLauncher run error: broken run failed")));
}

TEST_F(LauncherTest, aRelaunchDisposesTheOldStepsInOrderPastAFailureAndRunsAgain)
{
    int launches = 0;
    auto launcher = std::make_shared<AppLauncher>(hooks([this, &launches] {
        // The counter goes up before it is used, so the first launch makes a1, b1, c1 and the
        // relaunch a2, b2, c2.
        const QString n = QString::number(++launches);
        return steps({new FakeStep(QStringLiteral("a") + n, journal),
                      &(new FakeStep(QStringLiteral("b") + n, journal))->throwingInDispose(),
                      new FakeStep(QStringLiteral("c") + n, journal)});
    }));
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    // Drops the first launch's entries, so index 0 below is the first thing the relaunch did.
    journal->clear();

    test::runToEnd(startApp());
    // All three old steps go before any new one starts, and the exception from b1 does not keep c1
    // from being disposed.
    EXPECT_EQ(journal->mid(0, 3),
              (QStringList {QStringLiteral("dispose a1"), QStringLiteral("dispose b1"), QStringLiteral("dispose c1")}));
    EXPECT_EQ(journal->mid(3), (QStringList {QStringLiteral("run a2"), QStringLiteral("ran a2 as signIn"),
                                              QStringLiteral("run b2"), QStringLiteral("ran b2 as signIn"),
                                              QStringLiteral("run c2"), QStringLiteral("ran c2 as signIn")}));
    EXPECT_TRUE(log.text().contains(QStringLiteral("ERROR AppLauncher dispose error: b1 dispose failed")));
}

TEST_F(LauncherTest, aRelaunchThroughANewLauncherDisposesTheRegisteredOnesSteps)
{
    auto first = std::make_shared<AppLauncher>(hooks([this] { return steps({new FakeStep(QStringLiteral("old"), journal)}); }));
    test::runToEnd(launchApp(first, IntegrationMode::unitTest));
    auto second = std::make_shared<AppLauncher>(hooks([this] { return steps({new FakeStep(QStringLiteral("new"), journal)}); }));
    test::runToEnd(launchApp(second, IntegrationMode::unitTest));
    // Entries 0 and 1 are "run old" and "ran old"; the two after them show the old step disposed
    // before the new launcher's step begins.
    EXPECT_EQ(journal->mid(2, 2), (QStringList {QStringLiteral("dispose old"), QStringLiteral("run new")}));
    EXPECT_EQ(registeredLauncher(), second);
}

TEST_F(LauncherTest, aRelaunchResetsTheRegistryDisposingOldSingletonsAndMakingNewOnes)
{
    int made = 0;
    // With no steps the journal holds only what the services write.
    auto h = hooks([] { return steps({}); });
    // Called once per launch, so the service made by the relaunch carries number 2.
    h.registerServices = [this, &made](ServiceRegistry& registry, IntegrationMode) {
        registry.registerSingleton<CountedService>(std::make_shared<CountedService>(journal, ++made));
    };
    auto launcher = std::make_shared<AppLauncher>(h);
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    const auto before = service<CountedService>();
    test::runToEnd(startApp());
    const auto after = service<CountedService>();
    // A single entry: the old service is disposed once and the new one not at all.
    EXPECT_EQ(*journal, QStringList {QStringLiteral("service 1 disposed")});
    EXPECT_EQ(before->number, 1);
    EXPECT_EQ(after->number, 2);
}

TEST_F(LauncherTest, theFfmpegThenTheFontCheckStartAfterTheLastStepWithoutBeingAwaited)
{
    auto h = hooks([this] { return steps({new FakeStep(QStringLiteral("last"), journal)}); });
    // A coroutine lambda's captures live in the lambda object, which must outlast the 80 ms wait;
    // h and launcher both live to the end of the test.
    h.checkFfmpeg = [this]() -> QCoro::Task<void> {
        *journal << QStringLiteral("ffmpeg check");
        co_await sleepFor(80ms);
        *journal << QStringLiteral("ffmpeg checked");
    };
    h.checkFonts = [this]() -> QCoro::Task<void> {
        *journal << QStringLiteral("font check");
        co_return;
    };
    auto launcher = std::make_shared<AppLauncher>(h);
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    // The launch is over while the FFmpeg check still waits.
    EXPECT_EQ(*journal, (QStringList {QStringLiteral("run last"), QStringLiteral("ran last as signIn"),
                                      QStringLiteral("ffmpeg check")}));
    // The signal cannot have been missed, since the check still has its wait ahead when the launch
    // returns.
    test::runToEnd(waitForSignal(launcher.get(), &AppLauncher::backgroundChecksFinished, 5s));
    // The font check starts only after the FFmpeg check has finished, so the two run one after the
    // other.
    EXPECT_EQ(journal->mid(3), (QStringList {QStringLiteral("ffmpeg checked"), QStringLiteral("font check")}));
}

TEST_F(LauncherTest, aFailingBackgroundCheckIsLoggedAndTheNextOneStillRuns)
{
    auto h = hooks([] { return steps({}); });
    h.checkFfmpeg = []() -> QCoro::Task<void> {
        throw std::runtime_error("no program");
        // Not reached, but it makes the lambda a coroutine, so the exception travels in the task
        // and not out of the call.
        co_return;
    };
    h.checkFonts = [this]() -> QCoro::Task<void> {
        *journal << QStringLiteral("font check");
        co_return;
    };
    auto launcher = std::make_shared<AppLauncher>(h);
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    // Both checks finish without waiting here; the font check still ran after the failure.
    EXPECT_TRUE(journal->contains(QStringLiteral("font check")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("AppLauncher FFmpeg check error: no program")));
}

TEST_F(LauncherTest, aRelaunchDuringALaunchWaitsForItsCurrentStepAndStopsIt)
{
    int launches = 0;
    auto launcher = std::make_shared<AppLauncher>(hooks([this, &launches] {
        const QString n = QString::number(++launches);
        return steps({&(new FakeStep(QStringLiteral("slow") + n, journal))->waitingInRun(60ms),
                      new FakeStep(QStringLiteral("after") + n, journal)});
    }));
    // A QCoro task starts running at the call, so the launch is already inside slow1's 60 ms wait
    // when the relaunch begins.
    auto firstLaunch = launchApp(launcher, IntegrationMode::unitTest);
    test::runToEnd(startApp());
    // The interrupted launch also has to come to its end before the test's locals go away.
    test::runToEnd(std::move(firstLaunch));
    // The first launch finished its slow step, never started the next and was disposed.
    EXPECT_EQ(journal->mid(0, 3), (QStringList {QStringLiteral("run slow1"), QStringLiteral("ran slow1 as signIn"),
                                                 QStringLiteral("dispose slow1")}));
    EXPECT_FALSE(journal->contains(QStringLiteral("run after1")));
    EXPECT_TRUE(journal->contains(QStringLiteral("ran after2 as signIn")));
}

TEST_F(LauncherTest, theRelaunchHandlerRelaunchesTheRegisteredLauncher)
{
    int launches = 0;
    auto launcher = std::make_shared<AppLauncher>(hooks([this, &launches] {
        return steps({new FakeStep(QStringLiteral("step") + QString::number(++launches), journal)});
    }));
    test::runToEnd(launchApp(launcher, IntegrationMode::unitTest));
    installRelaunchHandler();
    // Returns no task to await, so the end of the relaunch has to be found another way.
    requestRelaunch();
    // Waits only if the relaunch is not over yet; a signal that was already emitted would not come
    // again and the wait would run its full 5 s.
    if (!journal->contains(QStringLiteral("ran step2 as signIn")))
        test::runToEnd(waitForSignal(launcher.get(), &AppLauncher::launchFinished, 5s));
    EXPECT_TRUE(journal->contains(QStringLiteral("dispose step1")));
    EXPECT_TRUE(journal->contains(QStringLiteral("ran step2 as signIn")));
}

} // namespace
} // namespace ltt
