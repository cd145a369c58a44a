/*
 * Runs single startup steps, or a helper of one, and checks what they leave in shared state: the
 * log, the translator, the hot key service and the updater's feed address. The fixture's run()
 * hands a step the process-wide registry in unit-test mode and waits until its coroutine ends, so
 * a test can look at the result on the next line. That state outlives a test, so the registry and
 * the hot keys are cleared around it.
 */
#include "app/auto_updater_feed_task.h"
#include "app/hot_key_reset_task.h"
#include "app/localisation_task.h"
#include "app/platform_error_task.h"
#include "core/app_config.h"
#include "core/key_value_storage.h"
#include "core/translator.h"
#include "desktop/app_updater.h"
#include "desktop/hot_key_service.h"
#include "desktop/run_to_end.h"
#include "log_capture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ltt {
namespace {

class StandardStepsTest : public ::testing::Test {
protected:
    void SetUp() override { ServiceRegistry::instance().reset(); }
    void TearDown() override
    {
        ServiceRegistry::instance().reset();
        desktop::HotKeyService::instance().unregisterAll();
    }

    void run(StartupTask& step)
    {
        StartupContext context {ServiceRegistry::instance(), IntegrationMode::unitTest};
        test::runToEnd(step.run(context));
    }

    // QTemporaryDir removes the directory when the fixture is destroyed, which comes after
    // TearDown has reset the registry.
    QTemporaryDir m_dir;
};

TEST_F(StandardStepsTest, anUncaughtErrorIsWrittenToTheErrorLog)
{
    test::LogCapture log;
    PlatformErrorTask::logUncaught(std::make_exception_ptr(std::runtime_error("lost in a slot")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("ERROR Uncaught platform error lost in a slot")));
}

TEST_F(StandardStepsTest, theStoredLocaleChoosesTheLanguageAndAnUnknownOneFallsBackToSimplifiedChinese)
{
    auto storage = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini")));
    ServiceRegistry::instance().registerSingleton<KeyValueStorage>(storage);
    // The first pair fixes the element type for the braces after it. "klingon" is stored without
    // complaint, so it is the step that must turn it into zh-CN.
    for (const auto& [stored, chosen] : {std::pair {"en", "en"}, {"zh-TW", "zh-TW"}, {"klingon", "zh-CN"}}) {
        ASSERT_TRUE(storage->set(QStringLiteral("locale"), QString::fromLatin1(stored)).ok());
        LocalisationTask step;
        run(step);
        EXPECT_EQ(Translator::instance().locale(), QString::fromLatin1(chosen)) << stored;
    }
    Translator::instance().setLocale(QStringLiteral("zh-CN"));
}

TEST_F(StandardStepsTest, theHotKeyResetReleasesOnlyWhatEarlierLaunchesLeft)
{
    auto& keys = desktop::HotKeyService::instance();
    (void)test::runToEnd(keys.registerHotKey({Qt::Key_L, Qt::ControlModifier, desktop::HotKeyScope::inApp, QStringLiteral("old")}, [] {}));
    // Construction is the dividing line: "old" is already registered here and must go, while "new"
    // follows and must stay.
    HotKeyResetTask step;
    // Registered by this launch's window after the step list was made.
    (void)test::runToEnd(keys.registerHotKey({Qt::Key_K, Qt::ControlModifier, desktop::HotKeyScope::inApp, QStringLiteral("new")}, [] {}));
    run(step);
    ASSERT_EQ(keys.registeredHotKeys().size(), 1u);
    EXPECT_EQ(keys.registeredHotKeys().front().identifier, QStringLiteral("new"));
}

TEST_F(StandardStepsTest, theUpdaterReadsTheFeedOfTheBackEnd)
{
    // The base address ends in a slash and the expected feed has just one before api, so joining
    // must not double it.
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:9/"));
    AutoUpdaterFeedTask step;
    run(step);
    EXPECT_EQ(service<desktop::AppUpdater>()->feedUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/api/v1/auto-updater")));
}

} // namespace
} // namespace ltt
