/*
 * Prepares the servers, settings, user, fingerprint and a temporary folder for tests that publish
 * videos, and records what a run does. The servers start before the settings are loaded, because
 * their addresses go into them. A test creates accounts and files with the helpers and passes
 * recorder() and pauseCounter() on as callbacks; these fill m_reports and m_pauses, which the test
 * then examines. Settings, stored user, fingerprint and header maps outlive a single test, so
 * TearDown resets them.
 */
#pragma once

// The Kuaishou and WeChat Channels publishers against the local back end and the creator sites'
// stand-in (with the Kuaishou signing service under SIGNING_SERVICE_URL): a signed-in user whose
// key reads the accounts' cookies, video files of chosen sizes, the reports of a run and the
// retry pauses it asked for (counted, never waited).

#include "core/app_config.h"
#include "core/user_session.h"
#include "desktop/browser_fingerprint.h"
#include "desktop/run_to_end.h"
#include "local-backend/local_backend.h"
#include "platforms/cookie_cipher.h"
#include "platforms/publishers/publisher_frame.h"
#include "support/fake_creator_sites.h"
#include "support/spin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::publishers;

struct VideoReport {
    QString account;
    double percent = 0;
    ProgressReport report;
};

class VideoPublishTest : public ::testing::Test {
protected:
    static constexpr const char* kUserAgent = "LttTest/1.0 AppleWebKit/537.36";

    void SetUp() override
    {
        ASSERT_GT(m_backend.start(), 0);
        ASSERT_GT(m_sites.start(), 0);
        AppConfig::instance().clear();
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=%1\nCREATOR_SITES_URL=%2\nCOOKIE_KEY_PIECE=0123456789abc\n"
                                                      "SIGNING_SERVICE_URL=http://kuaishou-sign.test")
                                           .arg(QString::fromStdString(m_backend.baseUrl()), QString::fromStdString(m_sites.origin())));
        UserProfile user;
        user.uuid = QStringLiteral("1234567890123456789");
        user.username = QStringLiteral("tester");
        user.token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
        ASSERT_TRUE(storeUser(user).ok());
        desktop::resetBrowserFingerprint();
        desktop::setBrowserFingerprint(Json {{"userAgent", kUserAgent}});
        // Done here and again in TearDown, so that header maps changed by one test do not shape
        // the requests of another.
        resetDefaultHeaderMaps();
        // Creating a temporary folder can fail, and fileOf() and fileWith() build their paths
        // inside it.
        ASSERT_TRUE(m_files.isValid());
    }
    void TearDown() override
    {
        resetDefaultHeaderMaps();
        desktop::resetBrowserFingerprint();
        (void)clearStoredUser();
        AppConfig::instance().clear();
    }

    // Keeps the cookies in the order given. It needs the user and settings from SetUp, because the
    // list is encrypted before it is stored in the record.
    static platforms::PlatformEntity accountWith(const QString& id, const QString& platform,
                                                 std::vector<std::pair<QString, QString>> cookies)
    {
        QList<platforms::BrowserCookie> list;
        for (const auto& [name, value] : cookies) {
            platforms::BrowserCookie cookie;
            cookie.name = name;
            cookie.value = value;
            list << cookie;
        }
        platforms::PlatformEntity entity;
        entity.id = id;
        entity.platform = platform;
        entity.cookie = platforms::encryptCookieList(list).value();
        entity.extra = QStringLiteral("{}");
        return entity;
    }

    // A file of `size` bytes (sparse: its bytes read as zeros).
    QString fileOf(const QString& name, qint64 size)
    {
        QFile file(m_files.filePath(name));
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing any data, so even a very large video costs little time.
        // Opening with WriteOnly has already emptied an older file of the same name, so none of
        // its bytes remain.
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    }
    QString fileWith(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file object closes when the function returns and flushes its buffer, so the bytes
        // are written out before the caller opens the path.
        return file.fileName();
    }

    PublishProgress recorder()
    {
        // Captures the fixture by pointer, so the callback is valid only while the test runs.
        return [this](const QString& accountId, double percent, const ProgressReport& report) {
            m_reports.push_back({accountId, percent, report});
        };
    }
    std::function<QCoro::Task<>(std::chrono::seconds)> pauseCounter()
    {
        // Stands in for a real wait: it notes the length and finishes without awaiting anything,
        // so the caller goes on at once. A pause of 5 seconds adds 5 to m_pauses, and the order of
        // the entries is the order of the retries.
        return [this](std::chrono::seconds seconds) -> QCoro::Task<> {
            m_pauses.push_back(int(seconds.count()));
            co_return;
        };
    }
    std::vector<double> percents() const
    {
        std::vector<double> out;
        for (const VideoReport& r : m_reports)
            out.push_back(r.percent);
        return out;
    }
    // The reports that carry a status: every run ends with exactly one.
    std::vector<VideoReport> finalReports() const
    {
        std::vector<VideoReport> out;
        for (const VideoReport& r : m_reports) {
            if (r.report.status)
                out.push_back(r);
        }
        return out;
    }
    // A request counts as refused when the site noted a reason; an empty refusal text means it was
    // accepted.
    std::vector<FakeCreatorSites::Received> refused(const std::string& platform) const
    {
        std::vector<FakeCreatorSites::Received> out;
        for (const auto& r : m_sites.requests(platform)) {
            if (!r.refusal.empty())
                out.push_back(r);
        }
        return out;
    }
    // Builds the path from the word, so "video" looks for /api/v1/update-video-view. It polls
    // because the request may reach the back end only after the publisher has returned its result.
    bool markedPublished(const char* word) const
    {
        return spinUntil([&] { return !m_backend.requests(std::string("/api/v1/update-") + word + "-view").empty(); });
    }

    backend::LocalBackend m_backend;
    FakeCreatorSites m_sites;
    // The folder and its files are deleted together with the fixture, so paths from fileOf() and
    // fileWith() must not be used after the test.
    QTemporaryDir m_files;
    std::vector<VideoReport> m_reports;
    std::vector<int> m_pauses;
};

} // namespace ltt::test
