#pragma once

// The Baijiahao and Douyin publishers against the local back end and the creator sites'
// stand-in: a signed-in user whose key reads the account's cookies, an account with the site's
// login cookie, and the reports of a run.

#include "publisher_stand_in_test.h"

#include <gtest/gtest.h>

namespace ltt::test {

using SiteReport = PublishReportRecord;

class BjhDouyinPublishTest : public PublisherStandInTest {
protected:
    BjhDouyinPublishTest() : PublisherStandInTest(QString(), Json {{"platform", "Win32"}, {"language", "zh-CN"}}) {}

    // An account of `platform` whose stored cookies hold `loginCookie` with `secret`.
    static platforms::PlatformEntity siteAccount(const QString& platform, const QString& loginCookie, const QString& secret)
    {
        return accountWith(QStringLiteral("acc-") + platform + QStringLiteral("-1"), platform, {{loginCookie, secret}});
    }

    std::string firstRefusal(const std::string& platform) const
    {
        const auto all = refusedBy(platform);
        return all.empty() ? std::string() : all.front().path + ": " + all.front().refusal;
    }
};

} // namespace ltt::test
