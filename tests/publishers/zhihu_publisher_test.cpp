#include "zhihu_fixture.h"

#include "desktop/run_to_end.h"
#include "platforms/platform_bloc.h"
#include "publish/state/publish_validation.h"
#include "publishers/publishers.h"
#include "support/udp_collector.h"

#include <QUrl>

namespace ltt::test {

// The post has a cover and a known topic and the view has a picture, so no step is skipped and all
// five percents must appear. The back end's mark is checked at the end, together with the log
// lines of the whole run.
TEST_F(ZhihuPublishTest, aFullRunPublishesTheArticleWithItsPictureCoverAndTopicAndReportsEachStep)
{
    UdpCollector collector;
    const QString body = picture(QStringLiteral("body.png"), kPngBytes + "body");
    const QString cover = picture(QStringLiteral("cover.png"), kPngBytes + "cover");
    const publish::ViewZhihuEntity post = draft(cover, QStringLiteral(R"({"19551556": "写作"})"));
    runToEnd(publishZhihu(post, view({body}), recorder(), options()));
    // The site's first objection says what differs from what its pages send.
    ASSERT_TRUE(refused().empty()) << refused().front().path << ": " << refused().front().refusal;

    EXPECT_EQ(percents(), (std::vector<double> {20, 40, 60, 80, 100}));
    // Only the last report may carry a status, since a status ends the account. Writing i + 1 <
    // size() avoids size() - 1, which would wrap around to a huge number for an empty list.
    for (std::size_t i = 0; i + 1 < m_reports.size(); ++i)
        EXPECT_FALSE(m_reports[i].report.status) << i;
    const RecordedReport& last = m_reports.back();
    EXPECT_EQ(last.account, QStringLiteral("acc-zhihu-1"));
    EXPECT_EQ(last.report.status, QStringLiteral("success"));
    EXPECT_FALSE(last.report.errorCode);
    EXPECT_TRUE(last.report.response.is_null());
    ASSERT_TRUE(last.report.publishData);

    const auto articles = m_sites.zhihu().articles();
    ASSERT_EQ(articles.size(), 1u);
    const Json& article = articles.front();
    EXPECT_EQ(last.report.publishData->publishId, QString::fromStdString(article["id"].get<std::string>()));
    // Zhihu has a single id for the article, so it serves as publish id and document id alike.
    EXPECT_EQ(last.report.publishData->docId, last.report.publishData->publishId);
    EXPECT_EQ(article["published"], true);
    EXPECT_EQ(article["title"], "写给新手的知乎专栏指南");
    // The body must point to the copy on the site's picture host, not to the pics.test address the
    // view holds.
    EXPECT_NE(article["content"].get<std::string>().find("data-original-src=\"https://picx.zhimg.com/v2-"), std::string::npos);
    EXPECT_NE(article["content"].get<std::string>().find("第一段正文内容"), std::string::npos);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(article["titleImage"].get<std::string>().rfind("https://picx.zhimg.com/v2-", 0), 0u);
    ASSERT_EQ(article["topics"].size(), 1u);
    EXPECT_EQ(article["topics"][0]["name"], "写作");

    ASSERT_TRUE(markedPublished());
    const Json marked = m_backend.requests("/api/v1/update-zhihu-view").front().json();
    // The mark carries the view's content as it was before the conversion to the site's HTML.
    // Building the view again with the same address gives the same text, so it can serve as the
    // expected value.
    EXPECT_EQ(marked.dump(), (backend::Json {{"id", "5001"}, {"publish_content", toStd(*view({body}).content)}, {"publish_status", "published"}}).dump());

    // Neither the login cookie nor an upload token or picture-store key reaches a log line.
    const QList<QByteArray> lines = collector.datagrams();
    // Without this check the loop would pass on an empty log and prove nothing.
    EXPECT_FALSE(lines.isEmpty());
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(line.contains(kLoginCookieValue)) << line.toStdString();
        EXPECT_FALSE(line.contains("stand-in-token")) << line.toStdString();
        EXPECT_FALSE(line.contains("stand-in-key")) << line.toStdString();
    }
}

// The percents belong to the steps, so a skipped step leaves a gap and the others keep their
// numbers. With a topic but no cover the run goes 20, 40, 80, 100, and with a cover but no topic
// it goes 20, 40, 60, 100.
TEST_F(ZhihuPublishTest, theCoverAndTopicStepsReportOnlyWhenThePostHasThem)
{
    struct Row {
        bool cover;
        const char* topics;
        std::vector<double> percents;
    };
    const std::vector<Row> rows {
        {false, "", {20, 40, 100}},
        {false, R"({"19550517": "互联网"})", {20, 40, 80, 100}},
        {true, "", {20, 40, 60, 100}},
        // A topic the lookup does not know binds nothing and reports nothing.
        {false, R"({"404": "没有的话题"})", {20, 40, 100}},
    };
    for (const Row& row : rows) {
        m_reports.clear();
        const QString cover = row.cover ? picture(QStringLiteral("c.png"), kPngBytes) : QString();
        runToEnd(publishZhihu(draft(cover, QString::fromUtf8(row.topics)), view(), recorder(), options()));
        EXPECT_EQ(percents(), row.percents) << row.topics;
        ASSERT_FALSE(m_reports.empty());
        EXPECT_EQ(m_reports.back().report.status, QStringLiteral("success")) << row.topics;
    }
    EXPECT_TRUE(refused().empty());
}

// All later requests need the draft's id, so an answer without one stops the account after a
// single request. No step is done yet, which is why the failure is reported at 0.
TEST_F(ZhihuPublishTest, aDraftAnswerWithoutIdEndsTheAccountAtTheFirstStepAndStillMarksThePost)
{
    m_sites.zhihu().setDraftAnswer(backend::Json {{"error", "busy"}});
    runToEnd(publishZhihu(draft(), view(), recorder(), options()));

    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].percent, 0);
    EXPECT_EQ(m_reports[0].report.status, QStringLiteral("failed"));
    EXPECT_EQ(m_reports[0].report.errorCode, kZhihuDraftFailed);
    EXPECT_EQ(zhihuRequests(), (std::vector<std::string> {"POST zhuanlan.zhihu.com/api/articles/drafts"}));
    EXPECT_TRUE(markedPublished());
}

// The failure repeats the last percent reached: a refused cover step gives 20, 40 and again 40.
// The post has both cover and topic in all rows, so each step named here is really reached when it
// is the one refused.
TEST_F(ZhihuPublishTest, aRefusedLaterStepEndsTheAccountAtThePercentBeforeItWithThatStepsCodeAndStillMarksThePost)
{
    struct Row {
        const char* step;
        std::vector<double> percents;
        qint64 code;
    };
    const std::vector<Row> rows {
        {"content", {20, 20}, kZhihuContentFailed},
        {"cover", {20, 40, 40}, kZhihuCoverFailed},
        {"topics", {20, 40, 60, 60}, kZhihuTopicFailed},
        {"publish", {20, 40, 60, 80, 80}, kZhihuPublishFailed},
    };
    for (const Row& row : rows) {
        m_reports.clear();
        // Requests of the row before would otherwise be counted again, and its publish mark could
        // stand in for a missing one in this row.
        m_sites.clearRequests();
        m_backend.clearRequests();
        m_sites.zhihu().setBusyStep(std::string(row.step));
        const QString cover = picture(QStringLiteral("c.png"), kPngBytes);
        runToEnd(publishZhihu(draft(cover, QStringLiteral(R"({"19551556": "写作"})")), view(), recorder(), options()));

        EXPECT_EQ(percents(), row.percents) << row.step;
        ASSERT_FALSE(m_reports.empty()) << row.step;
        const RecordedReport& last = m_reports.back();
        EXPECT_EQ(last.account, QStringLiteral("acc-zhihu-1")) << row.step;
        EXPECT_EQ(last.report.status, QStringLiteral("failed")) << row.step;
        EXPECT_EQ(last.report.errorCode, row.code) << row.step;
        EXPECT_FALSE(last.report.publishData) << row.step;
        // The account leaves the run: nothing after the refused step is asked for it.
        const std::vector<std::string> requests = zhihuRequests();
        // Publishing is the PUT to the zhuanlan host. It is expected once when publishing itself
        // is refused, as the request was sent by then, and not at all when an earlier step fails.
        const auto published = std::count_if(requests.begin(), requests.end(), [](const std::string& r) { return r.rfind("PUT zhuanlan", 0) == 0; });
        EXPECT_EQ(published, std::string(row.step) == "publish" ? 1 : 0) << row.step;
        // Topics are bound by a POST, which comes after content and cover. In the last two rows
        // that request is rightly sent, so only the first two can demand its absence.
        if (std::string(row.step) != "topics" && std::string(row.step) != "publish") {
            EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const std::string& r) { return r.find("/topics") != std::string::npos && r.rfind("POST", 0) == 0; }))
                << row.step;
        }
        EXPECT_TRUE(markedPublished()) << row.step;
    }
    m_sites.zhihu().setBusyStep(std::nullopt);
    EXPECT_TRUE(refused().empty()) << refused().front().refusal;
}

// An unescaped "&" would end the token parameter after "a" and look up the wrong name. The lookup
// also has to go out without the account's cookie, and only once for the one topic.
TEST_F(ZhihuPublishTest, aTopicNameIsPercentEncodedIntoTheLookup)
{
    m_sites.zhihu().addTopic("31", "a&b");
    runToEnd(publishZhihu(draft({}, QStringLiteral(R"({"31": "a&b"})")), view(), recorder(), options()));

    EXPECT_EQ(percents(), (std::vector<double> {20, 40, 80, 100}));
    std::vector<std::string> lookups;
    for (const auto& r : m_sites.requests("zhihu")) {
        if (r.path == "/api/v4/topics/autocomplete") {
            lookups.push_back(r.rawQuery);
            EXPECT_FALSE(r.hasHeader("cookie"));
        }
    }
    EXPECT_EQ(lookups, (std::vector<std::string> {"token=a%26b&max_matches=5&use_similar=0"}));
    EXPECT_EQ(m_sites.zhihu().articles().front()["topics"][0]["id"], "31");
}

// The image cache has no file for missing.png and fails for it. That costs the article one picture
// but not its success: the report stays at 100 without an error code, and the response gives the
// count of pictures left out.
TEST_F(ZhihuPublishTest, aPictureThatCouldNotBeUploadedIsNamedInTheFinalReport)
{
    const QString kept = picture(QStringLiteral("kept.png"), kPngBytes);
    runToEnd(publishZhihu(draft(), view({kept, QStringLiteral("https://pics.test/missing.png")}), recorder(), options()));

    ASSERT_FALSE(m_reports.empty());
    const RecordedReport& last = m_reports.back();
    EXPECT_EQ(last.percent, 100);
    EXPECT_EQ(last.report.status, QStringLiteral("success"));
    EXPECT_FALSE(last.report.errorCode);
    EXPECT_EQ(last.report.response, Json("1 张图片未能上传，已从正文略去"));
}

// The answer follows the publishing, as it refers to the article by its id, and adds no percent of
// its own.
TEST_F(ZhihuPublishTest, aQuestionGetsTheArticleAsAnAnswerWithoutAReport)
{
    runToEnd(publishZhihu(draft({}, {}, QStringLiteral(R"({"question": {"id": 123456, "title": "如何写好专栏？"}})")), view(), recorder(),
                          options()));

    EXPECT_EQ(percents(), (std::vector<double> {20, 40, 100}));
    const std::vector<std::string> requests = zhihuRequests();
    // Only the last two requests matter here: the check of the question must come right before the
    // answer.
    EXPECT_EQ(std::vector<std::string>(requests.end() - 2, requests.end()),
              (std::vector<std::string> {"POST www.zhihu.com/api/v4/creators/article_publish/check/question",
                                         "POST www.zhihu.com/api/v4/questions/123456/answers"}));
    const auto answers = m_sites.zhihu().answers();
    ASSERT_EQ(answers.size(), 1u);
    // The article id is text in the article but a number in the answer, hence the conversion
    // before comparing.
    EXPECT_EQ(answers[0]["body"]["biz_ext"]["bind_article_token"], std::stoll(m_sites.zhihu().articles().front()["id"].get<std::string>()));
    EXPECT_TRUE(refused().empty()) << refused().front().refusal;
}

// Calls the answer step directly, as an id such as "abc" does not come up in a normal run. The
// answer is still sent, with 0 as the bound article, while a whole number such as 1700000001
// passes unchanged.
TEST_F(ZhihuPublishTest, anArticleIdThatIsNoWholeNumberIsBoundAsZero)
{
    const publish::ViewZhihuEntity post = draft();
    const ZhihuSiteClient main = zhihuClientFor(view(), post);
    EXPECT_TRUE(runToEnd(submitZhihuAnswer(main, QStringLiteral("abc"), QStringLiteral("42"), zhihuHeadersFor(account()), options().imageCache)));
    EXPECT_EQ(zhihuRequests(), (std::vector<std::string> {"POST www.zhihu.com/api/v4/creators/article_publish/check/question",
                                                           "POST www.zhihu.com/api/v4/questions/42/answers"}));
    ASSERT_EQ(m_sites.zhihu().answers().size(), 1u);
    EXPECT_EQ(m_sites.zhihu().answers()[0]["body"]["biz_ext"]["bind_article_token"], 0);
    EXPECT_EQ(zhihuBindArticleToken(QStringLiteral("1700000001")), 1700000001);
}

TEST_F(ZhihuPublishTest, aPostWithoutAccountsReportsAndAsksNothing)
{
    publish::ViewZhihuEntity post = draft();
    post.viewZhihuCookies.reset();
    runToEnd(publishZhihu(post, view(), recorder(), options()));
    EXPECT_TRUE(m_reports.empty());
    EXPECT_TRUE(m_sites.requests().empty());
    // The mark could arrive after the run has ended, so the loop keeps spinning for a while before
    // its absence is checked.
    spinFor(100);
    EXPECT_TRUE(m_backend.requests("/api/v1/update-zhihu-view").empty());
}

// Nothing is expected to listen on port 1, so the first request fails to connect. Unlike a refusal
// by the site, this leaves the coroutine as SiteTransportError, with no report made and the post
// left unmarked.
TEST_F(ZhihuPublishTest, aSiteThatCannotBeReachedEndsTheRunWithoutMarkingThePost)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_THROW(runToEnd(publishZhihu(draft(), view(), recorder(), options())), platforms::SiteTransportError);
    EXPECT_TRUE(m_reports.empty());
    spinFor(100);
    EXPECT_TRUE(m_backend.requests("/api/v1/update-zhihu-view").empty());
}

// Takes the way through the publisher registry: install the factories, get the publisher for the
// draft, validate, then publish. The factories must be installed before publisherForDraft looks
// one up.
TEST_F(ZhihuPublishTest, aFilledPostPassesEveryRuleWithTheRealLoginCheckAndPublishes)
{
    installPlatformPublishers();
    publish::setPlatformLoginCheck([](platforms::PlatformEntity account) { return platforms::checkPlatformLogin(std::move(account)); });
    // As the settings panel leaves it: a title, a statement and one chosen topic.
    publish::ViewZhihuEntity post = draft({}, QStringLiteral(R"({"19551556": "写作"})"));
    workspace::ViewEntity article = view();
    Json document = Json::parse(toStd(*article.content));
    // Replaces the fixture's seven-character paragraph with one of twelve. The content is stored
    // as text, so the changed document has to be written back before validation.
    document["document"]["children"][0]["data"]["delta"][0]["insert"] = "知乎专栏的第一段正文内容";
    article.content = QString::fromStdString(document.dump());

    const auto publisher = publish::publisherForDraft(publish::PendingPost(post));
    runToEnd(publisher->validate(article));
    EXPECT_TRUE(publisher->errors().empty()) << publisher->errors().dump();
    runToEnd(publisher->publish(article, recorder()));
    ASSERT_FALSE(m_reports.empty());
    EXPECT_EQ(m_reports.back().report.status, QStringLiteral("success"));
    EXPECT_EQ(m_sites.zhihu().articles().size(), 1u);

    // The login check and the factories are global and would otherwise carry over into later
    // tests.
    publish::setPlatformLoginCheck({});
    publish::clearPublisherFactories();
}

TEST_F(ZhihuPublishTest, theInstalledPublisherOfZhihuPostsIsTheSitePublisher)
{
    installPlatformPublishers();
    const auto publisher = publish::publisherForDraft(publish::PendingPost(draft()));
    // The cast gives null for any other publisher type, so this checks the class itself and not
    // just the platform name.
    EXPECT_NE(dynamic_cast<publishers::ZhihuPublisher*>(publisher.get()), nullptr);
    EXPECT_EQ(publisher->platform(), QStringLiteral("zhihu"));
    publish::clearPublisherFactories();
}

} // namespace ltt::test
