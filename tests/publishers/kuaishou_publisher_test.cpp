#include "video_publish_fixture.h"

#include "publishers/kuaishou_publisher.h"
#include "publishers/kuaishou_signing.h"
#include "publishers/kuaishou_upload.h"
#include "support/file_open_gate.h"
#include "support/udp_collector.h"

#include <QRegularExpression>

namespace ltt::test {

namespace {

// Stored as the account's userId cookie and searched for in the log datagrams after a full run.
constexpr const char* kKuaishouLogin = "ks-login-5a1e";

// Supplies a post with one mention, a bound account and an optional cover, and a publish() that
// runs it to the end.
class KuaishouPublishTest : public VideoPublishTest {
protected:
    void SetUp() override
    {
        VideoPublishTest::SetUp();
        // Signing keeps its cache and the next port outside the fixture. Without the reset, the
        // port order and the number of signing calls would depend on which tests ran before.
        resetKuaishouSigning();
    }

    // The mention's userId is a number, 42, and ends up in the caption as O42. The api_ph cookie
    // is expected again, unchanged, in the submit body.
    publish::ViewKuaishouEntity post(const QString& video, const QString& cover = {})
    {
        publish::ViewKuaishouEntity post;
        post.id = QStringLiteral("7001");
        post.videoDesc = QStringLiteral("@小明 你好 #旅行");
        post.ats = QStringLiteral(R"([{"userName": "小明", "userId": 42, "fansCount": 3, "headUrl": ""}])");
        post.topics = QStringLiteral("{}");
        post.immediatelyPublish = true;
        publish::ViewKuaishouMedia media;
        media.mediaType = QStringLiteral("video");
        media.mediaURL = video;
        post.viewKuaishouMedia = std::vector {media};
        // Without a cover path the post has no image row, so the run makes no cover upload.
        if (!cover.isEmpty()) {
            publish::ViewKuaishouMedia image;
            image.mediaType = QStringLiteral("image");
            image.mediaURL = cover;
            post.viewKuaishouMedia->push_back(image);
        }
        publish::ViewKuaishouCookieEntity link;
        link.platformEntity = accountWith(QStringLiteral("acc-ks-1"), QStringLiteral("kuaishou"),
                                          {{QStringLiteral("userId"), QString::fromLatin1(kKuaishouLogin)},
                                           {QStringLiteral("kuaishou.web.cp.api_ph"), QStringLiteral("ab12cd34")}});
        post.viewKuaishouCookies = std::vector {link};
        return post;
    }

    void publish(const publish::ViewKuaishouEntity& post)
    {
        // Pauses go through pauseCounter(), so tests can read their lengths in seconds from
        // m_pauses.
        runToEnd(publishKuaishou(post, recorder(), KuaishouPublishOptions {pauseCounter()}));
    }
};

} // namespace

TEST(KuaishouHelpers, apiPhTakesTheLeadingLowerCaseRunOrMakesAFreshValue)
{
    // The value ends at the first character that isn't a lower-case letter or digit, so ab12CD
    // gives ab12. Ab12 has no such run at its start and is treated like a missing cookie: each
    // call then makes a new 32-digit hex value.
    EXPECT_EQ(kuaishouApiPh(QStringLiteral("a=1; kuaishou.web.cp.api_ph=ab12cd; b=2")), QStringLiteral("ab12cd"));
    EXPECT_EQ(kuaishouApiPh(QStringLiteral("kuaishou.web.cp.api_ph=ab12CD")), QStringLiteral("ab12"));
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    for (const QString& header : {QStringLiteral("a=1"), QStringLiteral("kuaishou.web.cp.api_ph=Ab12")}) {
        const QString first = kuaishouApiPh(header);
        EXPECT_TRUE(hex.match(first).hasMatch()) << first.toStdString();
        EXPECT_NE(first, kuaishouApiPh(header));
    }
}

TEST(KuaishouHelpers, mentionsAreMarkedOnlyWhereTheUserNameIsWritten)
{
    const std::vector<KuaishouMention> xiaoming {{QStringLiteral("小明"), QStringLiteral("42")}};
    // The marker "(O42) " goes in right after the name and the rest of the caption is kept, so a
    // space that was already there makes two. @大小明 stays as it is because the name has to follow
    // the @ directly.
    const std::vector<std::pair<QString, QString>> rows {
        {QStringLiteral("@小明 你好"), QStringLiteral("@小明(O42)  你好")},
        {QStringLiteral("@小明，你好"), QStringLiteral("@小明(O42) ，你好")},
        {QStringLiteral("@大小明 你好"), QStringLiteral("@大小明 你好")},
    };
    for (const auto& [caption, expected] : rows)
        EXPECT_EQ(formatKuaishouMentions(caption, xiaoming), expected) << caption.toStdString();
    EXPECT_EQ(formatKuaishouMentions(QStringLiteral("@小明"), {}), QStringLiteral("@小明"));
}

TEST(KuaishouHelpers, fragmentRangesAreInclusiveAndProgressRunsFromTenToEighty)
{
    // The end of a range is start + size - 1: 0 + 10'485'760 - 1 = 10485759. A one-byte fragment
    // therefore names the same position twice.
    EXPECT_EQ(kuaishouContentRange(0, kKuaishouFragmentBytes, 20'971'520), QStringLiteral("bytes 0-10485759/20971520"));
    EXPECT_EQ(kuaishouContentRange(kKuaishouFragmentBytes, 1, 10'485'761), QStringLiteral("bytes 10485760-10485760/10485761"));
    EXPECT_EQ(kuaishouFragmentCount(0), 0);
    // The count rounds up, so one byte over 10 MiB needs a second fragment, and a file without
    // bytes needs none.
    EXPECT_EQ(kuaishouFragmentCount(10'485'761), 2);
    std::vector<double> progress;
    for (int done = 1; done <= 4; ++done)
        progress.push_back(kuaishouUploadProgress(done, 4));
    // Progress is 10 + 70 * done / total: with one of four fragments done, 10 + 17.5 = 27.5.
    EXPECT_EQ(progress, (std::vector<double> {27.5, 45, 62.5, 80}));
}

TEST(KuaishouHelpers, theSubmitBodyFollowsThePostsChoices)
{
    publish::ViewKuaishouEntity post;
    post.videoDesc = QStringLiteral("hi");
    publish::ViewKuaishouMedia media;
    media.mediaType = QStringLiteral("video");
    media.mediaURL = QStringLiteral("/v.mp4");
    post.viewKuaishouMedia = std::vector {media};
    post.immediatelyPublish = true;
    // Set although the post is published at once: the immediate flag wins and publishTime stays 0.
    // The same date is used further down once the flag is off.
    post.delayAt = QStringLiteral("2030-01-01 08:00:00");
    post.location = QStringLiteral(R"({"id": 5, "title": "西湖", "longitude": 120.1})");
    // Covers three ways to leave an option unused or used: false drops downloadType, null drops
    // disableNearbyShow, and true keeps allowSameFrame.
    post.individualize = QStringLiteral(R"({"downloadType": false, "allowSameFrame": true, "disableNearbyShow": null})");
    const Json video {{"fileId", 1}, {"mediaId", "m"}, {"photoIdStr", "p"}};
    // The cover key is empty here, which gives coverType 1 and no coverTimeStamp. The later call
    // passes a key and gets coverTimeStamp -1.
    const Json body = kuaishouSubmitBody(buildKuaishouPublishForm(post), video, QString(), QStringLiteral("ph"));
    EXPECT_EQ(body["publishTime"], 0);
    EXPECT_EQ(body["photoStatus"], 2);
    // The location has no latitude, which is sent as null rather than left out or filled with 0.
    EXPECT_TRUE(body["latitude"].is_null());
    EXPECT_EQ(body["longitude"], 120.1);
    EXPECT_EQ(body["coverType"], 1);
    EXPECT_FALSE(body.contains("coverTimeStamp"));
    EXPECT_FALSE(body.contains("downloadType"));
    EXPECT_EQ(body["allowSameFrame"], true);
    std::vector<std::string> keys;
    for (const auto& item : body.items())
        keys.push_back(item.key());
    // Compared in order, so moving a key in the body fails this check just as a missing one would.
    // The three keys of the video answer sit together between coverCropped and the api_ph value.
    EXPECT_EQ(keys, (std::vector<std::string> {"caption", "poiId", "latitude", "longitude", "domain", "secondDomain", "coverKey",
                                               "coverType", "coverTitle", "coverCropped", "fileId", "mediaId", "photoIdStr",
                                               "kuaishou.web.cp.api_ph", "notifyResult", "photoStatus", "photoType", "pkCoverKey",
                                               "publishTime", "allowSameFrame"}));

    post.immediatelyPublish = false;
    post.individualize = QStringLiteral(R"({"downloadType": true, "allowSameFrame": false})");
    const Json scheduled = kuaishouSubmitBody(buildKuaishouPublishForm(post), video, QStringLiteral("k"), QStringLiteral("ph"));
    // delayAt names no time zone and is read as local time, so the expected value is built from a
    // local QDateTime too. The unit is milliseconds.
    EXPECT_EQ(scheduled["publishTime"], QDateTime(QDate(2030, 1, 1), QTime(8, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(scheduled["downloadType"], 2);
    EXPECT_EQ(scheduled["coverTimeStamp"], -1);

    // downloadType has to be present, even if only as false. Without it the form can't be built,
    // while a missing disableNearbyShow was accepted just above.
    post.individualize = QStringLiteral(R"({"allowSameFrame": false})");
    EXPECT_ANY_THROW((void)buildKuaishouPublishForm(post));
}

TEST_F(KuaishouPublishTest, signaturesAreCachedAndThePortsTakeTurns)
{
    std::vector<QString> signatures;
    // Six different texts over five ports: the sixth returns to 5004.
    for (int i = 0; i < 6; ++i)
        signatures.push_back(runToEnd(fetchKuaishouSignature(QStringLiteral("body-%1").arg(i))));
    EXPECT_EQ(m_sites.kuaishou().signPorts(), (std::vector<std::string> {"5004", "5005", "5006", "5007", "5008", "5004"}));
    // A text that was signed before is answered from the cache, so the number of signing calls
    // stays at six.
    EXPECT_EQ(runToEnd(fetchKuaishouSignature(QStringLiteral("body-0"))), signatures[0]);
    EXPECT_EQ(m_sites.kuaishou().signPorts().size(), 6u);
    // The site signs the cache key made from the text, not the text itself.
    EXPECT_EQ(signatures[0].toStdString(), backend::KuaishouSiteStandIn::signatureFor(kuaishouSignCacheKey(QStringLiteral("body-0")).toStdString()));

    AppConfig::instance().set(QString::fromLatin1(AppConfig::kSigningServiceUrl), QString());
    // Uses a text that hasn't been signed yet, so the cache can't answer. With no service address
    // set, the result is an empty signature and not an error.
    EXPECT_EQ(runToEnd(fetchKuaishouSignature(QStringLiteral("unsigned"))), QString());
}

TEST_F(KuaishouPublishTest, theUploadArgumentsGoWithCookieAndTheFinishWithALowerCaseCookie)
{
    publish(post(fileOf(QStringLiteral("v.mp4"), 1024)));
    // The message is built only when the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(refusedBy("kuaishou").empty()) << refusedBy("kuaishou").front().path << ": " << refusedBy("kuaishou").front().refusal;
    const std::vector<std::pair<std::string, std::string>> rows {{"/rest/cp/works/v2/video/pc/upload/pre", "Cookie"},
                                                                 {"/rest/cp/works/v2/video/pc/upload/finish", "cookie"}};
    for (const auto& [path, cookieName] : rows) {
        // Kept in a local because found is an iterator into it and is used until the end of the
        // loop body.
        const auto requests = m_sites.requests("kuaishou");
        const auto found = std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
        ASSERT_NE(found, requests.end()) << path;
        std::vector<std::string> names;
        for (const std::string& name : found->headerNames) {
            // Host and Content-Length are left out of the comparison; the remaining names have to
            // match exactly, including their case, so an additional header fails the test.
            if (name != "Host" && name != "Content-Length")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected {cookieName, "Referer", "Content-Type", "User-Agent"};
        // Names sort by byte value, which puts Cookie first but cookie last, so the expected list
        // is sorted the same way rather than written in order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << path;
    }
}

TEST_F(KuaishouPublishTest, aTwentyMebibyteVideoGoesInTwoFragmentsAndThePublishedWorkIsFound)
{
    UdpCollector collector;
    // The work shows as published only after two refreshes. The third one finds it, which gives 3
    // refreshes with two pauses of 5 seconds between them.
    m_sites.kuaishou().setRefreshesBeforePublished(2);
    const QString cover = fileWith(QStringLiteral("cover.jpg"), QByteArray("\xff\xd8\xff\xe0jpeg", 8));
    publish(post(fileOf(QStringLiteral("v.mp4"), 20'971'520), cover));

    EXPECT_TRUE(refusedBy("kuaishou").empty()) << refusedBy("kuaishou").front().path << ": " << refusedBy("kuaishou").front().refusal;
    // The two fragments take progress from 10 to 45 and 80. The second 80 is a report of its own
    // before the cover is handled.
    EXPECT_EQ(percents(), (std::vector<double> {10, 45, 80, 80, 90, 100}));
    ASSERT_EQ(finalReports().size(), 1u);
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("success"));
    ASSERT_TRUE(last.publishData);
    EXPECT_EQ(last.publishData->publishId, QStringLiteral("880003"));
    EXPECT_EQ(last.publishData->docId, QStringLiteral("work-880003"));

    std::vector<std::string> ranges;
    for (const auto& fragment : m_sites.kuaishou().fragments())
        ranges.push_back(fragment["range"]);
    // Fragments may arrive in either order, so the ranges are sorted before they are compared.
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::string> {"bytes 0-10485759/20971520", "bytes 10485760-20971519/20971520"}));
    ASSERT_EQ(m_sites.kuaishou().completions().size(), 1u);
    // rfind() with position 0 tests for a prefix. The & at its end keeps a count such as 20 from
    // matching 2.
    EXPECT_EQ(m_sites.kuaishou().completions()[0].rfind("fragment_count=2&", 0), 0u);
    const auto submitted = m_sites.kuaishou().submitted();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0]["caption"], "@小明(O42)  你好 #旅行");
    EXPECT_EQ(submitted[0]["coverKey"].get<std::string>().rfind("cover-", 0), 0u);
    EXPECT_EQ(submitted[0]["kuaishou.web.cp.api_ph"], "ab12cd34");
    EXPECT_EQ(m_sites.kuaishou().refreshes(), 3);
    EXPECT_EQ(m_pauses, (std::vector<int> {5, 5}));
    EXPECT_TRUE(markedPublishedAs("kuaishou"));

    for (const QByteArray& line : collector.datagrams()) {
        EXPECT_FALSE(line.contains(kKuaishouLogin)) << line.toStdString();
        EXPECT_FALSE(line.contains(backend::KuaishouSiteStandIn::kUploadToken)) << line.toStdString();
    }
}

TEST_F(KuaishouPublishTest, anEmptyFileOrOneThatIsNoVideoFailsTheRunAndSubmitsNothing)
{
    for (const QString& video : {fileWith(QStringLiteral("empty.mp4"), {}), fileWith(QStringLiteral("text.mp4"), "只是文字，不是视频")}) {
        // Reports aren't cleared between the two files, so each run has to add exactly one final
        // report to the count taken here.
        const std::size_t reports = finalReports().size();
        publish(post(video));
        ASSERT_EQ(finalReports().size(), reports + 1) << video.toStdString();
        EXPECT_EQ(finalReports().back().report.status, QStringLiteral("failed")) << video.toStdString();
    }
    EXPECT_TRUE(m_sites.kuaishou().submitted().empty());
    EXPECT_TRUE(refusedBy("kuaishou").empty()) << refusedBy("kuaishou").front().path << ": " << refusedBy("kuaishou").front().refusal;
}

TEST_F(KuaishouPublishTest, fragmentsOfEveryShapeAreCutAtTenMebibytes)
{
    struct Row {
        qint64 size;
        std::vector<std::string> ranges;
        const char* count;
    };
    // The sizes are one byte over a fragment, far below one, and zero. A file without bytes sends
    // no fragment, but the upload is still completed with a count of 0.
    const std::vector<Row> rows {
        {10'485'761, {"bytes 0-10485759/10485761", "bytes 10485760-10485760/10485761"}, "fragment_count=2&"},
        {1000, {"bytes 0-999/1000"}, "fragment_count=1&"},
        {0, {}, "fragment_count=0&"},
    };
    for (const Row& row : rows) {
        m_reports.clear();
        // The site keeps the fragments of earlier rows, so only those after this count belong to
        // the current run.
        const std::size_t before = m_sites.kuaishou().fragments().size();
        publish(post(fileOf(QStringLiteral("v%1.mp4").arg(row.size), row.size)));
        std::vector<std::string> ranges;
        const auto fragments = m_sites.kuaishou().fragments();
        for (std::size_t i = before; i < fragments.size(); ++i)
            ranges.push_back(fragments[i]["range"]);
        std::sort(ranges.begin(), ranges.end());
        EXPECT_EQ(ranges, row.ranges) << row.size;
        EXPECT_EQ(m_sites.kuaishou().completions().back().rfind(row.count, 0), 0u) << m_sites.kuaishou().completions().back();
        // An empty file is no video: the upload service fails it once it is complete.
        EXPECT_EQ(m_reports.back().report.status, row.size == 0 ? QStringLiteral("failed") : QStringLiteral("success")) << row.size;
    }
}

TEST_F(KuaishouPublishTest, theFragmentsAreReadWhileTheEventLoopKeepsTurning)
{
    // One byte over 10 MiB, so that the held file is still uploaded in two fragments.
    const QString video = fileOf(QStringLiteral("held.mp4"), 10'485'761);
    FileOpenGate gate(video);
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";

    // Started without the publish() helper, which would run to the end before the gate could be
    // observed.
    auto publishing = publishKuaishou(post(video), recorder(), KuaishouPublishOptions {pauseCounter()});
    // Seeing the held open from here shows that this thread's loop still turns while the read is
    // blocked. The gate has to be released before runToEnd(), or the upload couldn't finish.
    const bool turnedWhileHeld = spinUntil([&] { return gate.isHolding(); }, 30'000);
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "a fragment was read on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    runToEnd(std::move(publishing));
    EXPECT_EQ(m_reports.back().report.status, QStringLiteral("success"));
    EXPECT_EQ(m_sites.kuaishou().completions().back().rfind("fragment_count=2&", 0), 0u) << m_sites.kuaishou().completions().back();
}

TEST_F(KuaishouPublishTest, aFragmentIsTriedFourTimesOneSecondApart)
{
    // Three refusals and then a success: the fourth try is the last one allowed, and a pause of
    // one second stands before each repeat.
    m_sites.kuaishou().queueFragmentResults({0, 0, 0, 1});
    publish(post(fileOf(QStringLiteral("a.mp4"), 64)));
    EXPECT_EQ(m_reports.back().report.status, QStringLiteral("success"));
    // Counts only the one-second pauses, since a run that succeeds may also pause while it looks
    // for the published work.
    EXPECT_EQ(std::count(m_pauses.begin(), m_pauses.end(), 1), 3);

    m_reports.clear();
    m_pauses.clear();
    m_sites.kuaishou().queueFragmentResults({0, 0, 0, 0});
    publish(post(fileOf(QStringLiteral("b.mp4"), 64)));
    ASSERT_EQ(finalReports().size(), 1u);
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("failed"));
    EXPECT_EQ(last.errorCode, -1);
    EXPECT_EQ(last.response, "Exception: Max retries exceeded");
    // Four tries have three pauses between them; none follows the last refusal. Progress goes from
    // 10 straight to 100 because no fragment was finished.
    EXPECT_EQ(m_pauses, (std::vector<int> {1, 1, 1}));
    EXPECT_EQ(percents(), (std::vector<double> {10, 100}));
    EXPECT_TRUE(markedPublishedAs("kuaishou"));
}

TEST_F(KuaishouPublishTest, aRefusedSubmitFailsWithTheAnswerAndAnUnmatchedWorkKeepsTheTimesPublishId)
{
    m_sites.kuaishou().setSubmitAnswer(backend::KuaishouSiteStandIn::Json {{"result", 500}, {"message", "封禁"}});
    publish(post(fileOf(QStringLiteral("a.mp4"), 64)));
    // Copied, not referenced, because m_reports is cleared below while the test goes on.
    const ProgressReport refused = m_reports.back().report;
    EXPECT_EQ(refused.status, QStringLiteral("failed"));
    // The code stays -1 although the answer says 500; the site's own number appears only in the
    // response text.
    EXPECT_EQ(refused.errorCode, -1);
    EXPECT_EQ(refused.response, R"({"result":500,"message":"封禁"})");

    m_reports.clear();
    m_sites.kuaishou().setSubmitAnswer(std::nullopt);
    m_sites.kuaishou().setPendingWorksHideSubmitted(true);
    // -1 means the work never shows as published. The search then gives up after 21 refreshes, and
    // the run still counts as a success, with a publish id taken from the time and no docId.
    m_sites.kuaishou().setRefreshesBeforePublished(-1);
    publish(post(fileOf(QStringLiteral("b.mp4"), 64)));
    const ProgressReport found = m_reports.back().report;
    EXPECT_EQ(found.status, QStringLiteral("success"));
    ASSERT_TRUE(found.publishData);
    EXPECT_EQ(found.publishData->publishId, QStringLiteral("1734300000"));
    EXPECT_FALSE(found.publishData->docId);
    EXPECT_EQ(m_sites.kuaishou().refreshes(), 21);
}

TEST_F(KuaishouPublishTest, aCoverAddressThatIsNotFoundFailsThePublishAfterTheUpload)
{
    publish(post(fileOf(QStringLiteral("a.mp4"), 64), QStringLiteral("https://pics.test/missing.jpg")));
    // The run gets past the video upload and stops between the second 80 and 90, when the cover
    // can't be loaded. The video is on the site by then, but nothing is submitted.
    EXPECT_EQ(percents(), (std::vector<double> {10, 80, 80, 100}));
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("failed"));
    EXPECT_EQ(last.errorCode, -1);
    EXPECT_EQ(last.response, "Exception: Failed to load image");
    EXPECT_TRUE(m_sites.kuaishou().submitted().empty());
}

TEST_F(KuaishouPublishTest, aSignedOutRefusalReportsTheSitesOwnMessageAtEachStep)
{
    const std::string signedOut = std::string(R"({"result":109,"message":")") + backend::KuaishouSiteStandIn::kSignedOutMessage + "\"}";
    struct Row {
        const char* path;
        bool cover;
        std::string response;
    };
    // A refusal during the uploads is reported with "Exception: " in front, while a refused submit
    // is reported as the bare answer. The cover row needs a cover, or its step would never be
    // reached.
    const std::vector<Row> rows {
        {"/rest/cp/works/v2/video/pc/upload/pre", false, "Exception: " + signedOut},
        {"/rest/cp/works/v2/video/pc/upload/cover/upload", true, "Exception: " + signedOut},
        {"/rest/cp/works/v2/video/pc/submit", false, signedOut},
    };
    const QString cover = fileWith(QStringLiteral("cover.jpg"), QByteArray("\xff\xd8\xff\xe0jpeg", 8));
    for (const Row& row : rows) {
        m_reports.clear();
        m_sites.kuaishou().setSignedOutAt(row.path, true);
        publish(post(fileOf(QStringLiteral("a.mp4"), 64), row.cover ? cover : QString()));
        // Switched off again so that the next row is refused at its own step and not at this one.
        m_sites.kuaishou().setSignedOutAt(row.path, false);
        ASSERT_EQ(finalReports().size(), 1u) << row.path;
        const ProgressReport& last = m_reports.back().report;
        EXPECT_EQ(last.status, QStringLiteral("failed")) << row.path;
        EXPECT_EQ(last.errorCode, -1) << row.path;
        EXPECT_EQ(last.response, row.response) << row.path;
        EXPECT_EQ(m_reports.back().percent, 100) << row.path;
    }
    EXPECT_TRUE(m_sites.kuaishou().submitted().empty()) << "no work was taken";
    // The submit refusal of a signed-out account may even leave out its message.
    m_reports.clear();
    m_sites.kuaishou().setSubmitAnswer(backend::KuaishouSiteStandIn::Json {{"result", 109}});
    publish(post(fileOf(QStringLiteral("b.mp4"), 64)));
    // A message that isn't in the answer is left out of the report too, not written as null or as
    // an empty text.
    EXPECT_EQ(m_reports.back().report.response, R"({"result":109})");
    // The post carries the mark although the runs in this test were refused, so the mark doesn't
    // stand for a successful publish.
    EXPECT_TRUE(markedPublishedAs("kuaishou"));
    // Whatever else the answer carries, the report names only the answer record's keys.
    m_reports.clear();
    m_sites.kuaishou().setSubmitAnswer(backend::KuaishouSiteStandIn::Json {
        {"host-name", "cp-web-1"}, {"message", "发布频繁"}, {"data", {{"list", std::string(5000, 'x')}}},
        {"currentTime", 1700000000000}, {"result", 500002}});
    publish(post(fileOf(QStringLiteral("c.mp4"), 64)));
    // host-name and the long data are dropped, and the keys come in the fixed order result,
    // currentTime, message, whatever order the answer had.
    EXPECT_EQ(m_reports.back().report.response, R"({"result":500002,"currentTime":1700000000000,"message":"发布频繁"})");
}

TEST_F(KuaishouPublishTest, anAnswerThatIsRefusedOrNoObjectFailsThePublishWithItsText)
{
    struct Row {
        const char* path;
        bool cover;
        int status;
        const char* body;
        std::string response;
    };
    // Rows keep a plain pointer to this text, so it has to outlive them. Its 250 characters show
    // that the report quotes only the first 200.
    const std::string longText(250, 'x');
    // An HTTP error status is reported with the failed step and the body. A 200 answer that isn't
    // an object is quoted instead; [1] is valid JSON but still fails. A fragment answered 503
    // gives its own text, not the retry message that follows repeated result 0 answers.
    const std::vector<Row> rows {
        {"/rest/cp/works/v2/video/pc/upload/pre", false, 502, "bad gateway", "Exception: Failed to get upload args: bad gateway"},
        {"/api/upload/fragment", false, 503, "busy", "Exception: Failed to upload video part: busy"},
        {"/rest/cp/works/v2/video/pc/upload/cover/upload", true, 200, "[1]", "Exception: not a JSON object: [1]"},
        {"/rest/cp/works/v2/video/pc/submit", false, 200, longText.c_str(), "Exception: not a JSON object: " + longText.substr(0, 200)},
        {"/rest/cp/works/v2/video/pc/submit", false, 500, "down", "Exception: Failed to publish video: down"},
    };
    const QString cover = fileWith(QStringLiteral("cover.jpg"), QByteArray("\xff\xd8\xff\xe0jpeg", 8));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        m_reports.clear();
        m_sites.kuaishou().setRawAnswerAt(row.path, backend::KuaishouSiteStandIn::Answer {row.status, row.body, "text/plain"});
        publish(post(fileOf(QStringLiteral("a.mp4"), 64), row.cover ? cover : QString()));
        // Removed before the checks, because the ASSERT below may leave the test and the next row
        // needs the normal answer at this path.
        m_sites.kuaishou().setRawAnswerAt(row.path, std::nullopt);
        ASSERT_EQ(finalReports().size(), 1u);
        const ProgressReport& last = m_reports.back().report;
        EXPECT_EQ(last.status, QStringLiteral("failed"));
        EXPECT_EQ(last.response, row.response);
    }
    EXPECT_TRUE(m_sites.kuaishou().submitted().empty());
}

TEST_F(KuaishouPublishTest, aPostWithoutAccountSendsNothing)
{
    publish::ViewKuaishouEntity unbound = post(fileOf(QStringLiteral("a.mp4"), 64));
    unbound.viewKuaishouCookies.reset();
    publish(unbound);
    // With no account bound, the run ends without even a failed report, so a caller can't wait for
    // a final one in this case.
    EXPECT_TRUE(m_reports.empty());
    EXPECT_TRUE(m_sites.requests("kuaishou").empty());
}

} // namespace ltt::test
