#include "creation/instant/creation_record.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

Json fullCreationJson()
{
    return Json::parse(R"({
      "id": "41", "user_id": "u", "call_record_id": "c", "status": "done", "creation_mode": "pro",
      "original_theme": "话题", "optimize_theme": "更好的话题", "pixabay_images": "[]", "output_text": "正文",
      "re_editor_text": null, "pixabay_search_count": 2.9, "pixabay_videos": null,
      "pixabay_search_video_count": 0, "contexts": "[]", "optimize_contexts": "[]",
      "created_at": "2024-05-01T10:00:00Z", "charts": null, "charts_create_count": 1, "ai_score": -1,
      "chart_call_record_id": null, "score_charts": null, "score_charts_create_count": 0,
      "score_chart_call_record_id": null, "enable_image_generation": true,
      "call_record": {"id": "c", "user_id": "u", "card_id": "k", "status": "succeeded", "theme": "t",
                      "like": 0, "valid_generate_chars": 3, "final_deduction_power": 1.5,
                      "raw_request": "{}", "raw_response": "[]", "created_at": "1"},
      "attachments": [{"id": "a1", "user_id": null, "rag_creation_id": "41", "media_type": "image",
                       "media_url": "https://p.test/a.png", "created_at": null}],
      "generation_images": [{"id": "g1", "image_id": "p1", "prompt": "猫", "status": "processing", "width": 512.7}]
    })");
}

TEST(CreationRecordTest, readsEveryFieldTruncatesNumbersAndWritesTheSameKeysBack)
{
    const QdwIMAiRagCreation record = QdwIMAiRagCreation::fromJson(fullCreationJson());
    EXPECT_EQ(record.pixabaySearchCount, 2);
    EXPECT_EQ(record.aiScore, -1);
    ASSERT_TRUE(record.callRecord);
    EXPECT_EQ(record.callRecord->finalDeductionPower, 1.5);
    ASSERT_TRUE(record.attachments && record.images);
    EXPECT_EQ(record.attachments->front().resourceURL, QStringLiteral("https://p.test/a.png"));
    EXPECT_EQ(record.images->front().width, 512);

    const Json written = record.toJson();
    ASSERT_EQ(written.size(), 27u);
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys[10], "pixabay_search_count");
    EXPECT_EQ(keys.back(), "generation_images");
    EXPECT_EQ(written["generation_images"][0].size(), 15u);
    EXPECT_EQ(written["attachments"][0].size(), 6u);
    EXPECT_EQ(QdwIMAiRagCreation::fromJson(written), record);
    EXPECT_TRUE(textForm(record).startsWith(QStringLiteral("QdwIMAiRagCreation(id: 41, userId: u")));
    EXPECT_TRUE(textForm(record).contains(QStringLiteral(", images: [QdwIMAiRagCreationImage(id: g1")));
}

TEST(CreationRecordTest, aValueOfTheWrongKindMakesTheRecordUnreadable)
{
    const std::vector<std::function<void(Json&)>> breaks = {
        [](Json& j) { j.erase("id"); },
        [](Json& j) { j["id"] = 41; },
        [](Json& j) { j["status"] = 3; },
        [](Json& j) { j["ai_score"] = "73"; },
        [](Json& j) { j["enable_image_generation"] = "true"; },
        [](Json& j) { j["attachments"][0].erase("media_url"); },
        [](Json& j) { j["generation_images"] = Json::object(); },
        [](Json& j) { j["call_record"].erase("theme"); },
    };
    for (const auto& breakIt : breaks) {
        Json json = fullCreationJson();
        breakIt(json);
        EXPECT_ANY_THROW((void)QdwIMAiRagCreation::fromJson(json)) << json.dump();
    }
    Json minimal = {{"id", "1"}};
    const QdwIMAiRagCreation bare = QdwIMAiRagCreation::fromJson(minimal);
    EXPECT_FALSE(bare.images);
    EXPECT_FALSE(bare.attachments);
}

TEST(CreationRecordTest, decodedTextFieldsFollowTheirRules)
{
    const std::vector<SearchContext> contexts = readSearchContexts(
        QStringLiteral(R"([{"name":"甲","url":"https://a.test","index":1,"images":["https://a.test/1.png","https://a.test/2.png"]},
                           {"url":"https://b.test","snippet":null,"index":2}])"));
    ASSERT_EQ(contexts.size(), 2u);
    EXPECT_EQ(contexts[1].snippet, QString());
    EXPECT_FALSE(contexts[1].images);
    const std::vector<ReferenceImage> pictures = contextReferenceImages(contexts);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1], (ReferenceImage {QStringLiteral("https://a.test/2.png"), QStringLiteral("https://a.test")}));

    EXPECT_ANY_THROW((void)readSearchContexts(QStringLiteral(R"([{"url":"https://a.test"}])")));
    EXPECT_ANY_THROW((void)readSearchContexts(QStringLiteral(R"([{"index":1,"images":[3]}])")));
    EXPECT_FALSE(readContextsPayload(QStringLiteral("null")));
    EXPECT_FALSE(readContextsPayload(QStringLiteral(" null ")));
    EXPECT_FALSE(readContextsPayload(QString()));

    EXPECT_EQ(readPixabayImages(QStringLiteral(R"([{"largeImageURL":"l","pageURL":"p"}])")).front(),
              (ReferenceImage {QStringLiteral("l"), QStringLiteral("p")}));
    const QString video = QStringLiteral(
        R"([{"pageURL":"p","videos":{"large":{"url":"L"},"medium":{"url":"M","thumbnail":"T","width":640,"height":360}}}])");
    EXPECT_EQ(readPixabayVideos(video).front().thumbnailUrl, QStringLiteral("T"));
    QString badVideo = video;
    EXPECT_ANY_THROW((void)readPixabayVideos(badVideo.replace(QStringLiteral("640"), QStringLiteral("\"640\""))));

    const std::vector<ChartRecord> charts = readCharts(QStringLiteral(R"([{"chart_type":"bar","data":[1]}])"));
    EXPECT_EQ(charts.front().chartType, QStringLiteral("bar"));
    EXPECT_EQ(charts.front().data, QStringLiteral(R"({"chart_type":"bar","data":[1]})"));

    const CardRequest request = readCardRequest(
        QStringLiteral(R"({"card_id":"c","raw_text":"r","inputs":{"model":"DeepSeek-R1"},"response_mode":"streaming","user":"u"})"));
    EXPECT_EQ(CardRequest::fromJson(request.toJson()), request);
    EXPECT_ANY_THROW((void)readCardRequest(QStringLiteral(R"({"card_id":"c","raw_text":"r","inputs":[],"response_mode":"s","user":"u"})")));
}

} // namespace
} // namespace ltt::creation
