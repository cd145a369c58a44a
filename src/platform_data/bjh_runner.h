#pragma once

// The Baijiahao data runner: the home figures ("fans") and the total income ("earnings") from
// the creator site's home and income requests, and the works of the last six days page by page.

#include "platform_data/platform_runner.h"

namespace ltt::data {

class BjhRunner : public PlatformRunner {
public:
    using PlatformRunner::PlatformRunner;

    QCoro::Task<RunnerResult> getUserInfo(QString cookie) override;
    QCoro::Task<> reportedUserHomeData(QString cookie, Json info) override;
    QCoro::Task<> reportedContentList(QString cookie) override;

    [[nodiscard]] QCoro::Task<RunnerResult> getBaijiahaoUserIncome(QString cookie);
    // One works page, parsed; raises on a transport or parse error.
    [[nodiscard]] QCoro::Task<Json> getContentListAsync(QString cookie, qint64 page);

protected:
    RunTexts runTexts() const override;

private:
    [[nodiscard]] QCoro::Task<RunnerResult> worksPage(QString cookie, qint64 page);
};

} // namespace ltt::data
