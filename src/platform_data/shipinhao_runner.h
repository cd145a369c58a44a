#pragma once

// The WeChat Channels data runner: the logged-in finder account (its uin from the upload
// parameters, without which the login counts as lapsed), its fans and post count, and the posts
// of the last six days, twenty a page, each page asked with a fresh device fingerprint and the
// account's uin.

#include "platform_data/platform_runner.h"
#include "platform_data/works_adapter.h"

namespace ltt::data {

inline constexpr qint64 kShipinhaoLapsedLogin = 300333;
inline constexpr int kShipinhaoPostsPageSize = 20;

class ShipinhaoRunner : public PlatformRunner {
public:
    using PlatformRunner::PlatformRunner;

    // Data: the auth data, whose finder user carries the upload parameters' uin.
    QCoro::Task<RunnerResult> getUserInfo(QString cookie) override;
    QCoro::Task<> reportedUserHomeData(QString cookie, Json info) override;
    // The posts of the finder user that this run's login check found.
    QCoro::Task<> reportedContentList(QString cookie) override;
    // `info`: {"infoData": the auth data}. Never raises.
    [[nodiscard]] QCoro::Task<> reportedContentList(QString cookie, Json info);

    [[nodiscard]] QCoro::Task<RunnerResult> fetchShipinhaoUser(QString cookie);
    // The auth answer with the finder user's uin replaced; an answer without a uin becomes the
    // lapsed login (300333, "登录失效"). Raises on a transport error or an answer that does not
    // fit its record.
    [[nodiscard]] QCoro::Task<Json> fetchShipinhaoAuthData(QString cookie);
    [[nodiscard]] QCoro::Task<Json> fetchShipinhaoUploadParams(QString cookie, QString finderUsername);
    // One page as a result (code: the answer's errCode, -1 for a failure). Raises when `info`
    // names no finder user.
    [[nodiscard]] QCoro::Task<RunnerResult> fetchShipinhaoPostsPage(QString cookie, qint64 page, Json info);
    // The parsed post list; raises for a failed request and for an errCode other than 0.
    [[nodiscard]] QCoro::Task<Json> requestShipinhaoPosts(QString cookie, QString finderUsername, QString uin, qint64 page);

protected:
    RunTexts runTexts() const override;

private:
    // The frame hands the works task only the cookie; the login check's finder user lives as long
    // as this runner, which is one run.
    Json m_user;
};

WorksColumns shipinhaoWorksColumns();
WorksAdapter shipinhaoWorksAdapter(const std::vector<Json>& works);

} // namespace ltt::data
