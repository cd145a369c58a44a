#pragma once

// The Kuaishou data runner: the logged-in account, the home figures (fans, income, likes) and
// the works of the last six days from the creator site. Every request is a POST whose JSON body
// carries the account's api_ph; all but the account check are signed ("__NS_sig3") over the
// exact body text, so a body is built once and sent byte for byte as it was signed.

#include "platform_data/platform_runner.h"
#include "platform_data/works_adapter.h"

#include <QDateTime>

namespace ltt::data {

// The works list's "endTime" and its first "cursor": the largest integer a browser number holds.
inline constexpr qint64 kKuaishouOpenEnd = 9'007'199'254'740'991;

class KuaishouRunner : public PlatformRunner {
public:
    using PlatformRunner::PlatformRunner;

    QCoro::Task<RunnerResult> getUserInfo(QString cookie) override;
    QCoro::Task<> reportedUserHomeData(QString cookie, Json info) override;
    QCoro::Task<> reportedContentList(QString cookie) override;

    // The decoded current-account answer; raises on a transport error or an answer that is no
    // JSON object.
    [[nodiscard]] QCoro::Task<Json> fetchKuaishouCurrentAccount(QString cookie);
    // {"result": 1, "message": "成功", "data": {...}} of the home-info and overview answers, both
    // sent with one body text and one signature; raises on any failure.
    [[nodiscard]] QCoro::Task<Json> fetchKuaishouHomeData(QString cookie);
    // One works page as a result: code 0 with the page as data, 1 when the request or its
    // decoding failed, 3 when the answer does not fit the works record. Never raises.
    [[nodiscard]] QCoro::Task<RunnerResult> fetchKuaishouWorksPage(QString cookie, QDateTime windowStart, QString cursor);
    // The parsed works answer; raises KuaishouRecordError when it does not fit the record.
    [[nodiscard]] QCoro::Task<Json> requestKuaishouWorks(QString cookie, QString cursor, qint64 startTime, qint64 endTime);

    // Local midnight six days back: the works query starts there, the reported window later.
    [[nodiscard]] static QDateTime kuaishouWindowStart();

protected:
    RunTexts runTexts() const override;

private:
    // A page that came without data ends the works task with nothing reported.
    [[nodiscard]] QCoro::Task<RunnerResult> worksPageWithData(QString cookie, QDateTime windowStart, QString cursor);
};

WorksColumns kuaishouWorksColumns();
WorksAdapter kuaishouWorksAdapter(const std::vector<Json>& works);

} // namespace ltt::data
