#pragma once

// What every site publisher's tests stand on: the local back end and the creator sites'
// stand-in, settings that send the back end and every creator site to them, a signed-in user
// whose key reads the accounts' cookies, a browser fingerprint, and the reports of a run.

#include "core/app_config.h"
#include "core/user_session.h"
#include "desktop/browser_fingerprint.h"
#include "local-backend/local_backend.h"
#include "platforms/cookie_cipher.h"
#include "publishers/publisher_frame.h"
#include "support/fake_creator_sites.h"
#include "support/spin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ltt::test {

using namespace ltt::publishers;

struct PublishReportRecord {
    QString account;
    double percent = 0;
    ProgressReport report;
};

class PublisherStandInTest : public ::testing::Test {
protected:
    static constexpr const char* kUserAgent = "LttTest/1.0 AppleWebKit/537.36";

    // `extraSettings`: more lines of the settings text; `fingerprint`: members beside the user agent.
    explicit PublisherStandInTest(QString extraSettings = {}, Json fingerprint = Json::object())
        : m_extraSettings(std::move(extraSettings)), m_fingerprint(std::move(fingerprint))
    {
        m_fingerprint["userAgent"] = kUserAgent;
    }

    void SetUp() override
    {
        ASSERT_GT(m_backend.start(), 0);
        ASSERT_GT(m_sites.start(), 0);
        configure(QString::fromStdString(m_sites.origin()));
        UserProfile user;
        user.uuid = QStringLiteral("1234567890123456789");
        user.username = QStringLiteral("tester");
        user.token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
        ASSERT_TRUE(storeUser(user).ok());
        desktop::resetBrowserFingerprint();
        desktop::setBrowserFingerprint(m_fingerprint);
        resetDefaultHeaderMaps();
    }
    void TearDown() override
    {
        resetDefaultHeaderMaps();
        desktop::resetBrowserFingerprint();
        (void)clearStoredUser();
        AppConfig::instance().clear();
    }

    // The back end, `sites` as every creator site, and the piece of the cookie key.
    void configure(const QString& sites)
    {
        AppConfig::instance().clear();
        QString text = QStringLiteral("BASE_URL=%1\nCREATOR_SITES_URL=%2\nCOOKIE_KEY_PIECE=0123456789abc")
                           .arg(QString::fromStdString(m_backend.baseUrl()), sites);
        if (!m_extraSettings.isEmpty())
            text += QLatin1Char('\n') + m_extraSettings;
        AppConfig::instance().loadText(text);
    }

    // An account of `platform` whose stored cookies are `cookies` (name, value).
    static platforms::PlatformEntity accountWith(const QString& id, const QString& platform,
                                                 const std::vector<std::pair<QString, QString>>& cookies)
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

    PublishProgress recorder()
    {
        return [this](const QString& accountId, double percent, const ProgressReport& report) {
            m_reports.push_back({accountId, percent, report});
        };
    }
    std::vector<double> percents() const
    {
        std::vector<double> out;
        for (const PublishReportRecord& r : m_reports)
            out.push_back(r.percent);
        return out;
    }

    // The requests of `platform` that the stand-in refused.
    std::vector<FakeCreatorSites::Received> refusedBy(const std::string& platform) const
    {
        std::vector<FakeCreatorSites::Received> out;
        for (const auto& r : m_sites.requests(platform)) {
            if (!r.refusal.empty())
                out.push_back(r);
        }
        return out;
    }
    // Whether "/api/v1/update-<word>-view" reached the back end.
    bool markedPublishedAs(const std::string& word) const
    {
        return spinUntil([&] { return !m_backend.requests("/api/v1/update-" + word + "-view").empty(); });
    }

    backend::LocalBackend m_backend;
    FakeCreatorSites m_sites;
    std::vector<PublishReportRecord> m_reports;

private:
    QString m_extraSettings;
    Json m_fingerprint;
};

} // namespace ltt::test
