// A video of 1 GB (a sparse file, as `truncate -s 1G` makes it) published to WeChat Channels and
// to Douyin through their publishers, against the creator sites' stand-in: hashed, cut into parts,
// uploaded, posted. Each flow ends on the run's final report.

#include "stall_table.h"

#include "flow_inputs.h"
#include "bjh_douyin_fixture.h"
#include "desktop/run_to_end.h"
#include "publishers/douyin_publisher.h"
#include "publishers/shipinhao_publisher.h"
#include "video_publish_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace ltt::bench {
namespace {

// Sizes the Channels video only: the Douyin post comes from gigabyteDouyinPost(), which is not
// handed this value.
constexpr qint64 kVideoBytes = kGigabyteVideoBytes;
// Loopback moves a gigabyte in seconds; a loaded machine may take minutes.
constexpr int kRunBoundMs = 600'000;

std::string finalStatusOf(const std::vector<test::PublishReportRecord>& reports)
{
    // Goes from the newest report back and skips those without a status: of the reports none,
    // "success", none it returns the middle one, followed by its response as JSON.
    for (auto r = reports.rbegin(); r != reports.rend(); ++r) {
        if (r->report.status)
            return r->report.status->toStdString() + " " + r->report.response.dump();
    }
    return "no final report";
}

::testing::AssertionResult runWithin(QCoro::Task<> run)
{
    // An exception becomes a failed assertion, so the test's ASSERT_TRUE prints its message and
    // ends the test there.
    try {
        test::runToEnd(std::move(run), kRunBoundMs);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << error.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "the run raised";
    }
    // Success only means that nothing was thrown. Whether the video was published is read from the
    // reports, which both tests check afterwards.
    return ::testing::AssertionSuccess();
}

class ChannelsFlow : public test::VideoPublishTest {};

TEST_F(ChannelsFlow, publishAGigabyteVideoToWeChatChannels)
{
    // Every part's bytes would stay in the stand-in's request log.
    m_sites.setRecording(false);
    publish::ViewShipinhaoEntity post;
    post.id = QStringLiteral("8001");
    post.name = QStringLiteral("周末徒步");
    post.videoDesc = QStringLiteral("山里的一天");
    post.immediatelyPublish = true;
    publish::ViewShipinhaoMedia video;
    video.mediaType = QStringLiteral("video");
    // The file is made before the probe starts, so creating it is not counted as a stall.
    video.mediaURL = fileOf(QStringLiteral("v.mp4"), kVideoBytes);
    video.extra = QStringLiteral(R"({"duration": 600.0, "width": 1080, "height": 1920})");
    publish::ViewShipinhaoMedia cover;
    cover.mediaType = QStringLiteral("image");
    // The literal is split because a hex escape takes in every hex digit after it: the c of
    // "cover" would be read as part of \xe0. The length 9 is 4 bytes of header and 5 of text,
    // without the terminating zero.
    cover.mediaURL = fileWith(QStringLiteral("cover.jpg"), QByteArray("\xff\xd8\xff\xe0" "cover", 9));
    post.viewShipinhaoMedia = std::vector {video, cover};
    publish::ViewShipinhaoCookieEntity link;
    link.platformEntity = accountWith(QStringLiteral("acc-sph-1"), QStringLiteral("shipinhao"),
                                      {{QStringLiteral("sessionid"), QStringLiteral("sph-session-bench")}});
    post.viewShipinhaoCookies = std::vector {link};

    StallProbe probe;
    // Declared after the probe it is given, and therefore destroyed before it.
    FlowRecord record(Flow::publishChannels, probe);
    probe.start();
    ASSERT_TRUE(runWithin(publishShipinhao(post, recorder(), publishers::ShipinhaoPublishOptions {pauseCounter()})));
    probe.stop();
    // Must precede the next check: back() on an empty list is undefined.
    ASSERT_EQ(finalReports().size(), 1u) << "the run did not end within its bound";
    ASSERT_EQ(finalReports().back().report.status, QStringLiteral("success")) << finalStatusOf(m_reports);
    // The count is the number of entries in the first list of part sizes, not a size in bytes. The
    // empty check keeps front() from being called on nothing and notes "0 parts" instead.
    record.note(std::to_string(m_sites.shipinhao().partSizes().empty() ? 0 : m_sites.shipinhao().partSizes().front().size())
                + " parts");
}

class DouyinFlow : public test::BjhDouyinPublishTest {};

TEST_F(DouyinFlow, publishAGigabyteVideoToDouyin)
{
    m_sites.setRecording(false);
    // Deletes the video with itself at the end of the test, so it has to outlive the run that
    // reads the file.
    QTemporaryDir folder;
    const std::optional<publish::ViewDouyinEntity> made = gigabyteDouyinPost(
        QDir(folder.path()), QStringLiteral("6001"),
        siteAccount(QStringLiteral("douyin"), QStringLiteral("sessionid_ss"), QStringLiteral("douyin-session-bench")));
    ASSERT_TRUE(made) << "the video could not be written";
    // Refers into the optional, which must stay alive and unchanged until the run is over.
    const publish::ViewDouyinEntity& post = *made;

    StallProbe probe;
    FlowRecord record(Flow::publishDouyin, probe);
    probe.start();
    ASSERT_TRUE(runWithin(publishers::publishDouyin(post, recorder())));
    probe.stop();
    ASSERT_FALSE(m_reports.empty()) << "the run did not report";
    // Stricter on order than the Channels test, which looks at final reports only: here the very
    // last report must carry the success, and one without a status after it would fail the test.
    ASSERT_EQ(m_reports.back().report.status, QStringLiteral("success")) << finalStatusOf(m_reports) << " " << firstRefusal("douyin");
    record.note(std::to_string(m_sites.douyin().parts().size()) + " parts");
}

} // namespace
} // namespace ltt::bench
