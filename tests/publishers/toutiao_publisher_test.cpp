#include "site_publish_fixture.h"

#include "desktop/run_to_end.h"
#include "publishers/publishers.h"
#include "publishers/toutiao_publisher.h"
#include "support/udp_collector.h"

#include <QUrl>

namespace ltt::test {

namespace {

// The login cookie's value, kept distinctive so that a search of the log datagrams finds it if it
// ever leaks there.
constexpr const char* kToutiaoLogin = "sso-secret-5d1c";

// The settings a new Toutiao pending post starts with.
publish::ViewToutiaoEntity plainToutiaoPost()
{
    // Shared by the form tests and the publishing fixture. The cover type is not set here, so each
    // test decides on it or leaves it at its default.
    publish::ViewToutiaoEntity post;
    post.syncWeiToutiao = 1;
    post.activityTag = 0;
    post.creationDeclare = QStringLiteral("none");
    post.timerStatus = 0;
    post.articleAdType = 3;
    post.claimOrigin = 0;
    post.claimExclusive = 0;
    return post;
}

} // namespace

class ToutiaoPublishTest : public SitePublishTest {
protected:
    // A post with one linked account and `media` picture rows. Their addresses end in cover1.png,
    // cover2.png and so on, the same names that `pictures` gives its files; the two must stay in
    // step for the covers to be found.
    static publish::ViewToutiaoEntity post(qint64 coverType, int media = 0)
    {
        publish::ViewToutiaoEntity post = plainToutiaoPost();
        post.id = QStringLiteral("6001");
        post.name = QStringLiteral("头条文章的标题");
        post.viewType = QStringLiteral("article");
        post.publishStatus = QStringLiteral("unpublished");
        post.coverType = coverType;
        publish::ViewToutiaoCookieEntity link;
        link.id = QStringLiteral("1");
        link.platform = QStringLiteral("toutiao");
        // The `id_str` in the account's extra data ends up as the tail of the form's `title_id`,
        // which the full run checks.
        link.platformEntity =
            siteAccount("acc-toutiao-1", "toutiao", "toutiao_sso_user", kToutiaoLogin, R"({"id_str": "1700000000000001"})");
        post.viewToutiaoCookies = std::vector {link};
        std::vector<publish::ViewToutiaoMedia> rows;
        for (int i = 0; i < media; ++i) {
            publish::ViewToutiaoMedia row;
            row.id = QString::number(i + 1);
            row.mediaType = QStringLiteral("image");
            row.mediaURL = QStringLiteral("https://pics.test/cover%1.png").arg(i + 1);
            rows.push_back(row);
        }
        post.viewToutiaoMedia = rows;
        return post;
    }

    // The number added after the PNG bytes makes each file's content different, so no two covers
    // are the same picture.
    void pictures(int count)
    {
        for (int i = 1; i <= count; ++i)
            picture(QStringLiteral("cover%1.png").arg(i), kPngBytes + QByteArray::number(i));
    }

    // Uses the fixture's image cache and the counted pause, so a run does not really wait between
    // draft and publish.
    ToutiaoPublishOptions toutiaoOptions() { return {options().imageCache, countedPause()}; }

    bool markedPublished() const { return markedPublishedAs("toutiao"); }
};

TEST(ToutiaoFormTest, theArticleFormHasTheSitesKeysInOrderWithEitherClaimSet)
{
    // `title_id` joins the time and the user id: 1700000000123 and 99 give "1700000000123_99".
    publish::ViewToutiaoEntity plain = plainToutiaoPost();
    plain.name = QStringLiteral("标题");
    plain.articleAdType = 2;
    plain.claimOrigin = 1;
    const Json form = buildToutiaoArticleForm(plain, QStringLiteral("<p>正文</p>"), QStringLiteral("99"), 1700000000123);
    // Compared as text and not as JSON values, so that a key out of order fails as well.
    EXPECT_EQ(jsonText(form),
              QStringLiteral(
                  R"({"source":0,"title":"标题","content":"<p>正文</p>","title_id":"1700000000123_99",)"
                  R"("search_creation_info":{"searchTopOne":0,"abstract":"","clue_id":""},"disable_praise":0,"star_order_id":"",)"
                  R"("star_order_name":"","educluecard":"","customer_nick_name":"","is_fans_article":0,"is_refute_rumor":0,)"
                  R"("mp_editor_stat":{},"activity_tag":0,"tree_plan_article":0,"trends_writing_tag":0,"praise":0,"save":0,)"
                  R"("draft_form_data":{"coverType":1},"pgc_feed_covers":[],"article_ad_type":2,)"
                  R"("extra":{"content_word_cnt":0,"is_multi_title":0,"sub_titles":[],"tuwen_wtt_transfer_switch":"1",)"
                  R"("gd_ext":{"entrance":"","from_page":"publisher_mp","enter_from":"PC","device_platform":"mp","is_message":0}},)"
                  R"("timer_status":0,"timer_time":"","govern_forward":0,"origin_debut_check_pgc_normal":1,)"
                  R"("claim_origin":1,"claim_exclusive":0,"exclusive":1})"));

    // Starts from the first post and changes the claims, place, timer and pictures together.
    // `claim_exclusive` gives way to `claimExclusive`, and `pgc_debut`, `pgc_id` and
    // `manual_selected_city` join the form. The number 42 is sent as the text "42", and an
    // `articleAdType` of 0 becomes 3. With two pictures the draft's `coverType` is 3, where the
    // first post, without pictures, had 1. An empty user id still leaves the underscore, as in
    // "1_".
    publish::ViewToutiaoEntity quoted = plain;
    quoted.creationDeclare = QStringLiteral("quote_instation");
    quoted.pcgID = 42;
    quoted.location = QStringLiteral("杭州");
    quoted.timerStatus = 1;
    quoted.timerTime = QStringLiteral("1767225600");
    quoted.articleAdType = 0;
    quoted.viewToutiaoMedia = std::vector<publish::ViewToutiaoMedia>(2);
    const Json second = buildToutiaoArticleForm(quoted, {}, {}, 1);
    std::vector<std::string> keys;
    for (const auto& item : second.items())
        keys.push_back(item.key());
    // Only the last seven keys are compared, as this is where the two posts' forms part ways.
    EXPECT_EQ(std::vector<std::string>(keys.end() - 7, keys.end()),
              (std::vector<std::string> {"origin_debut_check_pgc_normal", "claim_origin", "pgc_debut", "exclusive", "claimExclusive",
                                         "pgc_id", "manual_selected_city"}));
    EXPECT_FALSE(second.contains("claim_exclusive"));
    EXPECT_EQ(second["claimExclusive"], 0);
    EXPECT_EQ(second["pgc_id"], "42");
    EXPECT_EQ(second["manual_selected_city"], "杭州");
    EXPECT_EQ(second["draft_form_data"]["coverType"], 3);
    EXPECT_EQ(second["article_ad_type"], 3);
    EXPECT_EQ(second["timer_status"], 1);
    EXPECT_EQ(second["timer_time"], "1767225600");
    EXPECT_EQ(second["title_id"], "1_");
}

TEST(ToutiaoFormTest, theFormIsEncodedAsTheSitesPagesEncodeIt)
{
    // Each value shows one rule. Text goes in bare with a space as `%20`, an object as its JSON,
    // and null as the word `null`. A list is bracketed with its items joined by a comma and a
    // space, and its texts stay unquoted: the one here reads `[{"id":""}, x]` before encoding. The
    // marks in `kept` are left as they are.
    const Json form {{"text", "a b&c=d/é"},   {"map", {{"k", "v"}}}, {"list", Json::array({R"({"id":""})", "x"})},
                     {"none", nullptr},       {"number", 3},         {"kept", "!*'()~-_."},
                     {"empty", Json::array()}};
    EXPECT_EQ(formEncode(form), QStringLiteral("text=a%20b%26c%3Dd%2F%C3%A9&map=%7B%22k%22%3A%22v%22%7D&list=%5B%7B%22id%22%3A%22%22%7D%2C%20x%5D"
                                               "&none=null&number=3&kept=!*'()~-_.&empty=%5B%5D"));
    const QString path = toutiaoPublishPath();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/mp/agw/article/publish?source=mp&type=article&aid=1231&msToken=")));
    // Decoded first, because the length and the alphabet apply to the token's own characters and
    // an escaped one takes three in the path.
    const QString token = QUrl::fromPercentEncoding(path.section(QStringLiteral("msToken="), 1).toLatin1());
    EXPECT_EQ(token.size(), kToutiaoMsTokenLength);
    EXPECT_TRUE(std::all_of(token.begin(), token.end(), [](QChar c) { return QString::fromLatin1(kToutiaoMsTokenAlphabet).contains(c); }));
    // The token is drawn anew for each path, so two calls must differ.
    EXPECT_NE(toutiaoPublishPath(), path);
}

TEST_F(ToutiaoPublishTest, aRunStoresTheDraftPausesThenPublishesWithTheCoversTheSiteTook)
{
    // Has to exist before the run, or the datagrams sent during it would be missed.
    UdpCollector collector;
    pictures(3);
    // One refused cover must not end the run: all three are uploaded, and the article is published
    // with the two that the site took.
    m_sites.toutiao().refuseCoverUpload(2);
    runToEnd(publishToutiao(post(3, 3), view(), recorder(), toutiaoOptions()));

    EXPECT_EQ(percents(), (std::vector<double> {20, 100}));
    // The report at 20 percent comes after the draft and carries no status yet; the outcome is set
    // only in the last one.
    EXPECT_FALSE(m_reports[0].report.status);
    const RecordedReport& last = m_reports.back();
    EXPECT_EQ(last.account, QStringLiteral("acc-toutiao-1"));
    EXPECT_EQ(last.report.status, QStringLiteral("success"));
    EXPECT_FALSE(last.report.errorCode);
    EXPECT_TRUE(refusedBy("toutiao").empty()) << refusedBy("toutiao").front().refusal;
    ASSERT_EQ(m_pauses.size(), 1u);
    EXPECT_GE(m_pauses[0].count(), 1);
    EXPECT_LE(m_pauses[0].count(), 3);

    const auto articles = m_sites.toutiao().articles();
    ASSERT_EQ(articles.size(), 1u);
    const auto& article = articles.front();
    ASSERT_TRUE(last.report.publishData);
    EXPECT_EQ(last.report.publishData->publishId, QString::fromStdString(article["pgc_id"].get<std::string>()));
    EXPECT_EQ(last.report.publishData->docId, last.report.publishData->publishId);
    EXPECT_EQ(article["published"], true);
    EXPECT_EQ(m_sites.toutiao().coverUploads(), 3);
    ASSERT_EQ(article["covers"].size(), 2u);
    // The site chooses the `uri`, so the expected text is put together around the one it stored.
    // Everything else, key order included, is fixed.
    EXPECT_EQ(article["covers"][0].dump(),
              std::string(R"({"id":"","url":"https://p3-sign.toutiaoimg.com/)") + article["covers"][0]["uri"].get<std::string>()
                  + R"(~tplv-obj.image","uri":")" + article["covers"][0]["uri"].get<std::string>()
                  + R"(","ic_uri":"","width":1,"height":1,"extra":{"from_content_uri":"","from_content":"0"}})");

    // Both article requests are signed; the draft has no pgc_id, the publish names it.
    const auto forms = m_sites.toutiao().forms();
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_FALSE(forms[0].contains("pgc_id"));
    EXPECT_EQ(forms[0]["save"], "0");
    EXPECT_EQ(forms[1]["pgc_id"], article["pgc_id"]);
    EXPECT_EQ(forms[1]["save"], "1");
    // The first 13 characters are the time in milliseconds, which changes with each run; the rest
    // is the underscore and the account's `id_str`.
    EXPECT_EQ(forms[1]["title_id"].get<std::string>().substr(13), "_1700000000000001");

    ASSERT_TRUE(markedPublished());
    // The request is read from the front of the list, which is valid only because the assertion
    // above has made sure of the mark.
    EXPECT_EQ(m_backend.requests("/api/v1/update-toutiao-view").front().json().dump(), R"({"id":"6001","publish_status":"published"})");
    const QList<QByteArray> lines = collector.datagrams();
    expectNoSecretIn(lines, {kToutiaoLogin, "msToken"});
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QByteArray& l) { return l.contains("发布头条文章成功，文章 ID："); }));
}

TEST_F(ToutiaoPublishTest, noCoverTypeUploadsNoCoverAndPublishesAnEmptyCoverList)
{
    // The picture exists and the post has a media row for it, so the missing upload can only come
    // from the cover type.
    pictures(1);
    for (const qint64 coverType : {qint64(0), qint64(-1)}) {
        // Reports pile up across runs in one test, so they are cleared for `back()` to belong to
        // this cover type.
        m_reports.clear();
        runToEnd(publishToutiao(post(coverType, 1), view(), recorder(), toutiaoOptions()));
        ASSERT_FALSE(m_reports.empty());
        EXPECT_EQ(m_reports.back().report.status, QStringLiteral("success")) << coverType;
        const auto forms = m_sites.toutiao().forms();
        ASSERT_FALSE(forms.empty()) << coverType;
        EXPECT_EQ(forms.back()["pgc_feed_covers"], "[]") << coverType;
        EXPECT_EQ(forms.back()["draft_form_data"], R"({"coverType":2})") << coverType;
    }
    // Checked after the loop, so it covers both runs.
    EXPECT_EQ(m_sites.toutiao().coverUploads(), 0);
}

TEST_F(ToutiaoPublishTest, aRefusedDraftEndsAtZeroWithTheReasonAndARefusedPublishAtOneHundred)
{
    struct Row {
        const char* name;
        std::optional<backend::Json> draftAnswer;
        std::optional<backend::Json> publishAnswer;
        std::vector<double> percents;
        qint64 code;
        std::string response;
    };
    // The site's message wins even when `data` is there too. Without a message, the whole answer
    // is quoted if it has `data`, and if it has neither, only the fixed sentence is left.
    const std::vector<Row> rows {
        {"the site's message", backend::Json {{"err_no", 1}, {"message", "标题重复"}, {"data", backend::Json::object()}}, {}, {0},
         kToutiaoDraftFailedCode, "标题重复"},
        {"data without pgc_id", backend::Json {{"err_no", 0}, {"data", backend::Json::object()}}, {}, {0}, kToutiaoDraftFailedCode,
         R"(创建草稿发生错误: {"err_no":0,"data":{}})"},
        {"neither data nor message", backend::Json {{"err_no", 0}}, {}, {0}, kToutiaoDraftFailedCode, "创建草稿发生错误"},
        {"a refused publish", {}, backend::Json {{"err_no", 5}, {"message", "发文过于频繁"}, {"data", nullptr}}, {20, 100},
         kToutiaoPublishFailedCode, ""},
    };
    for (const Row& row : rows) {
        UdpCollector collector;
        m_reports.clear();
        // Both answers are set for each row, so an empty one also removes what the row before had
        // set; the last row needs that to get its draft stored.
        m_sites.toutiao().setDraftAnswer(row.draftAnswer);
        m_sites.toutiao().setPublishAnswer(row.publishAnswer);
        runToEnd(publishToutiao(post(0), view(), recorder(), toutiaoOptions()));
        EXPECT_EQ(percents(), row.percents) << row.name;
        ASSERT_FALSE(m_reports.empty());
        const ProgressReport& last = m_reports.back().report;
        EXPECT_EQ(last.status, QStringLiteral("failed")) << row.name;
        EXPECT_EQ(last.errorCode, row.code) << row.name;
        // A null response is compared as empty text, which is what the refused publish expects.
        EXPECT_EQ(last.response.is_null() ? std::string() : last.response.get<std::string>(), row.response) << row.name;
        const QList<QByteArray> lines = collector.datagrams();
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QByteArray& l) { return l.contains("发布头条文章成功"); })) << row.name;
    }
    // The mark is expected even though no row ended in success.
    EXPECT_TRUE(markedPublished());
}

TEST_F(ToutiaoPublishTest, withoutASigningScriptTheSiteRefusesTheUnsignedDraft)
{
    // Must follow the fixture's `SetUp`, which installs the deterministic signer.
    platforms::setRequestSigner(nullptr);
    runToEnd(publishToutiao(post(0), view(), recorder(), toutiaoOptions()));
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].percent, 0);
    EXPECT_EQ(m_reports[0].report.errorCode, kToutiaoDraftFailedCode);
    EXPECT_EQ(m_reports[0].report.response, Json("请求签名校验失败"));
    const auto requests = m_sites.requests("toutiao");
    ASSERT_EQ(requests.size(), 1u);
    // The draft is still sent, with the signature parameter present but empty, and the refusal
    // comes from the site. Nothing follows it, hence the single request and the single report.
    EXPECT_TRUE(requests[0].rawQuery.ends_with("&a_bogus="));
}

TEST_F(ToutiaoPublishTest, theInstalledPublishersOfToutiaoAndXiaohongshuPostsAreTheSitePublishers)
{
    // Which publisher is made depends on the kind of post held by the `PendingPost`; the casts
    // check the concrete class and not just the platform's name.
    installPlatformPublishers();
    const auto toutiao = publish::publisherForDraft(publish::PendingPost(post(0)));
    EXPECT_NE(dynamic_cast<publishers::ToutiaoPublisher*>(toutiao.get()), nullptr);
    EXPECT_EQ(toutiao->platform(), QStringLiteral("toutiao"));
    const auto xhs = publish::publisherForDraft(publish::PendingPost(publish::ViewXhsEntity {}));
    EXPECT_NE(dynamic_cast<publishers::XhsPublisher*>(xhs.get()), nullptr);
    EXPECT_EQ(xhs->platform(), QStringLiteral("xiaohongshu"));
    // The registered factories outlive this test unless they are removed, and later tests would
    // then find them.
    publish::clearPublisherFactories();
}

} // namespace ltt::test
