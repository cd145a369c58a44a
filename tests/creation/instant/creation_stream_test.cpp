/*
 * Checks the body of a creation request and how the answering stream is read. Apart from the first
 * test, which calls creationRequestBody directly, each one scripts labelled blocks, runs a
 * creation on a route page and looks at what the blocks became: chunks, pictures, search contexts,
 * toasts, log lines or requests to the back end. Together they separate the input that ends the
 * reading from the input that is skipped or only logged.
 */
#include "instant_creation_fixture.h"

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

TEST(CreationRequestBodyTest, theTenKeysComeFirstThenTheOptionsWithASameNamedKeyReplacedInPlace)
{
    CreationRequest request;
    request.creationMode = QStringLiteral("pro");
    request.enableImageGeneration = true;
    request.roleId = QStringLiteral("7");
    request.domainAndSubDomainAndTrack = QStringLiteral("科技--");
    request.domainId = QStringLiteral("3");
    // "model" is a new key and goes to the end, while "q" already exists: it keeps its first place
    // and takes the value 覆盖 instead of the topic.
    request.options = Json {{"model", "DeepSeek-V3"}, {"q", "覆盖"}};
    // Comparing the dumped text pins the key order as well as the values, and shows that unset
    // fields are sent as null and not left out.
    EXPECT_EQ(creationRequestBody(QStringLiteral(" AI 写作 "), request).dump(),
              R"({"q":"覆盖","creation_mode":"pro","enable_image_generation":true,"role_id":"7","template_id":null,)"
              R"("memories":null,"domain_and_sub_domain_and_track":"科技--","domain_id":"3","sub_domain_id":null,)"
              R"("track_id":null,"model":"DeepSeek-V3"})");
    // Without an option that replaces it, "q" is the topic with the blanks at both ends removed
    // and the one inside kept.
    EXPECT_EQ(creationRequestBody(QStringLiteral(" AI 写作 "), {})["q"], "AI 写作");
}

TEST_F(InstantCreationTest, aStreamCutAtEveryByteAppliesItsMessagesInOrder)
{
    const Json contexts = Json::array({{{"name", "甲"}, {"url", "https://a.test"}, {"index", 1}, {"images", {"https://a.test/1.png"}}}});
    // Single-byte pieces split the Chinese characters, the labels and the blank lines between
    // blocks, so the reader has to put them together again before parsing. The list also holds
    // blocks that must change nothing: null contexts, an unknown label and an empty block.
    scriptBlocks({"Contexts: " + contexts.dump(),
                  "ImageData: " + Json::array({{{"url", "https://b.test/2.png"}, {"website", "https://b.test"}}}).dump(),
                  "  \n" + chunkBlock("第一段"),
                  "Err: 积分不足",
                  chunkBlock("第二段"),
                  "Contexts: null",
                  "Unknown: 1",
                  "",
                  callRecordBlock()},
                 true);
    run(QStringLiteral("话题"));

    const InstantCreationPageData& d = page->data();
    EXPECT_EQ(d.errorText, QString::fromUtf8(" 积分不足"));
    ASSERT_EQ(toasts->count(), 1);
    EXPECT_EQ(toasts->at(0).at(0).toString(), QString::fromUtf8(" 积分不足"));
    // The second chunk came after the "Err:" block, so an error block shows its text without
    // ending the reading.
    ASSERT_EQ(d.textChunks.size(), 2u);
    EXPECT_EQ(d.textChunks[0].text, QString::fromUtf8("第一段"));
    EXPECT_EQ(d.textChunks[1].text, QString::fromUtf8("第二段"));
    ASSERT_EQ(d.searchContexts.size(), 1u);
    // The picture inside the contexts comes first and the one from ImageData is added after it, in
    // order of arrival.
    ASSERT_EQ(d.referenceImages.size(), 2u);
    EXPECT_EQ(d.referenceImages[0].url, QStringLiteral("https://a.test/1.png"));
    EXPECT_EQ(d.referenceImages[1].website, QStringLiteral("https://b.test"));
    ASSERT_TRUE(d.callRecord);
    EXPECT_EQ(d.callRecord->id, QStringLiteral("call-1"));
    EXPECT_TRUE(d.isCreating);
    EXPECT_EQ(d.topic, QString::fromUtf8("话题"));
}

TEST_F(InstantCreationTest, aLaterContextsMessageReplacesTheWebPicturesAndAWorkflowEndClosesTheFeed)
{
    const Json first = Json::array({{{"url", "https://a.test"}, {"index", 1}, {"images", {"https://a.test/1.png"}}}});
    const Json second = Json::array({{{"url", "https://c.test"}, {"index", 2}, {"images", {"https://c.test/3.png"}}}});
    const Json finished = {{"event", "workflow_finished"}, {"task_id", "t1"}, {"workflow_run_id", "r"},
                           {"data", {{"id", "r"}, {"status", "succeeded"}, {"created_at", 1}, {"finished_at", 2}}}};
    scriptBlocks({"Contexts: " + first.dump(),
                  "ImageData: " + Json::array({{{"url", "https://b.test/2.png"}, {"website", "https://b.test"}}}).dump(),
                  "Contexts: " + second.dump(), chunkBlock("x"), "data: " + finished.dump()});
    std::vector<QString> fed;
    std::shared_ptr<ChunkFeed> feed;
    Subscription subscription;
    // A run can give the page a new feed, so the subscription follows the page's changes.
    // Comparing the pointers subscribes once per feed; without that, each change of the page would
    // subscribe again.
    QObject::connect(page.get(), &InstantCreationPageState::changed, page.get(), [&] {
        if (feed != page->chunkFeed()) {
            feed = page->chunkFeed();
            subscription = feed->chunks().subscribe([&](const TextChunkEvent& e) { fed.push_back(e.text); });
        }
    });
    run(QStringLiteral("t"));
    // Neither the first contexts' picture nor the one from ImageData survives the second Contexts
    // block. The website of the remaining picture is the url of the context that carried it.
    EXPECT_EQ(page->data().referenceImages, (std::vector<ReferenceImage> {{QStringLiteral("https://c.test/3.png"), QStringLiteral("https://c.test")}}));
    EXPECT_EQ(fed, std::vector<QString> {QStringLiteral("x")});
    EXPECT_TRUE(page->chunkFeed()->isClosed());
}

TEST_F(InstantCreationTest, aRunThatFinishedFailedOrARefusingAnswerShowsItsError)
{
    const Json failed = {{"event", "workflow_finished"}, {"task_id", "t1"},
                         {"data", {{"status", "failed"}, {"error", "模型超时"}, {"created_at", 1}, {"finished_at", 2}}}};
    scriptBlocks({chunkBlock("前"), "data: " + failed.dump()});
    run(QStringLiteral("t"));
    // The error of a failed workflow is shown as it came, without the prefix that the refusing
    // answer below gets.
    EXPECT_EQ(page->data().errorText, QStringLiteral("模型超时"));
    ASSERT_FALSE(toasts->isEmpty());
    EXPECT_EQ(toasts->back().at(0).toString(), QStringLiteral("模型超时"));
    EXPECT_TRUE(page->chunkFeed()->isClosed());
    page->clearCreationError();

    // This answer is a plain JSON object with a code and a message instead of labelled blocks, and
    // its message must still reach the page.
    CreationRoutes::scriptNextAnswer(m_backend, {R"({"code":1,"msg":"积分不足"})"}, 5);
    run(QStringLiteral("t"));
    EXPECT_EQ(page->data().errorText, QStringLiteral("处理请求失败: 积分不足"));
    // Also shows that the new run dropped the chunk 前 left by the one before.
    EXPECT_TRUE(page->data().textChunks.empty());
}

TEST_F(InstantCreationTest, aMalformedPayloadEndsTheReadingButABadCreationRecordIsOnlyLogged)
{
    // Each entry breaks differently: cut-off JSON, an unquoted request id, an array where an event
    // object belongs, a picture without its website, and a call record with a numeric id.
    const std::vector<std::string> malformed = {"Contexts: [{", "RequestID: x:y", "data: [1]", "ImageData: [{\"url\":\"u\"}]",
                                                "CallRecord: {\"id\":1}"};
    for (const std::string& bad : malformed) {
        scriptBlocks({chunkBlock("前"), bad, chunkBlock("后")});
        run(QStringLiteral("t"));
        // Only the chunk before the bad block arrived, so reading stopped there and 后 was not
        // applied.
        ASSERT_EQ(page->data().textChunks.size(), 1u) << bad;
        EXPECT_TRUE(page->data().errorText.startsWith(QString::fromUtf8("处理请求失败: "))) << bad;
        page->clearCreationError();
    }
    // A record with a numeric id is the exception: both chunks arrive, errorText stays empty and
    // the log alone tells of it.
    scriptBlocks({chunkBlock("前"), "RagCreation: {\"id\": 5}", chunkBlock("后")});
    run(QStringLiteral("t"));
    EXPECT_EQ(page->data().textChunks.size(), 2u);
    EXPECT_TRUE(page->data().errorText.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("RagCreation: ")));
}

TEST_F(InstantCreationTest, aCrawlRequestSplitsIntoCountAndIdOrOnlyLogsABadFormat)
{
    Json contexts = Json::array();
    // Six sources are one more than the five that are read when the count is not a number, so that
    // limit shows in the result.
    for (int i = 1; i <= 6; ++i)
        contexts.push_back({{"url", "https://s.test/" + std::to_string(i)}, {"index", i}});
    scriptBlocks({"Contexts: " + contexts.dump(), "RequestID: \"x:r1\"", "RequestID: \"a:b:c\"", "RequestID: \"2:r2\""});
    run(QStringLiteral("t"));
    // Three request ids were sent but only two posts are expected, because "a:b:c" has one part
    // too many. The posts are made apart from the run, hence the wait.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf(kReceiveCrawlingResultsPath).size() == 2; }));
    // The two posts can arrive in either order, so they are sorted by request id before the
    // checks.
    Json posted = Json::object();
    for (const auto& request : requestsOf(kReceiveCrawlingResultsPath))
        posted[request.json()["request_id"].template get<std::string>()] = request.json()["data"];
    ASSERT_TRUE(posted.contains("r1") && posted.contains("r2"));
    EXPECT_EQ(posted["r1"].size(), 5u);
    EXPECT_EQ(posted["r2"].size(), 2u);
    // The texts are keyed by number, and this one is what TestReader answers for the first
    // source's address.
    EXPECT_EQ(posted["r2"]["1"], "正文 https://s.test/1");
    EXPECT_TRUE(log.text().contains(QString::fromUtf8("无效的后端数据格式: RequestID: \"a:b:c\"")));
}

} // namespace
} // namespace ltt::creation::test
