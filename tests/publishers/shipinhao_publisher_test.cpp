#include "video_publish_fixture.h"

#include "publishers/shipinhao_publisher.h"
#include "publishers/shipinhao_site.h"
#include "publishers/shipinhao_upload.h"
#include "publishers/shipinhao_works.h"
#include "support/file_open_gate.h"
#include "support/spin.h"
#include "support/udp_collector.h"

#include <QCryptographicHash>

#include <algorithm>

namespace ltt::test {

namespace {

using SphStandInJson = backend::ShipinhaoSiteStandIn::Json;

// The account's session cookie value, distinctive enough to be searched for in the datagrams of a
// whole run.
constexpr const char* kChannelsLogin = "sph-session-91c2";

class ShipinhaoPublishTest : public VideoPublishTest {
protected:
    // An immediate post with one video, one cover and one account. The description holds a mention
    // and the collection is JSON text, so a full run also passes through the parsing of both.
    publish::ViewShipinhaoEntity post(const QString& video, const QString& cover)
    {
        publish::ViewShipinhaoEntity post;
        post.id = QStringLiteral("8001");
        post.name = QStringLiteral("周末徒步");
        post.videoDesc = QStringLiteral("Hi @Ann\nbye");
        post.collection = QStringLiteral(R"({"id": "col-1", "name": "徒步合集"})");
        post.immediatelyPublish = true;
        publish::ViewShipinhaoMedia media;
        media.mediaType = QStringLiteral("video");
        media.mediaURL = video;
        media.extra = QStringLiteral(R"({"duration": 12.5, "width": 1920, "height": 1080})");
        publish::ViewShipinhaoMedia image;
        image.mediaType = QStringLiteral("image");
        image.mediaURL = cover;
        post.viewShipinhaoMedia = std::vector {media, image};
        publish::ViewShipinhaoCookieEntity link;
        link.platformEntity = accountWith(QStringLiteral("acc-sph-1"), QStringLiteral("shipinhao"),
                                          {{QStringLiteral("sessionid"), QString::fromLatin1(kChannelsLogin)}});
        post.viewShipinhaoCookies = std::vector {link};
        return post;
    }
    // The literal is split because a hex escape takes every hex digit that follows, and the "c" of
    // "cover" is one. The length is explicit: 4 bytes and 5 letters make 9.
    QString cover() { return fileWith(QStringLiteral("cover.jpg"), QByteArray("\xff\xd8\xff\xe0" "cover", 9)); }

    void publish(const publish::ViewShipinhaoEntity& post)
    {
        // The pauses between lookups go to pauseCounter(), and the tests read them back from
        // m_pauses.
        runToEnd(publishShipinhao(post, recorder(), ShipinhaoPublishOptions {pauseCounter()}));
    }
};

} // namespace

TEST(ShipinhaoHelpers, theBlockLayoutListsTheCumulativeEndsOfThe8MiBParts)
{
    // Each entry is the end offset of a part, not its size: 20,971,520 bytes are two parts of
    // 8,388,608 and a rest of 4,194,304. An exact multiple gets no empty part at its end.
    EXPECT_EQ(shipinhaoBlockPartLength(20'971'520), Json::array({8388608, 16777216, 20971520}));
    EXPECT_EQ(shipinhaoBlockPartLength(16'777'216), Json::array({8388608, 16777216}));
    EXPECT_EQ(shipinhaoBlockPartLength(8'388'608), Json::array({8388608}));
    // An empty file still lists one end, 0, although its number of parts is 0.
    EXPECT_EQ(shipinhaoBlockPartLength(0), Json::array({0}));
    EXPECT_EQ(shipinhaoBlockSum(20'971'520), 3);
    EXPECT_EQ(shipinhaoBlockSum(0), 0);
}

TEST(ShipinhaoHelpers, mentionsBecomeValuesOfTheFinderDocument)
{
    const FinderTopicInfo one = buildFinderTopicInfo(QStringLiteral("Hi @Ann\nbye"));
    // The text is cut at each mention, and <at> lists the indexes of the values that are mentions,
    // here 1. A mention gets a space after it and the closing text gets a line break.
    EXPECT_EQ(one.xml, QStringLiteral("<finder><version>1</version><valuecount>3</valuecount><style><at>1</at></style>"
                                      "<value0><![CDATA[Hi ]]></value0><value1><![CDATA[@Ann ]]></value1>"
                                      "<value2><![CDATA[\nbye\n]]></value2></finder>"));
    EXPECT_EQ(one.mentionedUsers, Json::array({Json {{"nickname", "Ann"}}}));
    const FinderTopicInfo two = buildFinderTopicInfo(QStringLiteral("@Ann@Bob"));
    // Adjacent mentions have no empty value between them, and the last value holds only the added
    // line break.
    EXPECT_EQ(two.xml, QStringLiteral("<finder><version>1</version><valuecount>3</valuecount><style><at>0,1</at></style>"
                                      "<value0><![CDATA[@Ann ]]></value0><value1><![CDATA[@Bob ]]></value1>"
                                      "<value2><![CDATA[\n]]></value2></finder>"));
    EXPECT_EQ(two.mentionedUsers.size(), 2u);
}

TEST(ShipinhaoHelpers, aWideVideoIsNoFullPostAndTheReportSwapsItsSizes)
{
    struct Row {
        Json width;
        Json height;
        int fullPost;
    };
    // The choice goes by the ratio of width to height: 1920 / 1080 is about 1.78 and gives 0,
    // while 857 / 1000 = 0.857 and 1280 / 1920, about 0.67, give 1.
    const std::vector<Row> rows {{1920, 1080, 0}, {857, 1000, 1}, {1280, 1920, 1}};
    for (const Row& row : rows) {
        const Json task {{"desc", "d"}, {"shortTitle", "t"}, {"video", {{"width", row.width}, {"height", row.height}, {"duration", 59.0}, {"size", 1}}}};
        const Json body = buildShipinhaoPostBody(task, "v", "c", "md5", "draft", "clip", "finder", "client");
        EXPECT_EQ(body["isFullPost"], row.fullPost) << row.width;
        // The report carries the width under "height" and the height under "width", so the two
        // must not be put "right" when the body is changed.
        EXPECT_EQ(body["report"]["height"], row.width);
        EXPECT_EQ(body["report"]["width"], row.height);
        EXPECT_FALSE(body.contains("effectiveTime"));
    }
}

TEST(ShipinhaoHelpers, theMillisecondClockGivesThirteenDigitsOrRefusesOtherKinds)
{
    const Json text = currentUnixMillis(QStringLiteral("string"));
    ASSERT_TRUE(text.is_string());
    // Milliseconds since 1970 have thirteen digits from 2001 until 2286, so a value in seconds
    // would fail here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{13}$")).match(toQString(text.get<std::string>())).hasMatch());
    EXPECT_TRUE(currentUnixMillis().is_number_integer());
    try {
        (void)currentUnixMillis(QStringLiteral("float"));
        ADD_FAILURE() << "no error";
    } catch (const InvalidArgument& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid returnType. Must be \"string\" or \"int\"."));
    }
    EXPECT_EQ(shipinhaoEncfilekey(QStringLiteral("https://x/y?a=1&encfilekey=K9&b=2")), QStringLiteral("K9"));
    // An address without the parameter gives an empty string, not an error.
    EXPECT_EQ(shipinhaoEncfilekey(QStringLiteral("https://x/y")), QString());
}

TEST(ShipinhaoHelpers, theVideoIsHashedOnAWorkerThreadAndTellsItsProgress)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("video.mp4"));
    // The 17 extra bytes make the last read a short one. The pattern below repeats every 251
    // bytes, so neighbouring blocks of a power-of-two size differ and swapping them would change
    // the digest.
    QByteArray bytes(5 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    std::vector<double> shares;
    QCoro::Task<QString> hashing = fileMd5Hex(path, [&](double share) { shares.push_back(share); });
    // Still running when the call returns: the file is read elsewhere while this thread goes on.
    EXPECT_FALSE(hashing.isReady());
    EXPECT_EQ(runToEnd(std::move(hashing)), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    ASSERT_FALSE(shares.empty());
    // Shares may repeat but not fall, and the last one has to be exactly the whole file.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);
}

TEST(ShipinhaoHelpers, aVideoThatCannotBeReadRaisesWhenItsHashIsAwaited)
{
    QTemporaryDir folder;
    EXPECT_THROW(runToEnd(fileMd5Hex(folder.filePath(QStringLiteral("gone.mp4")))), AppException);
}

TEST_F(ShipinhaoPublishTest, aScheduledPostCarriesItsLocalTimeLastAndAnImmediateOneNone)
{
    publish::ViewShipinhaoEntity scheduled = post(QStringLiteral("/v.mp4"), QString());
    scheduled.immediatelyPublish = false;
    scheduled.delayAt = QStringLiteral("2030-01-01 08:00:00");
    const Json task = buildShipinhaoTask(scheduled, QStringLiteral("acc"));
    // QDateTime without a zone means local time, so the expected second is worked out in the zone
    // of the machine that runs the test, as the text of delayAt has to be.
    const qint64 seconds = QDateTime(QDate(2030, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
    EXPECT_EQ(task["effectiveTime"], seconds);
    EXPECT_EQ(task["collection"], (Json {{"collectionId", "col-1"}, {"collectionName", "徒步合集"}}));
    Json withSize = task;
    // The size is filled in by hand because no file is read here.
    withSize["video"]["size"] = 1;
    const Json body = buildShipinhaoPostBody(withSize, "v", "c", "m", "d", "k", "f", "id");
    // Member order matters: effectiveTime has to be the last key of the body. The check for an
    // empty object comes first because std::prev on its end would be undefined.
    EXPECT_EQ(body.items().begin() == body.items().end() ? std::string() : std::prev(body.end()).key(), "effectiveTime");
    EXPECT_EQ(body["effectiveTime"], seconds);
    EXPECT_FALSE(buildShipinhaoTask(post(QStringLiteral("/v.mp4"), QString()), QStringLiteral("acc")).contains("effectiveTime"));
}

TEST_F(ShipinhaoPublishTest, theLookupMatchesTheCoverKeyAndEndsAtARefusedPage)
{
    const qint64 tomorrow = QDateTime::currentSecsSinceEpoch() + 86400;
    // Only the second work has the wanted key K7. Its fullThumbUrl is empty, so the key has to
    // come from thumbUrl, and its future effectiveTime takes the place of createTime 20 in the
    // result.
    const SphStandInJson works {{"errCode", 0}, {"data", {{"list", SphStandInJson::array({
        {{"objectId", "o1"}, {"createTime", 10}, {"desc", {{"media", {{{"thumbUrl", "https://m/x?encfilekey=OTHER"}}}}}}},
        {{"objectId", "o2"}, {"createTime", 20}, {"effectiveTime", tomorrow},
         {"desc", {{"media", {{{"fullThumbUrl", ""}, {"thumbUrl", "https://m/x?encfilekey=K7&t=1"}}}}}}}})}}}};
    m_sites.shipinhao().setAnswer("post/post_list", works);
    const Json found = runToEnd(findShipinhaoWork(QStringLiteral("sessionid=x"), QStringLiteral("K7"), QStringLiteral("v2_finder_demo")));
    EXPECT_EQ(found.dump(), (Json {{"code", 0}, {"msg", "ok"}, {"publishId", "K7"}, {"docId", "o2"}, {"auditStatus", 5}, {"create_time", tomorrow}}).dump());

    m_sites.shipinhao().setAnswer("post/post_list", SphStandInJson {{"errCode", 1}, {"errMsg", "no"}});
    const std::size_t before = m_sites.requests("shipinhao").size();
    const Json refused = runToEnd(findShipinhaoWork(QStringLiteral("sessionid=x"), QStringLiteral("K7"), QStringLiteral("v2_finder_demo")));
    EXPECT_EQ(refused["code"], -1);
    EXPECT_EQ(refused["msg"], "未找到作品");
    // One further request shows that a refused page ends the lookup instead of leading to the next
    // page.
    EXPECT_EQ(m_sites.requests("shipinhao").size(), before + 1);
}

TEST_F(ShipinhaoPublishTest, aListedMemberOfAnotherKindFailsTheLookupWithTheReadersError)
{
    const SphStandInJson media {{"thumbUrl", "https://m/x?encfilekey=K7"}};
    struct Row {
        const char* what;
        SphStandInJson answer;
        const char* field;
    };
    // Takes the work by value and puts the good media into it, overwriting any "desc" given. That
    // is why the row with the numeric thumbnail changes the finished answer afterwards.
    const auto listOf = [&](SphStandInJson work) {
        work["desc"] = {{"media", SphStandInJson::array({media})}};
        return SphStandInJson {{"errCode", 0}, {"data", {{"list", SphStandInJson::array({work})}}}};
    };
    SphStandInJson textMedia = listOf({{"objectId", "o1"}});
    textMedia["data"]["list"][0]["desc"]["media"][0]["thumbUrl"] = 7;
    const std::vector<Row> rows {
        {"a numeric objectId", listOf({{"objectId", 12}}), "objectId"},
        {"a text createTime", listOf({{"objectId", "o1"}, {"createTime", "20"}}), "createTime"},
        {"a numeric thumbnail", textMedia, "thumbUrl"},
        {"a text errCode", SphStandInJson {{"errCode", "0"}, {"data", {{"list", SphStandInJson::array()}}}}, "errCode"},
    };
    for (const Row& row : rows) {
        m_sites.shipinhao().setAnswer("post/post_list", row.answer);
        const Json found = runToEnd(findShipinhaoWork(QStringLiteral("sessionid=x"), QStringLiteral("K7"), QStringLiteral("v2_finder_demo")));
        EXPECT_EQ(found["code"], -1) << row.what;
        // The lookup does not throw for a wrong kind: it returns code -1 with a message, and that
        // message has to name the member at fault.
        EXPECT_NE(found["msg"].get<std::string>().find(row.field), std::string::npos) << row.what << ": " << found["msg"];
    }
    // A real number where an integer stands is cut, not refused.
    m_sites.shipinhao().setAnswer("post/post_list", listOf({{"objectId", "o1"}, {"createTime", 20.7}}));
    const Json found = runToEnd(findShipinhaoWork(QStringLiteral("sessionid=x"), QStringLiteral("K7"), QStringLiteral("v2_finder_demo")));
    EXPECT_EQ(found["code"], 0);
    EXPECT_EQ(found["create_time"], 20);
}

TEST_F(ShipinhaoPublishTest, theHeadersAreBuiltOnceAtTheFirstUse)
{
    // SetUp has reset the header maps, so this call builds the headers from the fixture's
    // fingerprint. The change on the next line comes too late to be seen.
    const platforms::SiteHeaders first = shipinhaoDefaultHeaders();
    desktop::setBrowserFingerprint(Json {{"userAgent", "Changed/2.0"}});
    EXPECT_EQ(shipinhaoDefaultHeaders(), first);
    EXPECT_EQ(first, (platforms::SiteHeaders {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                              {QStringLiteral("User-Agent"), QString::fromLatin1(kUserAgent)}}));
}

TEST_F(ShipinhaoPublishTest, aTwentyMebibyteVideoIsPostedAndItsWorkFound)
{
    UdpCollector collector;
    // The work is missing from the first listing, so the first lookup finds nothing, one pause of
    // 5 s follows, and a later lookup succeeds.
    m_sites.shipinhao().setListingsBeforeWorkShows(1);
    publish(post(fileOf(QStringLiteral("v.mp4"), 20'971'520), cover()));

    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(refusedBy("shipinhao").empty()) << refusedBy("shipinhao").front().path << ": " << refusedBy("shipinhao").front().refusal;
    // The first 85 is the upload's own report after its single batch of three parts; the second
    // follows once the upload has succeeded.
    EXPECT_EQ(percents(), (std::vector<double> {5, 10, 15, 20, 85, 85, 95, 99, 100}));
    ASSERT_EQ(finalReports().size(), 1u);
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("success")) << last.response.dump();
    ASSERT_TRUE(last.publishData);
    EXPECT_TRUE(last.publishData->publishId->endsWith(QStringLiteral("cover")));
    EXPECT_TRUE(last.publishData->docId->startsWith(QStringLiteral("export/obj-")));
    EXPECT_EQ(last.publishData->title, QStringLiteral("周末徒步"));
    EXPECT_EQ(m_pauses, (std::vector<int> {5}));

    EXPECT_EQ(m_sites.shipinhao().partSizes().front(), (std::vector<long long> {8388608, 8388608, 4194304}));
    const auto posts = m_sites.shipinhao().posts();
    ASSERT_EQ(posts.size(), 1u);
    const auto& desc = posts[0]["objectDesc"];
    EXPECT_EQ(desc["topic"]["collectionId"], "col-1");
    EXPECT_EQ(desc["mentionedUser"], SphStandInJson::array({{{"nickname", "Ann"}}}));
    // rfind with position 0 looks only at the start of the text, so a result of 0 means the
    // address has this prefix.
    EXPECT_EQ(desc["media"][0]["url"].get<std::string>().rfind("https://finder.video.qq.com/251/20302/", 0), 0u);
    EXPECT_EQ(desc["media"][0]["md5sum"].get<std::string>().size(), 32u);
    EXPECT_EQ(posts[0]["isFullPost"], 0);
    EXPECT_TRUE(markedPublishedAs("shipinhao"));

    // Neither the session value nor the upload key may leave in a datagram. The collector is
    // created before publish() so that it is there for the whole run.
    for (const QByteArray& line : collector.datagrams()) {
        EXPECT_FALSE(line.contains(kChannelsLogin)) << line.toStdString();
        EXPECT_FALSE(line.contains(backend::ShipinhaoSiteStandIn::kAuthKey)) << line.toStdString();
    }
}

TEST_F(ShipinhaoPublishTest, anEmptyFileOrOneThatIsNoVideoFailsTheRunAndPostsNothing)
{
    for (const QString& video : {fileWith(QStringLiteral("empty.mp4"), {}), fileWith(QStringLiteral("text.mp4"), "只是文字，不是视频")}) {
        // The reports of both runs gather in one list, so each run is measured by the one final
        // report it adds.
        const std::size_t reports = finalReports().size();
        publish(post(video, cover()));
        ASSERT_EQ(finalReports().size(), reports + 1) << video.toStdString();
        EXPECT_EQ(finalReports().back().report.status, QStringLiteral("failed")) << video.toStdString();
    }
    EXPECT_TRUE(m_sites.shipinhao().posts().empty());
    EXPECT_TRUE(refusedBy("shipinhao").empty()) << refusedBy("shipinhao").front().path << ": " << refusedBy("shipinhao").front().refusal;
}

TEST_F(ShipinhaoPublishTest, theVideoUploadReportsAfterEachBatchOfThreeParts)
{
    struct Row {
        qint64 size;
        std::vector<double> reports;
    };
    // Progress runs from 20 to 85 in step with the parts sent, and is told only after a full batch
    // of three. Four parts give 20 + 65 * 3 / 4 = 68.75 and nothing for the fourth; three parts
    // give 20 + 65 = 85; 100 bytes are a single part and give no report.
    const std::vector<Row> rows {{4 * kShipinhaoPartBytes, {68.75}}, {20'971'520, {85}}, {100, {}}};
    for (const Row& row : rows) {
        ShipinhaoUpload upload;
        upload.authKey = QString::fromLatin1(backend::ShipinhaoSiteStandIn::kAuthKey);
        upload.cookie = QStringLiteral("sessionid=x");
        upload.fileName = QStringLiteral("v.mp4");
        upload.fileSize = row.size;
        upload.uin = backend::ShipinhaoSiteStandIn::kUin;
        upload.innerTaskId = newUuidV4();
        upload.taskId = QStringLiteral("t");
        // Clears the previous row's reports, as percents() covers everything recorded so far.
        m_reports.clear();
        const ShipinhaoOutcome outcome = runToEnd(uploadShipinhaoVideo(upload, fileOf(QStringLiteral("u.mp4"), row.size), recorder()));
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(percents(), row.reports) << row.size;
    }
}

TEST_F(ShipinhaoPublishTest, theVideoPartsAreReadWhileTheEventLoopKeepsTurning)
{
    ShipinhaoUpload upload;
    upload.authKey = QString::fromLatin1(backend::ShipinhaoSiteStandIn::kAuthKey);
    upload.cookie = QStringLiteral("sessionid=x");
    upload.fileName = QStringLiteral("v.mp4");
    upload.fileSize = 20'971'520;
    upload.uin = backend::ShipinhaoSiteStandIn::kUin;
    upload.innerTaskId = newUuidV4();
    upload.taskId = QStringLiteral("t");
    const QString video = fileOf(QStringLiteral("held.mp4"), upload.fileSize);
    // The gate has to come after the file is written, or it would hold the test's own writing, and
    // before the upload, whose first open it is to catch.
    FileOpenGate gate(video);
    // Permission events need privileges that an ordinary process lacks, so the test is skipped
    // there rather than failed.
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";

    // The task is started but not awaited yet, so that this thread can turn the event loop while
    // the gate holds the file. Had the open happened on this thread, the thread would be stuck in
    // it.
    auto uploading = uploadShipinhaoVideo(upload, video, recorder());
    const bool turnedWhileHeld = spinUntil([&] { return gate.isHolding(); }, 30'000);
    // The release comes before the checks and the wait, because the upload cannot finish while its
    // file is held.
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "a part was read on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    const ShipinhaoOutcome outcome = runToEnd(std::move(uploading));
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    ASSERT_FALSE(m_sites.shipinhao().partSizes().empty());
    std::vector<long long> sizes = m_sites.shipinhao().partSizes().back();
    // The order in which the parts arrived is not at issue here, so the sizes are sorted before
    // they are compared.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<long long> {4194304, 8388608, 8388608}));
}

TEST_F(ShipinhaoPublishTest, aVideoShorterThanItsSizeFailsTheUploadOnceThePartsInFlightAnswered)
{
    ShipinhaoUpload upload;
    upload.authKey = QString::fromLatin1(backend::ShipinhaoSiteStandIn::kAuthKey);
    upload.cookie = QStringLiteral("sessionid=x");
    upload.fileName = QStringLiteral("v.mp4");
    // Four parts are announced but the file holds two, so the third part would start at byte
    // 16,777,216, exactly where the file ends.
    upload.fileSize = 4 * kShipinhaoPartBytes;
    upload.uin = backend::ShipinhaoSiteStandIn::kUin;
    upload.innerTaskId = newUuidV4();
    upload.taskId = QStringLiteral("t");
    const QString video = fileOf(QStringLiteral("cut.mp4"), 2 * kShipinhaoPartBytes);
    const ShipinhaoOutcome outcome = runToEnd(uploadShipinhaoVideo(upload, video, recorder()));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("cannot read"))) << outcome.message.toStdString();
    ASSERT_FALSE(m_sites.shipinhao().partSizes().empty());
    // The two readable parts of the batch still reach the site, yet the upload must not be
    // completed with them.
    EXPECT_EQ(m_sites.shipinhao().partSizes().back().size(), 2u);
    EXPECT_EQ(m_sites.shipinhao().completions(), 0);
}

TEST_F(ShipinhaoPublishTest, everyScriptedOutcomeEndsWithOneFinalReport)
{
    struct Row {
        const char* name;
        const char* api;
        SphStandInJson answer;
        bool withCover;
        const char* status;
        qint64 code;
        const char* response;
    };
    // An empty api scripts no answer, and a null response stands for the row whose cover file is
    // missing. For -11224 the site's "x" gives way to a fixed text, while a refusal without code
    // becomes -1 and keeps the site's message.
    const std::vector<Row> rows {
        {"finder data refused", "auth/auth_data", {{"errCode", 300330}, {"errMsg", "no"}}, true, "failed", kShipinhaoRequestError, "获取用户信息失败"},
        {"no account number", "helper/helper_upload_params", {{"errCode", 0}, {"data", {{"uin", 0}, {"authKey", "k"}}}}, true, "failed",
         kShipinhaoDataError, "获取用户信息失败"},
        {"real name missing", "post/post_create", {{"errCode", -11224}, {"errMsg", "x"}}, true, "failed", -11224,
         "视频号管理员完成实名且绑定手机号后才可以发表"},
        {"refusal without code", "post/post_create", {{"errMsg", "busy"}}, true, "failed", -1, "发布失败: busy"},
        {"raised error", "", {}, false, "failed", -1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_reports.clear();
        // All three scripts are withdrawn first, or the answer of one row would still decide the
        // next.
        m_sites.shipinhao().setAnswer("auth/auth_data", std::nullopt);
        m_sites.shipinhao().setAnswer("helper/helper_upload_params", std::nullopt);
        m_sites.shipinhao().setAnswer("post/post_create", std::nullopt);
        if (*row.api)
            m_sites.shipinhao().setAnswer(row.api, row.answer);
        const QString coverPath = row.withCover ? cover() : m_files.filePath(QStringLiteral("missing.jpg"));
        publish(post(fileOf(QStringLiteral("s.mp4"), 1000), coverPath));
        ASSERT_EQ(finalReports().size(), 1u);
        const ProgressReport& last = m_reports.back().report;
        // A failed run ends at 100 percent too; only the status tells it from a success.
        EXPECT_EQ(m_reports.back().percent, 100);
        EXPECT_EQ(last.status, QString::fromLatin1(row.status));
        EXPECT_EQ(last.errorCode, row.code);
        if (row.response)
            EXPECT_EQ(last.response, row.response);
        else
            EXPECT_NE(last.response.get<std::string>().find("读取封面失败"), std::string::npos) << last.response.dump();
    }
    // Every row ends as failed, and still the back end gets the update request from at least one
    // of the runs.
    EXPECT_TRUE(markedPublishedAs("shipinhao"));
}

TEST_F(ShipinhaoPublishTest, anAnswerThatIsNoObjectFailsTheStepWithTheReadersError)
{
    // Valid JSON of the wrong shape: an array where an object is read. It ends in the internal
    // error code, with the reader's exception text inside the step's own message.
    m_sites.shipinhao().setAnswer("post/post_create", SphStandInJson::array({1}));
    publish(post(fileOf(QStringLiteral("s.mp4"), 1000), cover()));
    m_sites.shipinhao().setAnswer("post/post_create", std::nullopt);
    ASSERT_EQ(finalReports().size(), 1u);
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("failed"));
    EXPECT_EQ(last.errorCode, kShipinhaoInternal);
    EXPECT_EQ(last.response, "发布失败: Exception: not a JSON object: [1]");
}

TEST_F(ShipinhaoPublishTest, aPartWithoutTagFailsTheUploadAfterEveryPartWasTriedAndCompletesNothing)
{
    m_sites.shipinhao().setPartWithoutETag(2);
    publish(post(fileOf(QStringLiteral("v.mp4"), 20'971'520), cover()));
    // Parts 1 and 3 are recorded, so the missing tag of part 2 did not stop the part after it.
    EXPECT_EQ(m_sites.shipinhao().partSizes().front(), (std::vector<long long> {8388608, 4194304}));
    EXPECT_EQ(m_sites.shipinhao().completions(), 0);
    // The batch still reports 85, since it counts the parts tried; the run then goes straight to
    // its final 100.
    EXPECT_EQ(percents(), (std::vector<double> {5, 10, 15, 20, 85, 100}));
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("failed"));
    EXPECT_EQ(last.errorCode, kShipinhaoDataError);
    EXPECT_EQ(last.response, "上传视频失败");
}

TEST_F(ShipinhaoPublishTest, aCoverAddressThatIsNotFoundRaisesBeforeAnyUpload)
{
    // The ".test" domain is reserved and belongs to no real site, so the address can't reach an
    // outside server by accident.
    try {
        (void)runToEnd(readShipinhaoCoverBytes(QStringLiteral("https://pics.test/missing.jpg")));
        ADD_FAILURE() << "no error";
    } catch (const AppException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Failed to load image from network"));
    }
    EXPECT_TRUE(m_sites.requests("shipinhao").empty());
}

TEST_F(ShipinhaoPublishTest, aWorkThatNeverShowsIsStillASuccessWithoutDocId)
{
    // With -1 the listing never shows the work, so the lookups run to their limit.
    m_sites.shipinhao().setListingsBeforeWorkShows(-1);
    publish(post(fileOf(QStringLiteral("v.mp4"), 1000), cover()));
    ASSERT_EQ(finalReports().size(), 1u);
    const ProgressReport& last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("success"));
    ASSERT_TRUE(last.publishData);
    // The docId can only come from a listing, while the publishId is known without one. A post the
    // site accepted therefore stays a success.
    EXPECT_FALSE(last.publishData->docId);
    EXPECT_TRUE(last.publishData->publishId);
    // 21 lookups of 9 pages each, 5 s apart.
    EXPECT_EQ(m_sites.shipinhao().listings(), 21 * 9);
    // There are 20 pauses for 21 lookups because none follows the last.
    EXPECT_EQ(m_pauses, std::vector<int>(20, 5));
}

} // namespace ltt::test
