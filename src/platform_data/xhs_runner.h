#pragma once

// The Xiaohongshu data runner: the follower count ("fans") from the creator site's profile,
// which also proves the login and is asked again for the home report, and the notes of the last
// six days page by page.

#include "platform_data/platform_runner.h"
#include "platform_data/works_adapter.h"

namespace ltt::data {

class XhsRunner : public PlatformRunner {
public:
    using PlatformRunner::PlatformRunner;

    QCoro::Task<RunnerResult> getUserInfo(QString cookie) override;
    QCoro::Task<> reportedUserHomeData(QString cookie, Json info) override;
    QCoro::Task<> reportedContentList(QString cookie) override;

    // The profile answer; raises "Failed to get data overview: …" when it is no success.
    [[nodiscard]] QCoro::Task<Json> fetchXhsProfile(QString cookie);
    // One notes page (0: the first, asked without a page number), parsed; raises on a transport
    // or parse error.
    [[nodiscard]] QCoro::Task<Json> getContentListAsync(QString cookie, qint64 page);

protected:
    RunTexts runTexts() const override;

private:
    [[nodiscard]] QCoro::Task<RunnerResult> notesPage(QString cookie, qint64 page);
};

WorksColumns xhsWorksColumns();
WorksAdapter xhsWorksAdapter(const std::vector<Json>& works);

} // namespace ltt::data
