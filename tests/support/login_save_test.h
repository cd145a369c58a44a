#pragma once

// Tests of the login browser's saves: the local back end with the demo user signed in, the
// creator sites' stand-in behind CREATOR_SITES_URL, the cookie key piece and a browser
// fingerprint.

#include "desktop/browser_fingerprint.h"
#include "platforms/cookie_sync.h"
#include "support/backend_test.h"
#include "support/fake_creator_sites.h"

namespace ltt::test {

class LoginSaveTest : public BackendTest {
protected:
    static constexpr const char* kUserAgent = "LttTest/1.0 AppleWebKit/537.36 Safari/537.36";

    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_GT(m_sites.start(), 0);
        AppConfig::instance().set(QStringLiteral("CREATOR_SITES_URL"), QString::fromStdString(m_sites.origin()));
        AppConfig::instance().set(QStringLiteral("COOKIE_KEY_PIECE"), QStringLiteral("3c9d1e7a5b2f4"));
        signInDemoUser();
        desktop::setBrowserFingerprint(Json {{"userAgent", kUserAgent}});
    }
    void TearDown() override
    {
        desktop::resetBrowserFingerprint();
        AppConfig::instance().clear();
        BackendTest::TearDown();
    }

    std::vector<backend::RecordedRequest> saves() const { return m_backend.requests(platforms::kUpdateOrSaveCookiePath); }

    FakeCreatorSites m_sites;
};

} // namespace ltt::test
