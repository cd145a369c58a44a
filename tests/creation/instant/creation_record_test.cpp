/*
 * Checks that creation records survive the trip from JSON to typed fields and back, and that bad
 * input is refused with a message naming the key or the record. The early tests look at single
 * fields and at texts that hold JSON of their own, such as search sources, videos, charts and card
 * requests. The later ones compare whole written records byte for byte and failure messages word
 * for word. Most failure cases start from a complete creation, spoil one place in a fresh copy and
 * read it, so that one change alone explains the result.
 */
#include "creation/instant/creation_record.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

// Returns a newly parsed object on each call, so a test may damage it freely. It mixes nulls,
// missing keys and fractions such as 2.9 and 512.7, which a fully filled record would not
// exercise.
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
    // Counts and sizes are cut towards zero, not rounded: 2.9 becomes 2 and 512.7 becomes 512.
    // final_deduction_power keeps its fraction, 1.5.
    const QdwIMAiRagCreation record = QdwIMAiRagCreation::fromJson(fullCreationJson());
    EXPECT_EQ(record.pixabaySearchCount, 2);
    // A negative score is kept as it is and not turned into an empty value.
    EXPECT_EQ(record.aiScore, -1);
    ASSERT_TRUE(record.callRecord);
    EXPECT_EQ(record.callRecord->finalDeductionPower, 1.5);
    // Both lists are optional and are dereferenced below, so the test has to stop here if either
    // is absent.
    ASSERT_TRUE(record.attachments && record.images);
    // The JSON key is media_url although the field is called resourceURL.
    EXPECT_EQ(record.attachments->front().resourceURL, QStringLiteral("https://p.test/a.png"));
    EXPECT_EQ(record.images->front().width, 512);

    const Json written = record.toJson();
    // All 27 keys are written, including those whose value is null. The same holds for nested
    // records: the picture was read from 5 keys and is written with 15.
    ASSERT_EQ(written.size(), 27u);
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    // Iteration follows the order in which the keys were written, so these positions pin that
    // order. Index 10 is the eleventh key.
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys[10], "pixabay_search_count");
    EXPECT_EQ(keys.back(), "generation_images");
    EXPECT_EQ(written["generation_images"][0].size(), 15u);
    EXPECT_EQ(written["attachments"][0].size(), 6u);
    // Equality holds although the input had fractions, because the comparison is with the record
    // already read, whose numbers were cut before writing.
    EXPECT_EQ(QdwIMAiRagCreation::fromJson(written), record);
    EXPECT_TRUE(textForm(record).startsWith(QStringLiteral("QdwIMAiRagCreation(id: 41, userId: u")));
    EXPECT_TRUE(textForm(record).contains(QStringLiteral(", images: [QdwIMAiRagCreationImage(id: g1")));
}

TEST(CreationRecordTest, aValueOfTheWrongKindMakesTheRecordUnreadable)
{
    // Each entry breaks one thing: a required key is removed, or a value gets the wrong kind.
    // Numbers are not turned into texts, nor texts into numbers or booleans, and a fault in a
    // nested record makes the whole creation unreadable.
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
        // A fresh object for each entry keeps an earlier break from causing a later failure.
        Json json = fullCreationJson();
        breakIt(json);
        EXPECT_ANY_THROW((void)QdwIMAiRagCreation::fromJson(json)) << json.dump();
    }
    // The id alone is enough to read a creation. Missing lists stay absent, which is different
    // from being present but empty.
    Json minimal = {{"id", "1"}};
    const QdwIMAiRagCreation bare = QdwIMAiRagCreation::fromJson(minimal);
    EXPECT_FALSE(bare.images);
    EXPECT_FALSE(bare.attachments);
}

TEST(CreationRecordTest, decodedTextFieldsFollowTheirRules)
{
    // The first source has every key but the snippet, while the second has no name, a null snippet
    // and no images. Both are readable, because index is the key that must be there.
    const std::vector<SearchContext> contexts = readSearchContexts(
        QStringLiteral(R"([{"name":"甲","url":"https://a.test","index":1,"images":["https://a.test/1.png","https://a.test/2.png"]},
                           {"url":"https://b.test","snippet":null,"index":2}])"));
    ASSERT_EQ(contexts.size(), 2u);
    EXPECT_EQ(contexts[1].snippet, QString());
    EXPECT_FALSE(contexts[1].images);
    // The pictures of all sources are joined into one list, each paired with the url of the source
    // it came from. The first source gives two and the second, without images, gives none.
    const std::vector<ReferenceImage> pictures = contextReferenceImages(contexts);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1], (ReferenceImage {QStringLiteral("https://a.test/2.png"), QStringLiteral("https://a.test")}));

    // A missing index and a number among the images are both errors; neither source is silently
    // skipped.
    EXPECT_ANY_THROW((void)readSearchContexts(QStringLiteral(R"([{"url":"https://a.test"}])")));
    EXPECT_ANY_THROW((void)readSearchContexts(QStringLiteral(R"([{"index":1,"images":[3]}])")));
    // The text null, with or without blanks around it, and an empty text all mean that there is no
    // payload, and none of them throws.
    EXPECT_FALSE(readContextsPayload(QStringLiteral("null")));
    EXPECT_FALSE(readContextsPayload(QStringLiteral(" null ")));
    EXPECT_FALSE(readContextsPayload(QString()));

    // largeImageURL becomes the picture's url and pageURL its website.
    EXPECT_EQ(readPixabayImages(QStringLiteral(R"([{"largeImageURL":"l","pageURL":"p"}])")).front(),
              (ReferenceImage {QStringLiteral("l"), QStringLiteral("p")}));
    // The thumbnail is read from the medium size; the large size needs nothing but its url.
    const QString video = QStringLiteral(
        R"([{"pageURL":"p","videos":{"large":{"url":"L"},"medium":{"url":"M","thumbnail":"T","width":640,"height":360}}}])");
    EXPECT_EQ(readPixabayVideos(video).front().thumbnailUrl, QStringLiteral("T"));
    // QString::replace changes the string itself, so it works on a copy. The width turns from 640
    // into the text "640", which is enough to make the video unreadable.
    QString badVideo = video;
    EXPECT_ANY_THROW((void)readPixabayVideos(badVideo.replace(QStringLiteral("640"), QStringLiteral("\"640\""))));

    // The chart's data field holds the text of the whole chart object, not just the value under
    // its "data" key.
    const std::vector<ChartRecord> charts = readCharts(QStringLiteral(R"([{"chart_type":"bar","data":[1]}])"));
    EXPECT_EQ(charts.front().chartType, QStringLiteral("bar"));
    EXPECT_EQ(charts.front().data, QStringLiteral(R"({"chart_type":"bar","data":[1]})"));

    // Reading what toJson wrote gives an equal request. In the last check only inputs differs in
    // kind: it must be an object, and an empty array is not accepted in its place.
    const CardRequest request = readCardRequest(
        QStringLiteral(R"({"card_id":"c","raw_text":"r","inputs":{"model":"DeepSeek-R1"},"response_mode":"streaming","user":"u"})"));
    EXPECT_EQ(CardRequest::fromJson(request.toJson()), request);
    EXPECT_ANY_THROW((void)readCardRequest(QStringLiteral(R"({"card_id":"c","raw_text":"r","inputs":[],"response_mode":"s","user":"u"})")));
}

} // namespace
} // namespace ltt::creation

namespace ltt::creation {
namespace {

// Every key of a creation, with a call record, an attachment and a generated picture, in the
// order the record writes them.
constexpr const char* kFullCreation =
    R"({"id":"41","user_id":"u","call_record_id":"c","status":"done","creation_mode":"pro",)"
    R"("original_theme":"话题","optimize_theme":"更好的话题","pixabay_images":"[]","output_text":"正文",)"
    R"("re_editor_text":"改","pixabay_search_count":2,"pixabay_videos":"[]","pixabay_search_video_count":0,)"
    R"("contexts":"[]","optimize_contexts":"[]","created_at":"2024-05-01T10:00:00Z","charts":"[]",)"
    R"("charts_create_count":1,"ai_score":-1,"chart_call_record_id":"cc","score_charts":"[]",)"
    R"("score_charts_create_count":0,"score_chart_call_record_id":"sc","enable_image_generation":true,)"
    R"("call_record":{"id":"c","user_id":"u","card_id":"k","status":"succeeded","theme":"t","like":0,)"
    R"("valid_generate_chars":3,"final_deduction_power":1.5,"raw_request":"{}","raw_response":"[]","created_at":"1"},)"
    R"("attachments":[{"id":"a1","user_id":"u","rag_creation_id":"41","media_type":"image",)"
    R"("media_url":"https://p.test/a.png","created_at":"2024-05-01"}],)"
    R"("generation_images":[{"id":"g1","user_id":"u","rag_creation_id":"41","image_id":"p1","prompt":"猫",)"
    R"("status":"processing","task_id":"t1","image_url":"img/1.png","error_message":"","width":512,"height":256,)"
    R"("retry_count":1,"last_retry_time":"2024-05-02","created_at":"2024-05-01","updated_at":"2024-05-03"}]})";

// Turns a failed read into its message so that rows can compare plain strings. When nothing is
// thrown it returns "(read)", which matches no expected message, so an input that is wrongly
// accepted shows up as a failed comparison. Exceptions not derived from std::exception pass
// through.
std::string creationFailure(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(read)";
}

TEST(CreationRecordBytes, aFullCreationIsWrittenByteForByteAndAMinimalOneWritesNulls)
{
    // The source text has no blanks and only whole numbers for the counts, so nothing is cut or
    // reformatted on the way. Any change in key order, spacing or escaping shows up here.
    EXPECT_EQ(jsonBytes(QdwIMAiRagCreation::fromJson(Json::parse(kFullCreation)).toJson()), QByteArray(kFullCreation));
    // A key that is missing and a key that is null give the same output: both are written as null.
    // After this trip the two can no longer be told apart.
    EXPECT_EQ(jsonBytes(QdwIMAiRagCreation::fromJson(Json::parse(R"({"id":"1","status":null})")).toJson()),
              QByteArray(R"({"id":"1","user_id":null,"call_record_id":null,"status":null,"creation_mode":null,)"
                         R"("original_theme":null,"optimize_theme":null,"pixabay_images":null,"output_text":null,)"
                         R"("re_editor_text":null,"pixabay_search_count":null,"pixabay_videos":null,)"
                         R"("pixabay_search_video_count":null,"contexts":null,"optimize_contexts":null,)"
                         R"("created_at":null,"charts":null,"charts_create_count":null,"ai_score":null,)"
                         R"("chart_call_record_id":null,"score_charts":null,"score_charts_create_count":null,)"
                         R"("score_chart_call_record_id":null,"enable_image_generation":null,"call_record":null,)"
                         R"("attachments":null,"generation_images":null})"));
    // Empty texts stay empty and do not become null, while the keys that were not given do. The
    // width 7.9 is written as 7.
    EXPECT_EQ(jsonBytes(QdwIMAiRagCreationImage::fromJson(
                            Json::parse(R"({"id":"g","image_id":"p","prompt":"","status":"","width":7.9})"))
                            .toJson()),
              QByteArray(R"({"id":"g","user_id":null,"rag_creation_id":null,"image_id":"p","prompt":"","status":"",)"
                         R"("task_id":null,"image_url":null,"error_message":null,"width":7,"height":null,)"
                         R"("retry_count":null,"last_retry_time":null,"created_at":null,"updated_at":null})"));
    // The request is already in the order in which it is written, so the bytes can be compared
    // directly.
    const char* request = R"({"card_id":"c","raw_text":"r","inputs":{"model":"m"},"response_mode":"streaming","user":"u"})";
    EXPECT_EQ(jsonBytes(readCardRequest(QString::fromUtf8(request)).toJson()), QByteArray(request));
}

TEST(CreationRecordBytes, aFailedReadNamesTheKeyOrTheRecordInItsOwnWords)
{
    // The function gets the whole creation by reference, so a row can change a nested value or, as
    // the last one does, replace the creation with an array.
    struct Row {
        std::function<void(Json&)> spoil;
        const char* message;
    };
    // A null id is reported like a missing one, while a wrong kind has its own message. List items
    // and nested records that are no objects are named by what they are, not by a key. The call
    // record differs in one point: its missing theme is reported as "not a text", whereas the
    // attachment's missing media_url is "not present".
    const std::vector<Row> rows {
        {[](Json& c) { c.erase("id"); }, R"("id" is not present)"},
        {[](Json& c) { c["id"] = nullptr; }, R"("id" is not present)"},
        {[](Json& c) { c["id"] = 41; }, R"("id" is not a text)"},
        {[](Json& c) { c["status"] = 3; }, R"("status" is not a text)"},
        {[](Json& c) { c["ai_score"] = "73"; }, R"("ai_score" is not a number)"},
        {[](Json& c) { c["enable_image_generation"] = "true"; }, R"("enable_image_generation" is not true or false)"},
        {[](Json& c) { c["attachments"] = Json::object(); }, R"("attachments" is not a list)"},
        {[](Json& c) { c["attachments"][0] = 1; }, "an attachment is not an object"},
        {[](Json& c) { c["attachments"][0].erase("media_url"); }, R"("media_url" is not present)"},
        {[](Json& c) { c["generation_images"][0] = "p"; }, "a generated picture is not an object"},
        {[](Json& c) { c["generation_images"][0]["width"] = "5"; }, R"("width" is not a number)"},
        {[](Json& c) { c["call_record"] = 1; }, "the call record is not an object"},
        {[](Json& c) { c["call_record"].erase("theme"); }, R"("theme" is not a text)"},
        {[](Json& c) { c = Json::array(); }, "a creation is not an object"},
    };
    for (const Row& row : rows) {
        // Parsed again for each row, since spoil changes the object.
        Json creation = Json::parse(kFullCreation);
        row.spoil(creation);
        EXPECT_EQ(creationFailure([&] { (void)QdwIMAiRagCreation::fromJson(creation); }), row.message) << row.message;
    }

    // The text is checked from the outside in: it must be JSON, then a list, then each item an
    // object, and only then are the keys looked at. An images value that is no list and a list
    // with a wrong item have separate messages.
    const std::vector<std::pair<const char*, const char*>> texts {
        {R"([{"url":"u"}])", R"("index" is not present)"},
        {R"([{"index":1,"name":2}])", R"("name" is not a text)"},
        {R"([{"index":1,"images":3}])", R"("images" is not a list)"},
        {R"([{"index":1,"images":[3]}])", R"("images" is not a list of texts)"},
        {R"([{"index":"1"}])", R"("index" is not a number)"},
        {R"([1])", "a search source is not an object"},
        {R"({})", "the search sources is not a list"},
        {R"([)", "the search sources is not JSON"},
    };
    for (const auto& [text, message] : texts)
        EXPECT_EQ(creationFailure([&] { (void)readSearchContexts(QString::fromUtf8(text)); }), message) << text;

    // A missing inputs and an inputs of the wrong kind share one message, while card_id has a
    // message for each case.
    const std::vector<std::pair<const char*, const char*>> requests {
        {R"({"card_id":"c","raw_text":"r","inputs":[],"response_mode":"s","user":"u"})", R"("inputs" is not an object)"},
        {R"({"card_id":"c","raw_text":"r","response_mode":"s","user":"u"})", R"("inputs" is not an object)"},
        {R"({"raw_text":"r","inputs":{},"response_mode":"s","user":"u"})", R"("card_id" is not present)"},
        {R"({"card_id":1,"raw_text":"r","inputs":{},"response_mode":"s","user":"u"})", R"("card_id" is not a text)"},
        {R"([])", "a card request is not an object"},
    };
    for (const auto& [text, message] : requests)
        EXPECT_EQ(creationFailure([&] { (void)readCardRequest(QString::fromUtf8(text)); }), message) << text;
}

TEST(CreationRecordBytes, pictureVideoAndChartReadersKeepTheirValuesAndNameTheKeyInTheirOwnWords)
{
    // Keys that the record does not use, here width, are ignored, and the order of the keys does
    // not matter. An empty url is accepted, because the key is present and holds a text.
    const std::vector<ReferenceImage> pictures = readReferenceImages(
        QStringLiteral(R"([{"url":"https://a.test/1.png","website":"https://a.test","width":3},{"website":"w","url":""}])"));
    EXPECT_EQ(pictures, (std::vector<ReferenceImage> {{QStringLiteral("https://a.test/1.png"), QStringLiteral("https://a.test")},
                                                      {QString(), QStringLiteral("w")}}));
    EXPECT_EQ(readPixabayImages(QStringLiteral(R"([{"id":1,"pageURL":"p","largeImageURL":"l","webformatURL":"s"}])")),
              (std::vector<ReferenceImage> {{QStringLiteral("l"), QStringLiteral("p")}}));
    // The width is 2 to the power of 63, one more than a signed 64-bit integer can hold, and the
    // height is negative. Both pass, because they only have to be integers and are not part of the
    // resulting record. The empty "small" entry is ignored.
    const std::vector<PixabayVideo> videos = readPixabayVideos(QStringLiteral(
        R"([{"id":9,"pageURL":"p","videos":{"large":{"url":"L","width":1920},"medium":{"url":"M","thumbnail":"T",)"
        R"("width":9223372036854775808,"height":-1},"small":{}}}])"));
    EXPECT_EQ(videos, (std::vector<PixabayVideo> {{QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("p")}}));
    // The options keep z before a and the numbers keep their form, so the stored text follows the
    // order of the input instead of sorting the keys.
    const std::vector<ChartRecord> charts =
        readCharts(QStringLiteral(R"([{"title":"t","chart_type":"bar","data":[1,2.5,null],"options":{"z":1,"a":"x"}}])"));
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0].chartType, QStringLiteral("bar"));
    EXPECT_EQ(charts[0].data, QStringLiteral(R"({"title":"t","chart_type":"bar","data":[1,2.5,null],"options":{"z":1,"a":"x"}})"));

    // Names the reader for each row, so that one table can cover four functions with different
    // return types; the results are discarded and only the message counts.
    enum Reader { Pictures, PixabayPictures, Videos, Charts };
    const auto failure = [](Reader reader, const char* text) {
        const QString json = QString::fromUtf8(text);
        return creationFailure([&] {
            switch (reader) {
            case Pictures: (void)readReferenceImages(json); break;
            case PixabayPictures: (void)readPixabayImages(json); break;
            case Videos: (void)readPixabayVideos(json); break;
            case Charts: (void)readCharts(json); break;
            }
        });
    };
    // Each video row fills in the keys that the row before it lacked, which also pins the order of
    // the checks: large url, medium url, thumbnail, pageURL, width, height. A row with both a bad
    // pageURL and a bad large url therefore reports the large url. Nested urls are named by their
    // full path, width and height by the key alone. A width of 6.5 is refused, unlike the counts
    // of a creation, which are cut.
    const struct {
        Reader reader;
        const char* text;
        const char* message;
    } rows[] = {
        {Pictures, R"([{"url":"u"}])", R"("website" is not present)"},
        {Pictures, R"([{"url":null,"website":"w"}])", R"("url" is not present)"},
        {Pictures, R"([{"url":1,"website":"w"}])", R"("url" is not a text)"},
        {Pictures, R"([{"url":"u","website":"w"},1])", "a picture is not an object"},
        {Pictures, R"({})", "the pictures is not a list"},
        {Pictures, R"([)", "the pictures is not JSON"},
        {PixabayPictures, R"([{"pageURL":"p"}])", R"("largeImageURL" is not present)"},
        {PixabayPictures, R"([{"largeImageURL":"l","pageURL":2}])", R"("pageURL" is not a text)"},
        {PixabayPictures, R"(["x"])", "a Pixabay picture is not an object"},
        {Videos, R"([3])", "a Pixabay video is not an object"},
        {Videos, R"([{}])", R"("videos.large.url" is not a text)"},
        {Videos, R"([{"videos":5}])", R"("videos.large.url" is not a text)"},
        {Videos, R"([{"videos":{"large":{"url":null}}}])", R"("videos.large.url" is not a text)"},
        {Videos, R"([{"videos":{"large":{"url":"L"},"medium":5}}])", R"("videos.medium.url" is not a text)"},
        {Videos, R"([{"videos":{"large":{"url":"L"},"medium":{"url":"M"}}}])", R"("videos.medium.thumbnail" is not a text)"},
        {Videos, R"([{"videos":{"large":{"url":"L"},"medium":{"url":"M","thumbnail":"T"}}}])", R"("pageURL" is not a text)"},
        {Videos, R"([{"pageURL":"p","videos":{"large":{"url":"L"},"medium":{"url":"M","thumbnail":"T"}}}])", R"("width" is not an integer)"},
        {Videos, R"([{"pageURL":"p","videos":{"large":{"url":"L"},"medium":{"url":"M","thumbnail":"T","width":"6"}}}])", R"("width" is not an integer)"},
        {Videos, R"([{"pageURL":"p","videos":{"large":{"url":"L"},"medium":{"url":"M","thumbnail":"T","width":6.5}}}])", R"("width" is not an integer)"},
        {Videos, R"([{"pageURL":"p","videos":{"large":{"url":"L"},"medium":{"url":"M","thumbnail":"T","width":6}}}])", R"("height" is not an integer)"},
        {Videos, R"([{"pageURL":1,"videos":{"large":{"url":2},"medium":{"url":"M","thumbnail":"T","width":6,"height":1}}}])", R"("videos.large.url" is not a text)"},
        {Charts, R"([{"data":1}])", R"("chart_type" is not present)"},
        {Charts, R"([{"chart_type":1}])", R"("chart_type" is not a text)"},
        {Charts, R"([[]])", "a chart is not an object"},
        {Charts, R"({})", "the charts is not a list"},
    };
    // The input text is printed on failure, because several rows expect the same message and it
    // alone would not tell which one failed.
    for (const auto& row : rows)
        EXPECT_EQ(failure(row.reader, row.text), row.message) << row.text;
}

} // namespace
} // namespace ltt::creation
