#pragma once

// The Zhihu data runner: the login from the account record ("me"), home figures made of the
// realtime interaction counts of videos and articles, the income total and the follower count,
// and the articles of the last six days page by page.

#include "platform_data/platform_runner.h"
#include "platform_data/works_adapter.h"

namespace ltt::data {

class ZhihuRunner : public PlatformRunner {
public:
    using PlatformRunner::PlatformRunner;

    QCoro::Task<RunnerResult> getUserInfo(QString cookie) override;
    QCoro::Task<> reportedUserHomeData(QString cookie, Json info) override;
    QCoro::Task<> reportedContentList(QString cookie) override;

    // One creations page of a content kind ("article"); raises on a transport or parse error.
    [[nodiscard]] QCoro::Task<Json> getContentListAsync(QString cookie, qint64 offset, QString kind);
    // Each answers its parsed record or raises.
    [[nodiscard]] QCoro::Task<Json> fetchZhihuMe(QString cookie);
    [[nodiscard]] QCoro::Task<Json> fetchZhihuRealtimeStats(QString cookie, QString kind, QString date);
    [[nodiscard]] QCoro::Task<Json> fetchZhihuIncomeCard(QString cookie);
    [[nodiscard]] QCoro::Task<Json> fetchZhihuHomepageCard(QString cookie);

protected:
    RunTexts runTexts() const override;

private:
    [[nodiscard]] QCoro::Task<RunnerResult> creationsPage(QString cookie, qint64 offset);
    [[nodiscard]] QCoro::Task<RunnerResult> realtimeStats(QString cookie, QString kind, QString date);
};

// The account record's JSON form as the debug line shows it: the e-mail and the IP place masked.
Json zhihuMeLogForm(const Json& me);

WorksColumns zhihuWorksColumns();
WorksAdapter zhihuWorksAdapter(const std::vector<Json>& works);

} // namespace ltt::data
