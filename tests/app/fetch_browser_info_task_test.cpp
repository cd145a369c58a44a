/*
 * Runs the startup task that asks an embedded browser for its fingerprint, with a scripted browser
 * in place of a real one. Each run installs a factory with a fixed answer, drives the task to its
 * end and leaves the result in the process-wide desktop::browserFingerprint(). The number of
 * browsers made tells whether the task asked a browser or used a stored entry, and entries are
 * kept only in tests that register a store. The cases cover the Safari token, partial answers,
 * reuse of a complete answer and entries that must not be used.
 */
#include "app/fetch_browser_info_task.h"
#include "desktop/browser_fingerprint.h"
#include "desktop/browser_info.h"

#include "core/key_value_storage.h"
#include "desktop/run_to_end.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt {
namespace {

using desktop::BrowserControllerPtr;

// An embedded browser whose script answer is fixed.
class ScriptedBrowser : public desktop::EmbeddedBrowserController {
public:
    // The flag belongs to the fixture, so disposal can still be checked once the browser itself is
    // gone.
    explicit ScriptedBrowser(std::optional<Json> answer, bool* disposed) : m_answer(std::move(answer)), m_disposedFlag(disposed) {}
    QCoro::Task<void> initialize() override { co_return; }
    QCoro::Task<void> setBackgroundColor(QColor) override { co_return; }
    QCoro::Task<void> setPopupWindowPolicy(int) override { co_return; }
    QCoro::Task<void> loadUrl(QString) override { co_return; }
    QCoro::Task<void> reload() override { co_return; }
    // After dispose the script gives no answer, so a task that disposed the browser too early
    // would learn nothing from it.
    QCoro::Task<std::optional<Json>> executeScript(QString) override { co_return m_disposed ? std::nullopt : m_answer; }
    QCoro::Task<void> setCookiesWithDomains(Json) override { co_return; }
    QCoro::Task<std::vector<Json>> getCookies(QString) override { co_return std::vector<Json> {}; }
    QCoro::Task<void> clearCookies() override { co_return; }
    QCoro::Task<void> dispose() override
    {
        // The base class's flag silences later scripts, while the fixture's flag below tells the
        // test.
        m_disposed = true;
        *m_disposedFlag = true;
        co_return;
    }

private:
    std::optional<Json> m_answer;
    bool* m_disposedFlag;
};

class FetchBrowserInfoTaskTest : public ::testing::Test {
protected:
    // Keys missing from an answer keep their old values, so leftovers from an earlier test would
    // show through without this reset.
    void SetUp() override { desktop::resetBrowserFingerprint(); }
    void TearDown() override
    {
        // The factory captures this fixture and must not stay installed after it is gone.
        desktop::setEmbeddedBrowserFactory(nullptr);
        desktop::resetBrowserFingerprint();
    }

    // Each call replaces the factory and uses a new task, but the registry, the browser count and
    // the fingerprint carry over. Two calls in one test therefore act like two starts of the
    // application.
    void runWith(std::optional<Json> answer)
    {
        desktop::setEmbeddedBrowserFactory([this, answer] {
            ++m_browsersMade;
            return BrowserControllerPtr(new ScriptedBrowser(answer, &m_disposed));
        });
        StartupContext context {m_registry, IntegrationMode::unitTest};
        FetchBrowserInfoTask task;
        test::runToEnd(task.run(context));
    }

    // Registers a store in the temporary folder, which lets one run's answer reach the next. The
    // store is returned so a test can overwrite the entry.
    std::shared_ptr<KeyValueStorage> keepFingerprints()
    {
        auto store = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_registry.registerSingleton<KeyValueStorage>(store);
        return store;
    }

    ServiceRegistry m_registry;
    QTemporaryDir m_dir;
    bool m_disposed = false;
    int m_browsersMade = 0;
};

// Fills all five keys; blanking a single one is enough to make the answer incomplete.
const Json kCompleteAnswer {{"userAgent", "A Safari/1"}, {"platform", "Linux x86_64"}, {"language", "zh-CN"},
                            {"appVersion", "5.0"}, {"vendor", "Google Inc."}};

struct UserAgentCase {
    const char* reported;
    const char* kept;
};

TEST_F(FetchBrowserInfoTaskTest, userAgentsGetASafariTokenOnlyWhenTheyLackOne)
{
    // The first case has no Safari token and takes its version from AppleWebKit/537.36, the second
    // has neither and gets the fixed Safari/605.1.15, and the third already has a token and stays
    // as it is.
    const UserAgentCase cases[] = {
        {"Mozilla/5.0 AppleWebKit/537.36 (KHTML)", "Mozilla/5.0 AppleWebKit/537.36 (KHTML) Safari/537.36"},
        {"Mozilla/5.0 (X11; Linux x86_64)", "Mozilla/5.0 (X11; Linux x86_64) Safari/605.1.15"},
        {"Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0 Safari/537.36",
         "Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0 Safari/537.36"},
    };
    // No store is registered, so every round asks its own browser although the answers are
    // complete.
    for (const auto& c : cases) {
        runWith(Json {{"userAgent", c.reported}, {"platform", "Linux x86_64"}, {"language", "zh-CN"},
                      {"appVersion", "5.0"}, {"vendor", "Google Inc."}});
        EXPECT_EQ(desktop::browserFingerprint().userAgent, QString::fromUtf8(c.kept)) << c.reported;
    }
    // The last round ran cases[2], so the whole fingerprint is that answer.
    EXPECT_EQ(desktop::browserFingerprint(),
              (desktop::BrowserFingerprint {QString::fromUtf8(cases[2].kept), QStringLiteral("Linux x86_64"),
                                            QStringLiteral("zh-CN"), QStringLiteral("5.0"), QStringLiteral("Google Inc.")}));
    EXPECT_TRUE(m_disposed);
}

TEST_F(FetchBrowserInfoTaskTest, keysTheBrowserDoesNotReportKeepTheirValues)
{
    runWith(Json {{"userAgent", "A Safari/1"}, {"language", "zh-CN"}, {"platform", "Linux"}});
    // A null language and an absent platform both count as not reported, so the values from the
    // first run remain.
    runWith(Json {{"userAgent", "B Safari/2"}, {"language", nullptr}});
    EXPECT_EQ(desktop::browserFingerprint().userAgent, QStringLiteral("B Safari/2"));
    EXPECT_EQ(desktop::browserFingerprint().language, QStringLiteral("zh-CN"));
    EXPECT_EQ(desktop::browserFingerprint().platform, QStringLiteral("Linux"));

    // A browser that gives no answer at all leaves the fingerprint untouched.
    runWith(std::nullopt);
    EXPECT_EQ(desktop::browserFingerprint().userAgent, QStringLiteral("B Safari/2"));
}

TEST_F(FetchBrowserInfoTaskTest, aCompleteAnswerStandsInForTheBrowserUntilWhatItDependsOnChanges)
{
    keepFingerprints();
    runWith(kCompleteAnswer);
    const desktop::BrowserFingerprint first = desktop::browserFingerprint();

    // With the values in memory wiped, a result equal to the first can only come from the store.
    desktop::resetBrowserFingerprint();
    runWith(Json {{"userAgent", "Never asked Safari/9"}});
    EXPECT_EQ(m_browsersMade, 1);
    EXPECT_EQ(desktop::browserFingerprint(), first);

    // The stored entry holds only for the browser flags it was taken under. The new flag is
    // appended, and the old value put back afterwards, so flags given to the test run survive.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --lang=en-US");
    runWith(Json {{"userAgent", "B Safari/2"}, {"platform", "Linux x86_64"}, {"language", "en-US"},
                  {"appVersion", "5.0"}, {"vendor", "Google Inc."}});
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // One browser for the first run and one after the flags changed; the run between them made
    // none.
    EXPECT_EQ(m_browsersMade, 2);
    EXPECT_EQ(desktop::browserFingerprint().language, QStringLiteral("en-US"));
}

TEST_F(FetchBrowserInfoTaskTest, anIncompleteOrUnreadableEntryNeverStandsInForTheBrowser)
{
    const std::shared_ptr<KeyValueStorage> store = keepFingerprints();
    Json partial = kCompleteAnswer;
    // An empty value makes the answer incomplete, so the next run has to make a second browser.
    partial["vendor"] = "";
    runWith(partial);
    runWith(kCompleteAnswer);
    EXPECT_EQ(m_browsersMade, 2);

    // Replaces the entry left by the second run with text that does not parse. The third browser's
    // complete answer then takes its place, so the fourth run makes no browser and the count stays
    // at 3.
    ASSERT_TRUE(store->set(QStringLiteral("browserFingerprint"), QStringLiteral("{not json")));
    runWith(kCompleteAnswer);
    EXPECT_EQ(m_browsersMade, 3);
    runWith(kCompleteAnswer);
    EXPECT_EQ(m_browsersMade, 3);
}

} // namespace
} // namespace ltt
