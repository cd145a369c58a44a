#pragma once

// The Douyin data runner: the follower, like and work counts of the media user information, and
// the works of the last six days, page by page with the site's cursor.

#include "platform_data/platform_runner.h"

namespace ltt::data {

class DouyinRunner : public PlatformRunner {
public:
    using PlatformRunner::PlatformRunner;

    QCoro::Task<RunnerResult> getUserInfo(QString cookie) override;
    QCoro::Task<> reportedUserHomeData(QString cookie, Json info) override;
    QCoro::Task<> reportedContentList(QString cookie) override;

    // One works page, parsed; raises on a transport or parse error.
    [[nodiscard]] QCoro::Task<Json> fetchDouyinWorksPage(QString cookie, qint64 cursor);

protected:
    RunTexts runTexts() const override;

private:
    [[nodiscard]] QCoro::Task<RunnerResult> worksPage(QString cookie, qint64 cursor);
};

} // namespace ltt::data
