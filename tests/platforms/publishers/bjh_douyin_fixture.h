/*
 * Gives each test two running servers and sets the process-wide state that a publisher reads:
 * settings, stored user and browser fingerprint. The servers start first because configure()
 * writes their addresses into the settings. A test builds its account with siteAccount(), passes
 * recorder() on as the progress callback, and afterwards looks at the collected reports and at the
 * requests the sites refused. TearDown resets the shared state, so nothing is carried into the
 * next test.
 */
#pragma once

// The Baijiahao and Douyin publishers against the local back end and the creator sites'
// stand-in: a signed-in user whose key reads the account's cookies, an account with the site's
// login cookie, and the reports of a run.

#include "core/app_config.h"
#include "core/user_session.h"
#include "desktop/browser_fingerprint.h"
#include "local-backend/local_backend.h"
#include "platforms/cookie_cipher.h"
#include "platforms/publishers/publisher_frame.h"
#include "support/fake_creator_sites.h"
#include "support/spin.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::publishers;

struct SiteReport {
    QString account;
    double percent = 0;
    ProgressReport report;
};

class BjhDouyinPublishTest : public ::testing::Test {
protected:
    static constexpr const char* kUserAgent = "LttTest/1.0 AppleWebKit/537.36";

    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown, which therefore has to cope with a setup that is only half done.
        ASSERT_GT(m_backend.start(), 0);
        ASSERT_GT(m_sites.start(), 0);
        configure(QString::fromStdString(m_sites.origin()));
        UserProfile user;
        user.uuid = QStringLiteral("1234567890123456789");
        user.username = QStringLiteral("tester");
        user.token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
        ASSERT_TRUE(storeUser(user).ok());
        desktop::resetBrowserFingerprint();
        desktop::setBrowserFingerprint(Json {{"userAgent", kUserAgent}, {"platform", "Win32"}, {"language", "zh-CN"}});
    }
    void TearDown() override
    {
        desktop::resetBrowserFingerprint();
        (void)clearStoredUser();
        AppConfig::instance().clear();
    }

    // The back end, `sites` as every creator site, and the piece of the cookie key.
    void configure(const QString& sites)
    {
        // Clearing first lets a test call configure() again with another address without keeping
        // values from the earlier call.
        AppConfig::instance().clear();
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside an address
        // is not taken for a placeholder.
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=%1\nCREATOR_SITES_URL=%2\nCOOKIE_KEY_PIECE=0123456789abc")
                                           .arg(QString::fromStdString(m_backend.baseUrl()), sites));
    }

    // An account of `platform` whose stored cookies hold `loginCookie` with `secret`.
    static platforms::PlatformEntity siteAccount(const QString& platform, const QString& loginCookie, const QString& secret)
    {
        platforms::BrowserCookie login;
        login.name = loginCookie;
        login.value = secret;
        platforms::PlatformEntity entity;
        // For the platform "douyin" the id is "acc-douyin-1", so two accounts of one platform
        // would share an id.
        entity.id = QStringLiteral("acc-") + platform + QStringLiteral("-1");
        entity.platform = platform;
        // Call this after SetUp, since the encryption relies on the signed-in user and the key
        // piece from the settings. value() expects the encryption to have succeeded.
        entity.cookie = platforms::encryptCookieList({login}).value();
        entity.extra = QStringLiteral("{}");
        return entity;
    }

    PublishProgress recorder()
    {
        // The callback holds a pointer to the fixture, so it must not be called after the test has
        // ended. Reports are kept in the order of the calls.
        return [this](const QString& accountId, double percent, const ProgressReport& report) {
            m_reports.push_back({accountId, percent, report});
        };
    }
    std::vector<double> percents() const
    {
        std::vector<double> out;
        for (const SiteReport& r : m_reports)
            out.push_back(r.percent);
        return out;
    }
    std::vector<FakeCreatorSites::Received> refused(const std::string& platform) const
    {
        std::vector<FakeCreatorSites::Received> out;
        for (const auto& r : m_sites.requests(platform)) {
            if (!r.refusal.empty())
                out.push_back(r);
        }
        return out;
    }
    // Returns "path: refusal" for the earliest refused request, or an empty text if there was
    // none. Comparing it with "" therefore prints the reason when a test fails.
    std::string firstRefusal(const std::string& platform) const
    {
        const auto all = refused(platform);
        return all.empty() ? std::string() : all.front().path + ": " + all.front().refusal;
    }

    backend::LocalBackend m_backend;
    FakeCreatorSites m_sites;
    std::vector<SiteReport> m_reports;
};

} // namespace ltt::test
