// A video of 1 GB (a sparse file, as `truncate -s 1G` makes it) published to WeChat Channels and
// to Douyin through their publishers, against the creator sites' stand-in: hashed, cut into parts,
// uploaded, posted. Each flow ends on the run's final report.

#include "stall_table.h"

#include "bjh_douyin_fixture.h"
#include "desktop/run_to_end.h"
#include "publishers/douyin_publisher.h"
#include "publishers/shipinhao_publisher.h"
#include "video_publish_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace ltt::bench {
namespace {

constexpr qint64 kVideoBytes = qint64(1) << 30;
// Loopback moves a gigabyte in seconds; a loaded machine may take minutes.
constexpr int kRunBoundMs = 600'000;

std::string finalStatusOf(const std::vector<test::PublishReportRecord>& reports)
{
    for (auto r = reports.rbegin(); r != reports.rend(); ++r) {
        if (r->report.status)
            return r->report.status->toStdString() + " " + r->report.response.dump();
    }
    return "no final report";
}

::testing::AssertionResult runWithin(QCoro::Task<> run)
{
    try {
        test::runToEnd(std::move(run), kRunBoundMs);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << error.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "the run raised";
    }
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
    video.mediaURL = fileOf(QStringLiteral("v.mp4"), kVideoBytes);
    video.extra = QStringLiteral(R"({"duration": 600.0, "width": 1080, "height": 1920})");
    publish::ViewShipinhaoMedia cover;
    cover.mediaType = QStringLiteral("image");
    cover.mediaURL = fileWith(QStringLiteral("cover.jpg"), QByteArray("\xff\xd8\xff\xe0" "cover", 9));
    post.viewShipinhaoMedia = std::vector {video, cover};
    publish::ViewShipinhaoCookieEntity link;
    link.platformEntity = accountWith(QStringLiteral("acc-sph-1"), QStringLiteral("shipinhao"),
                                      {{QStringLiteral("sessionid"), QStringLiteral("sph-session-bench")}});
    post.viewShipinhaoCookies = std::vector {link};

    StallProbe probe;
    FlowRecord record(Flow::publishChannels, probe);
    probe.start();
    ASSERT_TRUE(runWithin(publishShipinhao(post, recorder(), publishers::ShipinhaoPublishOptions {pauseCounter()})));
    probe.stop();
    ASSERT_EQ(finalReports().size(), 1u) << "the run did not end within its bound";
    ASSERT_EQ(finalReports().back().report.status, QStringLiteral("success")) << finalStatusOf(m_reports);
    record.note(std::to_string(m_sites.shipinhao().partSizes().empty() ? 0 : m_sites.shipinhao().partSizes().front().size())
                + " parts");
}

class DouyinFlow : public test::BjhDouyinPublishTest {};

TEST_F(DouyinFlow, publishAGigabyteVideoToDouyin)
{
    m_sites.setRecording(false);
    QTemporaryDir folder;
    QFile videoFile(folder.filePath(QStringLiteral("v.mp4")));
    // An MP4's first box, which the site's stand-in looks for as the site would, then zeros.
    ASSERT_TRUE(videoFile.open(QIODevice::WriteOnly));
    videoFile.write(QByteArray("\0\0\0\x14" "ftypmp42" "\0\0\0\0" "mp42", 20));
    ASSERT_TRUE(videoFile.resize(kVideoBytes));
    videoFile.close();
    QFile coverFile(folder.filePath(QStringLiteral("cover.jpg")));
    ASSERT_TRUE(coverFile.open(QIODevice::WriteOnly));
    coverFile.write(QByteArray("\xFF\xD8\xFF\xE0 cover", 10));
    coverFile.close();

    publish::ViewDouyinEntity post;
    post.id = QStringLiteral("6001");
    post.name = QStringLiteral("周末的海边");
    post.videoDesc = QStringLiteral("日落");
    post.publicType = 0;
    post.allowSave = 1;
    post.immediatelyPublish = true;
    publish::ViewDouyinMedia video;
    video.mediaType = QStringLiteral("video");
    video.mediaURL = videoFile.fileName();
    publish::ViewDouyinMedia cover;
    cover.mediaType = QStringLiteral("image");
    cover.mediaURL = coverFile.fileName();
    post.viewDouyinMedia = std::vector {video, cover};
    publish::ViewDouyinCookieEntity link;
    link.platformEntity = siteAccount(QStringLiteral("douyin"), QStringLiteral("sessionid_ss"), QStringLiteral("douyin-session-bench"));
    post.viewDouyinCookies = std::vector {link};

    StallProbe probe;
    FlowRecord record(Flow::publishDouyin, probe);
    probe.start();
    ASSERT_TRUE(runWithin(publishers::publishDouyin(post, recorder())));
    probe.stop();
    ASSERT_FALSE(m_reports.empty()) << "the run did not report";
    ASSERT_EQ(m_reports.back().report.status, QStringLiteral("success")) << finalStatusOf(m_reports) << " " << firstRefusal("douyin");
    record.note(std::to_string(m_sites.douyin().parts().size()) + " parts");
}

} // namespace
} // namespace ltt::bench
