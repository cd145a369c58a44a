#include "site_publish_fixture.h"

#include "desktop/run_to_end.h"
#include "publishers/xhs_publisher.h"
#include "support/udp_collector.h"

#include <QUrl>

namespace ltt::test {

namespace {

// Goes into the account's cookie in note() and is searched for in the log lines later, so it must
// be a text that nothing else would log.
constexpr const char* kXhsLogin = "xhs-access-secret-81ab";

} // namespace

class XhsPublishTest : public SitePublishTest {
protected:
    // Builds a public post that goes out at once, with one topic and one mention that the default
    // text names. Both are filtered by the text, so content without those marks would leave them
    // out of the form. With images = 0 the media list is set but empty.
    publish::ViewXhsEntity note(int images, const QString& content = QStringLiteral("今天的笔记 #旅行 @小岚"))
    {
        publish::ViewXhsEntity post;
        post.id = QStringLiteral("7001");
        post.name = QStringLiteral("周末笔记");
        post.viewType = QStringLiteral("image");
        post.publishContent = content;
        post.isPublic = true;
        post.immediatelyPublish = true;
        post.topics = QStringLiteral(R"([{"id": "t1", "name": "旅行", "link": "https://t/1", "type": "topic"}])");
        post.ats = QStringLiteral(R"([{"user_id": "u1", "name": "小岚", "user_base_dto": {"user_nickname": "岚岚"}}])");
        publish::ViewXhsCookieEntity link;
        link.id = QStringLiteral("1");
        link.platform = QStringLiteral("xiaohongshu");
        link.platformEntity = siteAccount("acc-xhs-1", "xiaohongshu", "access-token-creator.xiaohongshu.com", kXhsLogin, "{}");
        post.viewXhsCookies = std::vector {link};
        std::vector<publish::ViewXhsMedia> rows;
        for (int i = 1; i <= images; ++i) {
            publish::ViewXhsMedia row;
            row.id = QString::number(i);
            row.mediaType = QStringLiteral("image");
            // The number after the PNG bytes makes the pictures differ, so a test can tell which
            // one landed at which place.
            row.mediaURL = picture(QStringLiteral("note%1.png").arg(i), kPngBytes + QByteArray::number(i));
            rows.push_back(row);
        }
        post.viewXhsMedia = rows;
        return post;
    }

    XhsPublishOptions xhsOptions() { return {options().imageCache, countedPause()}; }

    bool markedPublished() const { return markedPublishedAs("xhs"); }
};

namespace {

Json hashTags(std::initializer_list<const char*> names)
{
    // Starting from an array makes an empty name list [] and not null.
    Json tags = Json::array();
    for (const char* name : names)
        tags.push_back(Json {{"name", name}});
    return tags;
}

} // namespace

// In the first row the tags list "a" before "ab": taken in that order, "#ab" would become
// "#a[话题]#b". A letter, a digit or a Chinese character right after the name means another word, so
// "#abc", "#ab1" and "#ab中" stay as they are, while a blank, the full-width comma or the end of
// the text closes the name.
TEST(XhsNoteTest, topicMarksBecomeTopicsLongestNameFirstAndOnlyWhereTheNameEnds)
{
    const std::vector<std::tuple<const char*, Json, const char*>> rows {
        {"#ab #a", hashTags({"a", "ab"}), "#ab[话题]# #a[话题]#"},
        {"#abc", hashTags({"ab"}), "#abc"},
        {"#ab中 #ab1 #ab", hashTags({"ab"}), "#ab中 #ab1 #ab[话题]#"},
        {"#旅行，#旅", hashTags({"旅", "旅行"}), "#旅行[话题]#，#旅[话题]#"},
        {"#ab", Json::array(), "#ab"},
    };
    for (const auto& [text, tags, expected] : rows)
        EXPECT_EQ(xhsNoteDescription(QString::fromUtf8(text), tags), QString::fromUtf8(expected)) << text;
}

// Publishing at once wins over a filled delayAt. Otherwise the time is read as local time and sent
// as milliseconds since the epoch, in text form. An unreadable time gives "0" but a missing one
// gives an empty text, and the two must stay apart.
TEST(XhsNoteTest, aScheduledNoteCarriesItsTimeAndAnUnreadableOneZero)
{
    publish::ViewXhsEntity post;
    post.immediatelyPublish = true;
    post.delayAt = QStringLiteral("2026-12-20 08:00:00");
    EXPECT_EQ(xhsPostTime(post), QString());
    post.immediatelyPublish = false;
    EXPECT_EQ(xhsPostTime(post), QString::number(QDateTime::fromString(QStringLiteral("2026-12-20 08:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                     .toMSecsSinceEpoch()));
    post.delayAt = QStringLiteral("next tuesday");
    EXPECT_EQ(xhsPostTime(post), QStringLiteral("0"));
    post.delayAt = QString();
    EXPECT_EQ(xhsPostTime(post), QString());
}

// The user "不在" and the topic "旅行" are listed on the post but not marked in its text, so they are
// dropped. A user without user_base_dto gets the plain name as nickname, as u2 shows. An object in
// place of a list, or text that is no JSON, counts as an empty list.
TEST(XhsNoteTest, onlyTheUsersAndTopicsTheTextNamesAreSent)
{
    publish::ViewXhsEntity post;
    post.publishContent = QStringLiteral("你好 @小岚 和 @阿拓 #美食");
    post.ats = QStringLiteral(R"([{"user_id": "u1", "name": "小岚", "user_base_dto": {"user_nickname": "岚岚"}},)"
                              R"( {"user_id": "u2", "name": "阿拓"}, {"user_id": "u3", "name": "不在"}])");
    post.topics = QStringLiteral(R"([{"id": "t1", "name": "美食", "link": "l1", "type": "topic"}, {"id": "t2", "name": "旅行"}])");
    EXPECT_EQ(jsonText(xhsMentions(post)),
              QStringLiteral(R"([{"user_id":"u1","name":"小岚","nickname":"岚岚"},{"user_id":"u2","name":"阿拓","nickname":"阿拓"}])"));
    EXPECT_EQ(jsonText(xhsHashTags(post)), QStringLiteral(R"([{"id":"t1","name":"美食","link":"l1","type":"topic"}])"));
    post.topics = QStringLiteral("{}");
    post.ats = QStringLiteral("not json");
    EXPECT_TRUE(xhsHashTags(post).empty());
    EXPECT_TRUE(xhsMentions(post).empty());
}

TEST_F(XhsPublishTest, threeImagesReportThirtySixtyNinetyThenTheNoteGoesOut)
{
    // Has to exist before the run, or the run's log lines would be missed.
    UdpCollector collector;
    publish::ViewXhsEntity post = note(3);
    post.location = QStringLiteral(R"({"poiOid": "p1", "name": "外滩", "recommendType": "poi", "subname": "上海"})");
    runToEnd(publishXiaohongshu(post, view(), recorder(), xhsOptions()));

    // Three images share 90, so each adds 30. The second 90 comes between the last image and the
    // outcome.
    EXPECT_EQ(percents(), (std::vector<double> {30, 60, 90, 90, 100}));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(refusedBy("xiaohongshu").empty()) << refusedBy("xiaohongshu").front().refusal;
    const RecordedReport& last = m_reports.back();
    EXPECT_EQ(last.report.status, QStringLiteral("success"));
    EXPECT_FALSE(last.report.errorCode);
    EXPECT_TRUE(last.report.response.is_null());
    EXPECT_TRUE(m_pauses.empty());

    const auto notes = m_sites.xiaohongshu().notes();
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_TRUE(last.report.publishData);
    EXPECT_EQ(last.report.publishData->publishId, QString::fromStdString(notes[0]["id"].get<std::string>()));
    const auto& form = notes[0]["form"];
    const auto& common = form["common"];
    EXPECT_EQ(common["title"], "周末笔记");
    EXPECT_EQ(common["desc"], "今天的笔记 #旅行[话题]# @小岚");
    EXPECT_EQ(common["ats"].dump(), R"([{"user_id":"u1","name":"小岚","nickname":"岚岚"}])");
    // The post's own location keys are renamed for the form: poiOid becomes poi_id and
    // recommendType becomes poi_tyupe.
    EXPECT_EQ(common["post_loc"].dump(), R"({"poi_id":"p1","name":"外滩","poi_tyupe":"poi","subname":"上海"})");
    EXPECT_EQ(common["privacy_info"].dump(), R"({"op_type":1,"type":0})");
    EXPECT_EQ(common["business_binds"]["notePostTiming"]["postTime"], "");
    EXPECT_TRUE(form["video_info"].is_null());
    const auto& images = form["image_info"]["images"];
    ASSERT_EQ(images.size(), 3u);
    // Comparing the stored bytes by position proves that the form keeps the order of the media
    // list: place 0 must hold the picture ending in "1".
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(m_sites.xiaohongshu().image(images[i]["file_id"].get<std::string>()), (kPngBytes + QByteArray::number(int(i) + 1)).toStdString());
        EXPECT_EQ(images[i]["extra_info_json"]["mimeType"], "image/png");
    }
    ASSERT_TRUE(markedPublished());
    EXPECT_EQ(m_backend.requests("/api/v1/update-xhs-view").front().json().dump(), R"({"id":"7001","publish_status":"published"})");

    // Neither the login cookie nor an upload token reaches a log line; the form's line is there.
    const QList<QByteArray> lines = collector.datagrams();
    expectNoSecretIn(lines, {kXhsLogin, "stand-in-xhs-upload-token"});
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QByteArray& l) { return l.contains("] 小红书表单数据: "); }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QByteArray& l) { return l.contains("] 小红书获取上传凭证: "); }));
}

// The first image uses up the five refused permits and is left out, and the second gets the sixth,
// hence six requests and one image in the note. The skipped image still counts as progress: 90 / 2
// gives 45, then 90. A failed upload is different: it is tried again after a pause, so two
// failures cost two pauses of three seconds and the image is kept.
TEST_F(XhsPublishTest, refusedPermitsSkipTheImageWithoutPauseAndFailedUploadsRetryAfterThreeSeconds)
{
    m_sites.xiaohongshu().refusePermits(5);
    runToEnd(publishXiaohongshu(note(2), view(), recorder(), xhsOptions()));
    EXPECT_EQ(percents(), (std::vector<double> {45, 90, 90, 100}));
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_EQ(m_sites.xiaohongshu().permitRequests(), 6);
    ASSERT_EQ(m_sites.xiaohongshu().notes().size(), 1u);
    EXPECT_EQ(m_sites.xiaohongshu().notes()[0]["form"]["image_info"]["images"].size(), 1u);
    EXPECT_EQ(m_reports.back().report.status, QStringLiteral("success"));
    EXPECT_EQ(m_reports.back().report.response, Json("1 张图片未能上传，已从正文略去"));

    // percents() covers all gathered reports, so those of the first run must go.
    m_reports.clear();
    m_sites.xiaohongshu().failUploads(2);
    runToEnd(publishXiaohongshu(note(1), view(), recorder(), xhsOptions()));
    EXPECT_EQ(percents(), (std::vector<double> {90, 90, 100}));
    EXPECT_EQ(m_pauses, (std::vector<std::chrono::seconds> {std::chrono::seconds(3), std::chrono::seconds(3)}));
}

TEST_F(XhsPublishTest, aFailedSubmissionFallsToFiftyWithTheAnswer)
{
    m_sites.xiaohongshu().setNoteAnswer(backend::Json {{"success", false}, {"code", -9}, {"msg", "笔记违规"}});
    runToEnd(publishXiaohongshu(note(1), view(), recorder(), xhsOptions()));
    EXPECT_EQ(percents(), (std::vector<double> {90, 90, 50}));
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("failed"));
    EXPECT_EQ(last.errorCode, kXhsSubmitFailedCode);
    // The answer is kept as one JSON string, not as an object, so its text must match to the
    // letter, key order included.
    EXPECT_EQ(last.response, Json(R"({"success":false,"code":-9,"msg":"笔记违规"})"));
    // A failed submission marks the post as published on the back end too.
    EXPECT_TRUE(markedPublished());
}

TEST_F(XhsPublishTest, withoutASigningScriptTheSiteRefusesTheUnsignedNote)
{
    // With no signer the note is still submitted, so the refusal comes from the site and is
    // reported like any other failed submission.
    platforms::setRequestSigner(nullptr);
    runToEnd(publishXiaohongshu(note(1), view(), recorder(), xhsOptions()));
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(m_reports.back().percent, 50);
    EXPECT_EQ(last.errorCode, kXhsSubmitFailedCode);
    EXPECT_NE(last.response.get<std::string>().find("签名校验失败"), std::string::npos);
}

// With nothing to share progress among, the single report carries 90 and the final status
// together. The run ends before any permit or form is requested, yet the post is still marked.
TEST_F(XhsPublishTest, aNoteWithoutImagesFailsAtNinetyWithoutAskingForPermits)
{
    runToEnd(publishXiaohongshu(note(0), view(), recorder(), xhsOptions()));
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].percent, 90);
    EXPECT_EQ(m_reports[0].report.status, QStringLiteral("Failed"));
    EXPECT_EQ(m_reports[0].report.errorCode, kXhsImagesFailedCode);
    EXPECT_EQ(m_sites.xiaohongshu().permitRequests(), 0);
    EXPECT_TRUE(m_sites.xiaohongshu().notes().empty());
    EXPECT_TRUE(markedPublished());
}

} // namespace ltt::test
