#pragma once

// The Toutiao data runner: the subscriber count ("fans") and the total income ("earnings") from
// the creator site's home statistics, which also prove the login, and the works of the last six
// days page by page. Toutiao's creator site gets no User-Agent from this runner.

#include "platform_data/platform_runner.h"
#include "platform_data/works_adapter.h"

namespace ltt::data {

class ToutiaoRunner : public PlatformRunner {
public:
    using PlatformRunner::PlatformRunner;

    QCoro::Task<RunnerResult> getUserInfo(QString cookie) override;
    QCoro::Task<> reportedUserHomeData(QString cookie, Json info) override;
    QCoro::Task<> reportedContentList(QString cookie) override;

    // The home answer as a result; never raises.
    [[nodiscard]] QCoro::Task<RunnerResult> fetchToutiaoUser(QString cookie);
    // The home answer; raises ToutiaoHomeError when the site does not answer 200 with code 0.
    [[nodiscard]] QCoro::Task<Json> fetchToutiaoHome(QString cookie);
    // One content-list page (the first is 1) as a result; never raises.
    [[nodiscard]] QCoro::Task<RunnerResult> fetchToutiaoContentsPage(QString cookie, qint64 page);
    // One content-list page, parsed; raises on a transport or parse error.
    [[nodiscard]] QCoro::Task<Json> requestToutiaoContents(QString cookie, qint64 page);

protected:
    RunTexts runTexts() const override;
};

// The content-list request's path and query, sent byte for byte.
QString toutiaoContentsPath(qint64 page);

// The public article site and the Xigua video site, which only the works' addresses name.
inline constexpr const char* kToutiaoPublicOriginSetting = "TOUTIAO_PUBLIC_ORIGIN";
inline constexpr const char* kXiguaOriginSetting = "XIGUA_ORIGIN";

WorksColumns toutiaoWorksColumns();
WorksAdapter toutiaoWorksAdapter(const std::vector<Json>& works);

} // namespace ltt::data
