/*
 * Publishes Douyin posts against the fake creator sites and checks what reached those sites and
 * what the progress reports say. A run starts from draft(), goes through publishDouyin(), and
 * leaves its reports in m_reports, while m_sites keeps the uploaded parts, finish bodies and
 * create forms. Other tests call the part plan, the checksum and the form builder directly,
 * without a run. State in m_sites and m_reports adds up within a test, so a test that publishes
 * more than once clears what it is about to read.
 */
#include "bjh_douyin_fixture.h"

#include "desktop/run_to_end.h"
#include "publishers/publishers.h"
#include "support/file_open_gate.h"
#include "support/udp_collector.h"

#include <QFile>
#include <QTemporaryDir>

namespace ltt::test {

namespace {

// Typed as qint64, so products such as 7 * kMiB and the offsets compared with them stay 64-bit.
constexpr qint64 kMiB = 1024 * 1024;

// A video's bytes as far as the video service looks: an MP4's first box, then a pattern.
QByteArray patternBytes(qint64 size)
{
    // The i / 4096 term shifts the pattern by one in each 4 KiB block: byte 0 of the pattern is 0,
    // while byte 4096 is (4096 * 131 + 1) & 0xFF = 1. The pattern as a whole repeats after 256
    // such blocks, which is 1 MiB.
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4096) & 0xFF);
    // The literal is split after \x14 because the f of ftyp is a hex digit and would be taken into
    // the escape. The length is given because the text holds zero bytes. It is 4 + 8 + 4 + 4 = 20,
    // the same number the box states about itself in 0x14.
    const QByteArray start("\0\0\0\x14" "ftypmp42" "\0\0\0\0" "mp42", 20);
    // Both sides are cut to size, so a file shorter than 20 bytes keeps its length: size 1 gives
    // one byte, and size 0 stays empty.
    bytes.replace(0, std::min<qint64>(size, start.size()), start.left(size));
    return bytes;
}

} // namespace

// Adds to the shared fixture a folder for media files and a post that is ready to publish. Tests
// change single fields of that post, so its values are also the inputs behind the golden form
// text.
class DouyinPublishTest : public BjhDouyinPublishTest {
protected:
    // Put into the account's sessionid_ss cookie by draft() and searched for in the log datagrams,
    // so it has to be a text that nothing else would print.
    static constexpr const char* kSessionSecret = "sessionid-ss-secret-93c1";

    // Writing a name again replaces the earlier content. The check is an EXPECT because an ASSERT
    // can't be used in a function that returns a value. The bytes are flushed when out is
    // destroyed, before the caller uses the path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile out(m_files.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }

    // Also writes cover.jpg on each call, even when the video path names no real file. With userId
    // left empty the run has to ask the site who the user is; a filled one skips that request. The
    // topic and mention names match the #旅行 and @小岚 written in videoDesc, which is how the form
    // finds their positions.
    publish::ViewDouyinEntity draft(const QString& video, const QString& userId = {})
    {
        publish::ViewDouyinEntity post;
        post.id = QStringLiteral("6001");
        post.name = QStringLiteral("周末的海边");
        post.videoDesc = QStringLiteral("日落 #旅行 和 @小岚 一起");
        post.publicType = 0;
        post.allowSave = 1;
        post.immediatelyPublish = true;
        post.topics = QStringLiteral(R"([{"chaName": "旅行", "viewCount": 12, "cid": "1570001"}])");
        post.ats = QStringLiteral(R"([{"headImgUrl": "", "awemeCount": 3, "nickName": "小岚", "region": "CN", "secUid": "s1",
                                       "shortId": "1", "uid": "900001", "uniqueId": "lan"}])");
        publish::ViewDouyinMedia videoRow;
        videoRow.mediaType = QStringLiteral("video");
        videoRow.mediaURL = video;
        publish::ViewDouyinMedia coverRow;
        coverRow.mediaType = QStringLiteral("image");
        coverRow.mediaURL = file(QStringLiteral("cover.jpg"), QByteArray("\xFF\xD8\xFF\xE0 cover", 10));
        post.viewDouyinMedia = std::vector {videoRow, coverRow};
        publish::ViewDouyinCookieEntity link;
        link.platformEntity = siteAccount(QStringLiteral("douyin"), QStringLiteral("sessionid_ss"), QString::fromLatin1(kSessionSecret));
        link.platformEntity->platformUUID = userId;
        post.viewDouyinCookies = std::vector {link};
        return post;
    }

    // Gives an empty report when nothing was recorded, so a run without reports fails the
    // comparisons instead of calling back() on an empty vector.
    ProgressReport finalReport() const
    {
        return m_reports.empty() ? ProgressReport {} : m_reports.back().report;
    }

    // Has to live until the run is over, since the folder and the media in it are removed with
    // this member.
    QTemporaryDir m_files;
};

TEST_F(DouyinPublishTest, aSevenMebibyteVideoGoesInThreeCheckedPartsAndIsPublished)
{
    // Created before the run starts, so that the log lines of the whole run can be checked at the
    // end.
    UdpCollector collector;
    const QByteArray bytes = patternBytes(7 * kMiB);
    runToEnd(publishDouyin(draft(file(QStringLiteral("v.mp4"), bytes)), recorder()));

    EXPECT_TRUE(refusedBy("douyin").empty()) << firstRefusal("douyin");
    EXPECT_EQ(percents(), (std::vector<double> {10, 15, 20, 80, 90, 100, 100}));
    const ProgressReport last = finalReport();
    EXPECT_EQ(last.status, QStringLiteral("success"));
    ASSERT_TRUE(last.publishData);
    EXPECT_EQ(last.publishData->publishId, last.publishData->docId);

    const auto parts = m_sites.douyin().parts();
    ASSERT_EQ(parts.size(), 3u);
    // 7 MiB is cut into 3 + 3 + 1 MiB: the last part starts at 6 MiB and takes what is left.
    const std::vector<std::pair<qint64, qint64>> expected {{0, 3 * kMiB}, {3 * kMiB, 3 * kMiB}, {6 * kMiB, kMiB}};
    QStringList list;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].number, int(i) + 1);
        EXPECT_EQ(parts[i].offset, expected[i].first);
        EXPECT_EQ(parts[i].size, expected[i].second);
        EXPECT_EQ(QString::fromStdString(parts[i].crc32), crc32Hex(bytes.mid(expected[i].first, expected[i].second)));
        // Rebuilds the expected finish body from the parts as they arrived, in the form
        // 1:crc,2:crc,3:crc. A list in another order or with another separator fails.
        list.append(QStringLiteral("%1:").arg(i + 1) + QString::fromStdString(parts[i].crc32));
    }
    EXPECT_EQ(m_sites.douyin().finishBodies(), (std::vector<std::string> {list.join(QLatin1Char(',')).toStdString()}));
    EXPECT_LE(m_sites.douyin().maxPartsInFlight(), kPartsInFlight);
    ASSERT_EQ(m_sites.douyin().createdForms().size(), 1u);
    // The backend update may still be under way when the publish task ends, so this turns the
    // event loop until the request shows up.
    EXPECT_TRUE(spinUntil([&] { return !m_backend.requests("/api/v1/update-douyin-view").empty(); }));

    // Neither the login cookie nor the upload credentials reach a log line.
    for (const QByteArray& line : collector.datagrams()) {
        EXPECT_FALSE(line.contains(kSessionSecret)) << line.toStdString();
        EXPECT_FALSE(line.contains("stand-in-secret")) << line.toStdString();
        EXPECT_FALSE(line.contains("stand-in-session")) << line.toStdString();
    }
}

TEST_F(DouyinPublishTest, theVideoPartsAreReadWhileTheEventLoopKeepsTurning)
{
    const QByteArray bytes = patternBytes(7 * kMiB);
    const QString video = file(QStringLiteral("held.mp4"), bytes);
    // The gate needs the finished file and has to be in place before publishing starts, or the
    // first open would pass unheld.
    FileOpenGate gate(video);
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";

    auto publishing = publishDouyin(draft(video), recorder());
    // The predicate can only see the held open if this thread still turns its loop meanwhile. A
    // read on the UI thread would be stuck in that open, and the loop with it.
    const bool turnedWhileHeld = spinUntil([&] { return gate.isHolding(); }, 30'000);
    // Released before runToEnd(), because the upload can't finish while the file's open is held.
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "a part was read on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    runToEnd(std::move(publishing));
    EXPECT_EQ(finalReport().status, QStringLiteral("success"));
    const auto parts = m_sites.douyin().parts();
    ASSERT_EQ(parts.size(), 3u);
    for (const auto& part : parts)
        EXPECT_EQ(QString::fromStdString(part.crc32), crc32Hex(bytes.mid(part.offset, part.size))) << part.number;
}

TEST_F(DouyinPublishTest, thePartPlanFollowsTheFileLength)
{
    struct Row {
        qint64 length;
        std::size_t count;
        VideoPart last;
    };
    // Up to 500 MiB (524'288'000 bytes) a part is 3 MiB: 166 full parts end at 522'190'848 and
    // part 167 holds the remaining 2 MiB. One byte more switches to 5 MiB parts, so 100 full parts
    // cover 524'288'000 and part 101 holds a single byte.
    const std::vector<Row> rows {
        {7 * kMiB, 3, {3, 6 * kMiB, kMiB}},
        {524'288'000, 167, {167, 522'190'848, 2'097'152}},
        {524'288'001, 101, {101, 524'288'000, 1}},
        {1, 1, {1, 0, 1}},
    };
    for (const Row& row : rows) {
        const std::vector<VideoPart> plan = videoPartPlan(row.length);
        ASSERT_EQ(plan.size(), row.count) << row.length;
        EXPECT_EQ(plan.back(), row.last) << row.length;
        // Checks the parts before the last one. Writing i + 1 < size() rather than subtracting
        // keeps the unsigned count from wrapping.
        for (std::size_t i = 0; i + 1 < plan.size(); ++i)
            EXPECT_EQ(plan[i].size, videoPartSize(row.length));
    }
    EXPECT_TRUE(videoPartPlan(0).empty());
    // cbf43926 is the well-known CRC-32 check value for these nine digits. The next check shows
    // that leading zeros are kept, so the text has eight digits.
    EXPECT_EQ(crc32Hex("123456789"), QStringLiteral("cbf43926"));
    EXPECT_EQ(crc32Hex(""), QStringLiteral("00000000"));
}

TEST_F(DouyinPublishTest, anEmptyVideoSendsNoPartAndAnEmptyPartList)
{
    runToEnd(publishDouyin(draft(file(QStringLiteral("empty.mp4"), {})), recorder()));
    EXPECT_TRUE(m_sites.douyin().parts().empty());
    // The finish request is still sent, exactly once, though no part came before it.
    EXPECT_EQ(m_sites.douyin().finishBodies(), (std::vector<std::string> {""}));
}

TEST_F(DouyinPublishTest, anEmptyFileOrOneThatIsNoVideoFailsTheRunAndCreatesNoWork)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("只是文字，不是视频")}) {
        // Without this, a second run that reported nothing would pass on the first run's failed
        // report. The created forms aren't cleared, so the check after the loop covers both runs.
        m_reports.clear();
        runToEnd(publishDouyin(draft(file(QStringLiteral("not-a-video.mp4"), bytes)), recorder()));
        EXPECT_EQ(finalReport().status, QStringLiteral("failed")) << bytes.toStdString();
    }
    EXPECT_TRUE(m_sites.douyin().createdForms().empty());
    EXPECT_TRUE(refusedBy("douyin").empty()) << firstRefusal("douyin");
}

TEST_F(DouyinPublishTest, aFirstNodeWithoutHostIsPassedOverForTheVideoButEndsTheRunAtTheCoverAsAnUnreachableHost)
{
    m_sites.douyin().setFirstNodeWithoutHost(true);
    runToEnd(publishDouyin(draft(file(QStringLiteral("v.mp4"), patternBytes(kMiB))), recorder()));
    // The video's 1 MiB fits one part, which still arrives through another node. The cover upload
    // doesn't pass over the node, so the run fails with the general text and code -1.
    EXPECT_EQ(m_sites.douyin().parts().size(), 1u);
    EXPECT_TRUE(m_sites.douyin().coverUploadHosts().empty());
    // The address without host is never asked, here as on the real sites.
    for (const auto& request : m_sites.requests())
        EXPECT_FALSE(request.host.empty()) << request.path;
    const ProgressReport last = finalReport();
    EXPECT_EQ(last.status, QStringLiteral("failed"));
    EXPECT_EQ(last.errorCode, -1);
    EXPECT_EQ(last.response, Json("发布失败，请查看详细错误信息"));
}

TEST_F(DouyinPublishTest, failuresCarryTheirCodeAndText)
{
    struct Row {
        const char* name;
        std::function<void(FakeCreatorSites&)> arrange;
        QString userId;
        qint64 code;
        std::string response;
    };
    // The code comes from different places: the HTTP status for the failed part and for the 403,
    // the body's status_code for the 200 answer with 8, and -1 where the answer gives no usable
    // code. userId stays empty in these rows, which the user info row depends on, as a known id
    // would skip that request.
    const std::vector<Row> rows {
        {"a part answered 500", [](FakeCreatorSites& s) { s.douyin().setFailingPart(2); }, {}, 500, "视频分片上传失败: Service exception"},
        {"sms", [](FakeCreatorSites& s) { s.douyin().setCreateAnswer(std::pair {200, std::string(R"({"status_code": 8, "status_msg": "sms"})")}); },
         {}, 8, kDouyinRiskText},
        {"a 403 with JSON", [](FakeCreatorSites& s) { s.douyin().setCreateAnswer(std::pair {403, std::string(R"({"status_msg": "forbidden"})")}); },
         {}, 403, "forbidden"},
        {"a create answer that is no JSON", [](FakeCreatorSites& s) { s.douyin().setCreateAnswer(std::pair {200, std::string("<html>")}); },
         {}, -1, kDouyinRunFailed},
        // The site's user info says 0 but names no user: a failure, never code 0.
        {"user info without uid", [](FakeCreatorSites& s) { s.douyin().setUserInfoWithoutUid(true); }, {}, -1, "获取用户信息失败"},
        {"a csrf header without a second item", [](FakeCreatorSites& s) { s.douyin().setCsrfValues({std::string("onlyone")}); }, {}, -1,
         kDouyinRunFailed},
    };
    // 4 MiB makes two parts, 3 + 1 MiB, so the row that fails part 2 has a part 2 to fail.
    const QString video = file(QStringLiteral("v.mp4"), patternBytes(4 * kMiB));
    for (const Row& row : rows) {
        m_sites.douyin().clear();
        // Parts are numbered from 1, so 0 fails none. Each setting a row can arrange is put back
        // here; a row added with a new setting needs its own reset, or it leaks into the rows
        // after it.
        m_sites.douyin().setFailingPart(0);
        m_sites.douyin().setCreateAnswer(std::nullopt);
        m_sites.douyin().setUserInfoWithoutUid(false);
        m_sites.douyin().setCsrfValues({});
        row.arrange(m_sites);
        m_reports.clear();
        runToEnd(publishDouyin(draft(video, row.userId), recorder()));
        const ProgressReport last = finalReport();
        EXPECT_EQ(last.status, QStringLiteral("failed")) << row.name;
        EXPECT_EQ(last.errorCode, row.code) << row.name;
        EXPECT_EQ(last.response, Json(row.response)) << row.name;
    }
}

TEST_F(DouyinPublishTest, aKnownUserIdSkipsTheUserInfoAndTheSecondCsrfTokenIsSent)
{
    // Two answers are queued: the first carries a token, the second has no csrf header at all. If
    // the create request reused the first token, first-token would show up in csrfSent.
    m_sites.douyin().setCsrfValues({std::string("0001,first-token"), std::nullopt});
    runToEnd(publishDouyin(draft(file(QStringLiteral("v.mp4"), patternBytes(kMiB)), QStringLiteral("71000000001")), recorder()));
    std::vector<std::string> creatorRequests;
    // Starts as a value the site never receives, so a run without a create request can't be
    // mistaken for one that sent an empty token.
    std::string csrfSent = "unset";
    for (const auto& r : m_sites.requests("douyin")) {
        if (r.host == "creator.douyin.com")
            creatorRequests.push_back(r.method + " " + r.path);
        if (r.path == "/web/api/media/aweme/create/")
            csrfSent = r.header("x-secsdk-csrf-token");
    }
    EXPECT_EQ(creatorRequests, (std::vector<std::string> {"HEAD /web/api/media/anchor/search", "HEAD /web/api/media/anchor/search",
                                                          "GET /web/api/media/upload/auth/v5/", "POST /web/api/media/aweme/create/"}));
    EXPECT_EQ(csrfSent, "");
}

TEST_F(DouyinPublishTest, theCreateFormEqualsItsGoldenText)
{
    publish::ViewDouyinEntity post = draft(QStringLiteral("/v.mp4"));
    post.immediatelyPublish = false;
    post.delayAt = QStringLiteral("2024-05-01T08:00:00Z");
    post.location = QStringLiteral(R"({"poi_id": "6601", "poi_name": "海边 咖啡"})");
    post.collection = QStringLiteral(R"({"mix_id": "7301", "statis": {"updated_to_episode": 4}})");
    post.syncToutiao = 1;
    const DouyinPublishData data = buildDouyinPublishData(post, QStringLiteral("acc"));
    // Positions count from the start of title, space and description: # is at 9 and 旅行 ends before
    // 12, @ is at 15 and 小岚 ends before 18. The cid string turns into a number while the uid stays
    // a string. 2024-05-01T08:00:00Z becomes 1714550400 in seconds, and spaces are written as %20,
    // not as a plus sign.
    EXPECT_EQ(buildAwemeCreateForm(data, QStringLiteral("tos-cn-i/cover 1"), QStringLiteral("v0d0")),
              QStringLiteral("video_id=v0d0&ifLongTitle=true&poster=tos-cn-i%2Fcover%201&cover_optimized_uri=tos-cn-i%2Fcover%201"
                             "&cover_text_uri=&cover_text=&poster_delay=0&challenges=%5B1570001%5D&hashtag_source=search"
                             "&mentions=%5B%22900001%22%5D&text_extra=%5B%7B%22start%22%3A9%2C%22end%22%3A12%2C%22type%22%3A1"
                             "%2C%22user_id%22%3A%22%22%2C%22hashtag_id%22%3A1570001%2C%22hashtag_name%22%3A%22%E6%97%85%E8%A1%8C%22%7D"
                             "%2C%7B%22start%22%3A15%2C%22type%22%3A0%2C%22user_id%22%3A%22900001%22%2C%22end%22%3A18"
                             "%2C%22hashtag_name%22%3A%22%22%7D%5D&should_sync=1&poi_id=6601&poi_name=%E6%B5%B7%E8%BE%B9%20%E5%92%96%E5%95%A1"
                             "&text=%E5%91%A8%E6%9C%AB%E7%9A%84%E6%B5%B7%E8%BE%B9%20%E6%97%A5%E8%90%BD%20%23%E6%97%85%E8%A1%8C%20%E5%92%8C"
                             "%20%40%E5%B0%8F%E5%B2%9A%20%E4%B8%80%E8%B5%B7&record=null&source_info=&music_source=0&music_id="
                             "&visibility_type=0&download=1&upload_source=1&is_preview=0&mix_id=7301&mix_order=4&timing=1714550400"));

    // Published at once, or with a time that does not read: no timing item.
    post.immediatelyPublish = true;
    // delayAt still holds a readable time here, so it is the immediate flag alone that drops the
    // item.
    EXPECT_FALSE(buildAwemeCreateForm(buildDouyinPublishData(post, {}), {}, {}).contains(QStringLiteral("timing=")));
    post.immediatelyPublish = false;
    post.delayAt = QStringLiteral("soon");
    EXPECT_FALSE(buildAwemeCreateForm(buildDouyinPublishData(post, {}), {}, {}).contains(QStringLiteral("timing=")));
}

TEST_F(DouyinPublishTest, aSettingThatDoesNotReadLeavesTheLaterOnesUnset)
{
    publish::ViewDouyinEntity post = draft(QStringLiteral("/v.mp4"));
    // The missing statis stops the reading after mix_id was already stored. Collection is read
    // before location and topics, so poiId and topics stay unset although the post carries both.
    post.collection = QStringLiteral(R"({"mix_id": "7301"})");
    post.location = QStringLiteral(R"({"poi_id": "6601"})");
    const DouyinPublishData data = buildDouyinPublishData(post, {});
    EXPECT_EQ(data.mixId, QStringLiteral("7301"));
    EXPECT_FALSE(data.mixOrder);
    EXPECT_FALSE(data.poiId);
    EXPECT_FALSE(data.topics);
    const QString form = buildAwemeCreateForm(data, {}, {});
    // An unset number is written as null, unset lists as [], and hashtag_source as a pair of
    // quotes instead of the word search.
    EXPECT_TRUE(form.contains(QStringLiteral("&mix_id=7301&mix_order=null")));
    EXPECT_TRUE(form.contains(QStringLiteral("&challenges=%5B%5D&hashtag_source=%22%22&mentions=%5B%5D&text_extra=%5B%5D&")));
}

TEST_F(DouyinPublishTest, theInstalledPublisherOfDouyinPostsIsTheSitePublisher)
{
    installPlatformPublishers();
    const auto publisher = publish::publisherForDraft(publish::PendingPost(draft(QStringLiteral("/v.mp4"))));
    EXPECT_NE(dynamic_cast<publishers::DouyinPublisher*>(publisher.get()), nullptr);
    // The factories are shared by the whole process, so they are cleared for later tests. The
    // check above is an EXPECT so that a mismatch still gets here.
    publish::clearPublisherFactories();
}

} // namespace ltt::test
