#include "bjh_douyin_fixture.h"

#include "desktop/run_to_end.h"
#include "publishers/publishers.h"
#include "support/udp_collector.h"

#include <QFile>
#include <QTemporaryDir>

namespace ltt::test {

namespace {

// Counts the pauses instead of waiting them out.
BjhPublishOptions countedPauses(int* pauses)
{
    // The counter is held by pointer, so the caller's int has to outlive the run that uses these
    // options.
    return BjhPublishOptions {[pauses]() -> QCoro::Task<> {
        ++*pauses;
        co_return;
    }};
}

// The content is the document JSON the publisher reads: one paragraph, then an image node per
// address in the given order. An empty list gives a body without pictures.
workspace::ViewEntity bjhView(const QStringList& pictures)
{
    // Json::array is spelled out because a brace list with a single element can be taken as that
    // element instead of an array of one.
    Json children = Json::array({Json {{"type", "paragraph"}, {"data", {{"delta", Json::array({Json {{"insert", "百家号正文第一段"}}})}}}}});
    for (const QString& address : pictures)
        children.push_back(Json {{"type", "image"}, {"data", {{"url", toStd(address)}}}});
    workspace::ViewEntity view;
    view.id = QStringLiteral("88");
    view.content = QString::fromStdString(Json {{"document", {{"type", "page"}, {"children", children}}}}.dump());
    return view;
}

// Gives the first value under the name. The marker keeps a field that was not sent apart from one
// sent empty, which matters for clue.
std::string formValue(const std::vector<std::pair<std::string, std::string>>& form, const std::string& name)
{
    for (const auto& [key, value] : form) {
        if (key == name)
            return value;
    }
    return "<absent>";
}

} // namespace

// Adds the Baijiahao draft and picture files on disk to the shared fixture. The account in draft()
// holds kBduss as its login cookie, so a test can search the log lines for that exact text.
class BjhPublishTest : public BjhDouyinPublishTest {
protected:
    static constexpr const char* kBduss = "bduss-secret-5d1e";

    // Makes a draft that publishes at once, with one image row per address and one linked account
    // that is signed in. Tests change the returned copy for a schedule or for an account without
    // the login.
    publish::ViewBjhEntity draft(qint64 coverType, const QStringList& media)
    {
        publish::ViewBjhEntity post;
        post.id = QStringLiteral("7001");
        post.name = QStringLiteral("写给新手的百家号图文指南");
        post.coverType = coverType;
        post.immediatelyPublish = true;
        std::vector<publish::ViewBjhMedia> rows;
        for (const QString& address : media) {
            publish::ViewBjhMedia row;
            row.mediaType = QStringLiteral("image");
            row.mediaURL = address;
            rows.push_back(row);
        }
        post.viewBjhMedia = rows;
        publish::ViewBjhCookieEntity link;
        link.platformEntity = siteAccount(QStringLiteral("baijiahao"), QStringLiteral("BDUSS"), QString::fromLatin1(kBduss));
        post.viewBjhCookies = std::vector {link};
        return post;
    }

    // Writes a small file that begins with the JPEG start bytes and gives its path, which stands
    // where an address would. The QFile closes on return, which flushes the bytes before the
    // publisher opens the file.
    QString localPicture(const QString& name)
    {
        QFile out(m_files.filePath(name));
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xFF\xD8\xFF\xE0 picture");
        return out.fileName();
    }

    // Deletes the directory with the fixture, so the paths stay valid for the whole test.
    QTemporaryDir m_files;
};

TEST_F(BjhPublishTest, aFullRunPlacesPicturesAndCoversAndPublishesWithoutMarkingThePost)
{
    UdpCollector collector;
    int pauses = 0;
    const QString cover = QStringLiteral("https://pics.test/cover.jpg");
    runToEnd(publishBaijiahao(draft(1, {cover}), bjhView({QStringLiteral("//pics.test/body.jpg"), QStringLiteral("https://pics.test/b2.png")}),
                              recorder(), countedPauses(&pauses)));

    EXPECT_TRUE(refusedBy("baijiahao").empty()) << firstRefusal("baijiahao");
    // A successful run reports these steps in this order; a run that fails early goes straight to
    // 100, as the logged-out case shows.
    EXPECT_EQ(percents(), (std::vector<double> {10, 15, 20, 30, 100}));
    ASSERT_FALSE(m_reports.empty());
    const ProgressReport last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("success"));
    ASSERT_TRUE(last.publishData);
    // value_or makes a missing id fail the check like an empty one, instead of reading an empty
    // optional.
    EXPECT_FALSE(last.publishData->publishId.value_or(QString()).isEmpty());
    // One pause per body picture, two around the recommendations and two per cover.
    EXPECT_EQ(pauses, 2 + 2 + 2);

    const auto forms = m_sites.baijiahao().publishedForms();
    ASSERT_EQ(forms.size(), 1u);
    const auto& form = forms.front();
    // The fields go out in alphabetical order, so the first and last names show that nothing was
    // put before or after them.
    EXPECT_EQ(form.front().first, "_cover_images_map");
    EXPECT_EQ(form.back().first, "vertical_cover");
    EXPECT_EQ(formValue(form, "cover_layout"), "one");
    // The field goes only with a scheduled post; one published at once leaves it out instead of
    // sending it empty.
    EXPECT_EQ(formValue(form, "clue"), "<absent>");
    // rfind with position 0 looks only at the start, so a result of 0 means the text begins with
    // this prefix.
    EXPECT_EQ(formValue(form, "vertical_cover").rfind("https://pic.rmb.bdstatic.com/bjh/cut/", 0), 0u);
    const std::string content = formValue(form, "content");
    EXPECT_EQ(content.rfind("<html><head></head><body>", 0), 0u) << content;
    // No original address may remain in the body, including the one written without a scheme.
    EXPECT_EQ(content.find("pics.test"), std::string::npos) << content;
    EXPECT_NE(content.find("data-bjh-origin-src=\"https://pic.rmb.bdstatic.com/bjh/news/"), std::string::npos);
    const Json covers = Json::parse(formValue(form, "cover_images"));
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0]["cropData"], (Json {{"x", 10}, {"y", 0}, {"width", 640}, {"height", 360}}));

    // Two body pictures still make a single sync request.
    ASSERT_EQ(m_sites.baijiahao().raw("sync").size(), 1u);
    EXPECT_NE(m_sites.baijiahao().raw("choose").front().find("pic_num=1"), std::string::npos);
    EXPECT_EQ(m_sites.baijiahao().raw("title").front().find("content="), 0u);
    // Lets the event loop run a little longer, so that a late update of the post would still
    // arrive and be seen by the check below.
    spinFor(100);
    EXPECT_TRUE(m_backend.requests("/api/v1/update-bjh-view").empty());
    // Neither the login cookie nor a text with this prefix may reach the log lines.
    for (const QByteArray& line : collector.datagrams()) {
        EXPECT_FALSE(line.contains(kBduss)) << line.toStdString();
        EXPECT_FALSE(line.contains("bjh-edit-")) << line.toStdString();
    }
}

TEST_F(BjhPublishTest, everyRequestButTheAppInfoGoesWithTheHttpClientsOwnUserAgent)
{
    int pauses = 0;
    // The body picture is a local file and the cover a remote address, so the requests of both
    // ways are covered.
    runToEnd(publishBaijiahao(draft(1, {QStringLiteral("https://pics.test/cover.jpg")}), bjhView({localPicture(QStringLiteral("b.jpg"))}),
                              recorder(), countedPauses(&pauses)));
    EXPECT_TRUE(refusedBy("baijiahao").empty()) << firstRefusal("baijiahao");
    const auto requests = m_sites.requests("baijiahao");
    // The loop below would pass on an empty list, so the run must first have sent a fair number of
    // requests.
    ASSERT_GT(requests.size(), 5u);
    for (const auto& request : requests) {
        // Mozilla/5.0 is what Qt's network access sends when no user agent is set, so only the app
        // info request sets one.
        const std::string expected = request.path == "/builder/app/appinfo" ? kUserAgent : "Mozilla/5.0";
        EXPECT_EQ(request.header("user-agent"), expected) << request.method << " " << request.path;
    }
}

TEST_F(BjhPublishTest, aPlacedCoverWithoutSizeAsksTheCropBoxForTheWidest)
{
    // The site now leaves out the width and height of a fetched picture, so the crop request has
    // to do without them.
    m_sites.baijiahao().setFetchWithoutSize(true);
    int pauses = 0;
    runToEnd(publishBaijiahao(draft(1, {QStringLiteral("https://pics.test/cover.jpg")}), bjhView({localPicture(QStringLiteral("b.jpg"))}),
                              recorder(), countedPauses(&pauses)));
    EXPECT_TRUE(refusedBy("baijiahao").empty()) << firstRefusal("baijiahao");
    std::vector<std::string> coverBoxes;
    for (const std::string& body : m_sites.baijiahao().raw("coord")) {
        // "&type=news" has 10 characters, and the length check keeps size() - 10 from wrapping
        // around on a shorter body. From each match only the part before the address is kept,
        // which is the width and height.
        if (body.size() > 10 && body.compare(body.size() - 10, 10, "&type=news") == 0)
            coverBoxes.push_back(body.substr(0, body.find("&url=")));
    }
    EXPECT_EQ(coverBoxes, (std::vector<std::string> {"width=4096&height=4096"}));
}

TEST_F(BjhPublishTest, aLocalPictureIsUploadedUnderARandomJpegName)
{
    int pauses = 0;
    // Two files lead to three uploads, as the cover goes up once more for the vertical cover.
    runToEnd(publishBaijiahao(draft(1, {localPicture(QStringLiteral("c.jpg"))}), bjhView({localPicture(QStringLiteral("b.jpg"))}), recorder(),
                              countedPauses(&pauses)));
    EXPECT_TRUE(refusedBy("baijiahao").empty()) << firstRefusal("baijiahao");
    EXPECT_EQ(m_reports.back().report.status, QStringLiteral("success"));
    const auto names = m_sites.baijiahao().uploadedFileNames();
    ASSERT_EQ(names.size(), 3u); // body, cover, vertical cover
    // The files are called b.jpg and c.jpg, five characters each, so a length of 15 shows that
    // their own names were not passed on.
    for (const std::string& name : names)
        EXPECT_EQ(name.size(), 15u);
}

TEST_F(BjhPublishTest, anAcceptedAnswerWithoutArticleIdIsAFailureWithMinusOne)
{
    // errno 0 says accepted, but there is no article id to report. The run then fails with -1 and
    // passes on the errmsg.
    m_sites.baijiahao().setPublishAnswer(backend::Json {{"errno", 0}, {"errmsg", "queued"}});
    int pauses = 0;
    runToEnd(publishBaijiahao(draft(1, {QStringLiteral("https://pics.test/c.jpg")}), bjhView({QStringLiteral("https://pics.test/b.jpg")}),
                              recorder(), countedPauses(&pauses)));
    const ProgressReport last = m_reports.back().report;
    EXPECT_EQ(last.status, QStringLiteral("failed"));
    EXPECT_EQ(last.errorCode, -1);
    EXPECT_EQ(last.response, Json("queued"));

    // Without this, the checks at the end could read a report of the first run.
    m_reports.clear();
    // A refusal with its own errno keeps that number as the error code, instead of the -1 used
    // above.
    m_sites.baijiahao().setPublishAnswer(backend::Json {{"errno", 20040}, {"errmsg", "refused"}});
    runToEnd(publishBaijiahao(draft(1, {QStringLiteral("https://pics.test/c.jpg")}), bjhView({QStringLiteral("https://pics.test/b.jpg")}),
                              recorder(), countedPauses(&pauses)));
    EXPECT_EQ(m_reports.back().report.errorCode, 20040);
    EXPECT_EQ(m_reports.back().report.response, Json("refused"));
}

TEST_F(BjhPublishTest, failuresBeforeAndInsideTheImageTextPublishReportTheirTexts)
{
    int pauses = 0;
    // Logged out: the app info refuses.
    publish::ViewBjhEntity loggedOut = draft(1, {QStringLiteral("https://pics.test/c.jpg")});
    // The account now holds a cookie under another name, so no login reaches the site. draft() has
    // set the account list, which makes the dereference valid.
    loggedOut.viewBjhCookies->front().platformEntity = siteAccount(QStringLiteral("baijiahao"), QStringLiteral("OTHER"), QStringLiteral("x"));
    runToEnd(publishBaijiahao(loggedOut, bjhView({QStringLiteral("https://pics.test/b.jpg")}), recorder(), countedPauses(&pauses)));
    // The run stops after the first step, and a failure still ends at 100.
    EXPECT_EQ(percents(), (std::vector<double> {10, 100}));
    EXPECT_EQ(m_reports.back().report.errorCode, -1);
    EXPECT_EQ(m_reports.back().report.response, Json("Exception: 获取百家号用户信息失败"));

    // A body without pictures fails inside the image-text publish.
    m_reports.clear();
    // rewriteBjhContentImages throws on a body without pictures. The report carries the fixed text
    // for the image-text step.
    runToEnd(publishBaijiahao(draft(1, {QStringLiteral("https://pics.test/c.jpg")}), bjhView({}), recorder(), countedPauses(&pauses)));
    EXPECT_EQ(m_reports.back().report.errorCode, -1);
    EXPECT_EQ(m_reports.back().report.response, Json(kBjhImageTextFailed));
    EXPECT_TRUE(m_sites.baijiahao().publishedForms().empty());
}

// Covers three things the publish data derives from a draft: the covers picked by type and number
// of pictures, the vertical cover that goes with them, and the time of a scheduled post.
TEST_F(BjhPublishTest, thePublishDataChoosesCoversByCoverTypeAndReadsTheSchedule)
{
    const QStringList three {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    struct Row {
        qint64 coverType;
        QStringList media;
        // Empty means no covers at all, which is different from an empty list.
        std::optional<QStringList> covers;
    };
    // Type 3 needs three pictures, so two give none. Type 1 takes the first of three, type -1
    // takes all three, and type 0 without pictures gives none.
    const std::vector<Row> rows {
        {3, {QStringLiteral("a"), QStringLiteral("b")}, std::nullopt},
        {3, three, three},
        {1, three, QStringList {QStringLiteral("a")}},
        {-1, three, three},
        {0, {}, std::nullopt},
    };
    for (const Row& row : rows) {
        const BjhPublishData data = buildBjhPublishData(draft(row.coverType, row.media), QStringLiteral("acc"));
        EXPECT_EQ(data.covers, row.covers) << row.coverType << " " << row.media.size();
        // The vertical cover exists exactly when covers were chosen.
        EXPECT_EQ(data.verticalCover.has_value(), row.covers.has_value());
    }
    publish::ViewBjhEntity later = draft(1, three);
    later.immediatelyPublish = false;
    later.delayAt = QStringLiteral("2025-01-01T08:00:00+08:00");
    const BjhPublishData scheduled = buildBjhPublishData(later, QStringLiteral("acc"));
    // 08:00 at +08:00 is midnight UTC on 2025-01-01, which is 1735689600 seconds since 1970.
    EXPECT_EQ(scheduled.publishTime, 1735689600);
    const QString form = buildBjhPublishForm(scheduled, QStringLiteral("<p>x</p>"), {}, {});
    // A scheduled form carries clue, though empty, and the time as timer_time; a post published at
    // once has neither.
    EXPECT_TRUE(form.contains(QStringLiteral("&clue=&")));
    EXPECT_TRUE(form.contains(QStringLiteral("&timer_time=1735689600&")));
    later.delayAt = QStringLiteral("tomorrow");
    // A time that cannot be read gives 0 and does not throw.
    EXPECT_EQ(buildBjhPublishData(later, QStringLiteral("acc")).publishTime, 0);
}

TEST_F(BjhPublishTest, theFormEqualsItsGoldenText)
{
    BjhPublishData data;
    // The space and the ampersand in the title check its encoding: they appear as %20 and %26 in
    // the golden text.
    data.title = QStringLiteral("标题 A&B");
    BjhCovers covers;
    // The JSON text keeps the keys in the order written here, so reordering them changes the
    // golden text.
    covers.coverImages.push_back(Json {{"src", "https://p/c.jpg"}, {"cropData", {{"x", 1}, {"y", 2}, {"width", 30}, {"height", 40}}},
                                       {"machine_chooseimg", 0}, {"isLegal", 1}});
    covers.coverImagesMap.push_back(Json {{"src", "https://p/o.jpg"}, {"originSrc", "https://p/c.jpg"}});
    // A character outside the Basic Multilingual Plane counts two UTF-16 units: 3 + 1 + 2 + 1 + 4.
    const QString html = QStringLiteral("<p>a\U0001F600b</p>");
    // The whole text is compared, so a change in field order, fixed values or encoding shows up
    // here. The addresses inside the JSON lists are percent-encoded, while the vertical cover at
    // the end goes in as it stands.
    EXPECT_EQ(buildBjhPublishForm(data, html, covers, QStringLiteral("https://p/v.jpg")).toStdString(),
              std::string("_cover_images_map=%5B%7B%22src%22%3A%22https%3A%2F%2Fp%2Fo.jpg%22%2C%22originSrc%22%3A%22https%3A%2F%2Fp%2Fc.jpg%22%7D%5D"
                             "&abstract=&abstract_from=3&activity_list%5B0%5D%5Bid%5D=408&activity_list%5B0%5D%5Bis_checked%5D=0"
                             "&activity_list%5B1%5D%5Bid%5D=aigc_bjh_status&activity_list%5B1%5D%5Bis_checked%5D=0&bjhtopic_id="
                             "&bjhtopic_info=&content=%3Cp%3Ea%F0%9F%98%80b%3C%2Fp%3E"
                             "&cover_images=%5B%7B%22src%22%3A%22https%3A%2F%2Fp%2Fc.jpg%22%2C%22cropData%22%3A%7B%22x%22%3A1%2C%22y%22%3A2"
                             "%2C%22width%22%3A30%2C%22height%22%3A40%7D%2C%22machine_chooseimg%22%3A0%2C%22isLegal%22%3A1%7D%5D"
                             "&cover_layout=one&cover_source=upload&isBeautify=false&len=11&original_status=0&source=choose-remote"
                             "&source_reprinted_allow=0&subtitle=&title=%E6%A0%87%E9%A2%98%20A%26B&type=news&usingImgFilter=false"
                             "&vertical_cover=https://p/v.jpg"));
    // Without covers the lists are empty texts.
    const QString bare = buildBjhPublishForm(data, html, {}, {});
    EXPECT_TRUE(bare.startsWith(QStringLiteral("_cover_images_map=&")));
    EXPECT_TRUE(bare.contains(QStringLiteral("&cover_images=&cover_layout=one&")));
    EXPECT_TRUE(bare.endsWith(QStringLiteral("&vertical_cover=")));
}

TEST_F(BjhPublishTest, theSiteClientReadsRecordsByKeyKindAndTheBaseTokenAfterItsMarker)
{
    platforms::SiteResponse response;
    response.status = 200;
    response.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    response.body = QByteArray(R"({"errno": 0, "data": {"x": 1.9, "y": null, "w": 3}})");
    const Json coord = readBjhAnswer(response, "BjhCoordAnswer");
    // 1.9 is cut to 1, not rounded to 2, and a null reads as 0.
    EXPECT_EQ(bjhNumber(jsonMember(coord, "data"), "x"), 1);
    EXPECT_EQ(bjhNumber(jsonMember(coord, "data"), "y"), 0);
    // errno as text is the wrong kind for this record, so reading throws even though the text says
    // 0.
    response.body = QByteArray(R"({"errno": "0"})");
    EXPECT_THROW((void)readBjhAnswer(response, "BjhCoordAnswer"), platforms::SiteTransportError);
    // No charset: ISO-8859-1, so UTF-8 bytes arrive as their single characters.
    response.body = QByteArray("{\"errmsg\": \"\xC3\xA9\"}");
    // The bytes C3 A9 are é in UTF-8, but read one by one in ISO-8859-1 they become the two
    // characters Ã and ©.
    EXPECT_EQ(jsonString(readBjhAnswer(response, "BjhTitleAnswer"), "errmsg"), QStringLiteral("Ã©"));
    // Only the space and the slash are encoded; the marks ! * ' ( ) and ~ stay, as in JavaScript's
    // encodeURIComponent.
    EXPECT_EQ(platforms::encodeUriComponent(QStringLiteral("a b!*'()~/")), QStringLiteral("a%20b!*'()~%2F"));
}

TEST_F(BjhPublishTest, bodyPicturesWithoutSourceStayAsTheyAreAndProtocolRelativeOnesGetHttp)
{
    int pauses = 0;
    const BjhSiteClient client(QStringLiteral("BDUSS=") + QLatin1String(kBduss));
    std::vector<BjhSyncedImage> synced;
    // The body is still parsed and written out again, which adds the html, head and body tags and
    // turns & into &amp;, while the picture with its empty src is kept.
    const QString unchanged = runToEnd(rewriteBjhContentImages(client, 1, QStringLiteral("<p><img src=\"\" alt=\"a&b\"></p>"), synced,
                                                               countedPauses(&pauses)));
    EXPECT_EQ(unchanged, QStringLiteral("<html><head></head><body><p><img src=\"\" alt=\"a&amp;b\"></p></body></html>"));
    EXPECT_TRUE(synced.empty());
    // The pause is taken per picture, even for one that is not fetched.
    EXPECT_EQ(pauses, 1);

    // With no src, the address comes from data-src. That attribute stays, and the site's address
    // is added as both src and data-bjh-origin-src.
    const QString placed = runToEnd(rewriteBjhContentImages(client, 1, QStringLiteral("<img data-src=\"//pics.test/x.jpg\">"), synced,
                                                            countedPauses(&pauses)));
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(placed, QStringLiteral("<html><head></head><body><img data-src=\"//pics.test/x.jpg\" src=\"") + synced[0].bosUrl
                          + QStringLiteral("\" data-bjh-origin-src=\"") + synced[0].bosUrl + QStringLiteral("\"></body></html>"));
    std::vector<std::string> dumped;
    for (const auto& r : m_sites.requests("baijiahao")) {
        if (r.path == "/pcui/picture/dumpproxy")
            dumped.push_back(r.body);
    }
    // Only the second picture was fetched; the one with an empty src caused no request.
    ASSERT_EQ(dumped.size(), 1u);
    // The address started with // and was sent with http: in front.
    EXPECT_NE(dumped[0].find("url=http%3A%2F%2Fpics.test%2Fx.jpg"), std::string::npos) << dumped[0];

    // No picture at all is an error, unlike a picture without a source, which passes through.
    EXPECT_THROW(runToEnd(rewriteBjhContentImages(client, 1, QStringLiteral("<p>no pictures</p>"), synced, countedPauses(&pauses))),
                 AppException);
}

TEST_F(BjhPublishTest, theInstalledPublisherOfBaijiahaoPostsIsTheSitePublisher)
{
    // The factories are shared by the process, so they are cleared again at the end to keep them
    // out of later tests. The check between uses EXPECT, so the clearing also runs when it fails.
    installPlatformPublishers();
    const auto publisher = publish::publisherForDraft(publish::PendingPost(draft(1, {})));
    EXPECT_NE(dynamic_cast<publishers::BjhPublisher*>(publisher.get()), nullptr);
    publish::clearPublisherFactories();
}

} // namespace ltt::test
