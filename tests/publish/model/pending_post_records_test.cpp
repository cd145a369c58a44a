/*
 * Checks the records of pending posts and publish jobs, which turn the back end's JSON into typed
 * values and back. Many tests take a valid document, either made by a LocalBackend through post()
 * or kept here as text, change one key and look at whether fromJson() accepts it, what value comes
 * out or what the error says. Others write a record with toJson() and compare it with what was
 * read, as Json or byte for byte. Together they fix the wire format: which keys may be absent or
 * null, which kinds are converted, and the order of the keys.
 */
#include "local-backend/pending_post_routes.h"
#include "local-backend/workspace_routes.h"
#include "publish/model/pending_post_records.h"
#include "publish/model/publish_job.h"

#include <gtest/gtest.h>

#include <functional>

namespace ltt::publish::test {
namespace {

using backend::LocalBackend;
using backend::PendingPostRoutes;

// Pending posts of every platform as the local back end makes them, with an embedded account.
class PendingPostJsonTest : public ::testing::Test {
protected:
    // word picks the kind of post and platform the kind of its account; the two differ for some,
    // as with bjh and baijiahao. The post refers to view 77 and to the id the back end gave the
    // account, so both are added first. The cookie text is a marker that later tests look for in
    // the account embedded in the post.
    Json post(const std::string& word, const std::string& platform)
    {
        backend::WorkspaceRoutes::addView(m_backend, Json {{"id", "77"}, {"name", "标题"}, {"cover_type", 3}});
        const Json account = PendingPostRoutes::addAccount(m_backend, LocalBackend::kDemoUserId,
                                                           Json {{"platform", platform}, {"cookie", "secret-blob"}});
        return PendingPostRoutes::addPendingPost(m_backend, word, "77", account["id"].get<std::string>());
    }
    // Gives the value itself, for tests where a failed read is not the subject. A failure throws,
    // as an ASSERT cannot be used in a function that returns a value, and GoogleTest reports the
    // exception as a failure of the test.
    template <typename Record>
    Record read(const Json& json)
    {
        auto record = Record::fromJson(json);
        if (!record.ok())
            throw std::runtime_error(record.error().message.toStdString());
        return std::move(record).value();
    }

    LocalBackend m_backend;
};

// Two round trips for two different losses. JSON to record to JSON shows that no key is dropped,
// added or changed; record to JSON to record shows that what was written can be read and gives an
// equal value. The ASSERT lines leave only this function, so the caller goes on with the next
// platform.
template <typename Record>
void expectRoundTrip(const Json& json)
{
    auto record = Record::fromJson(json);
    ASSERT_TRUE(record.ok()) << record.error().message.toStdString();
    const Json written = record->toJson();
    EXPECT_EQ(written, json);
    auto again = Record::fromJson(written);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), record.value());
}

TEST_F(PendingPostJsonTest, everyPlatformReadsWhatItWritesInTheSameKeyOrder)
{
    expectRoundTrip<ViewBjhEntity>(post("bjh", "baijiahao"));
    expectRoundTrip<ViewToutiaoEntity>(post("toutiao", "toutiao"));
    expectRoundTrip<ViewXhsEntity>(post("xhs", "xiaohongshu"));
    expectRoundTrip<ViewZhihuEntity>(post("zhihu", "zhihu"));
    expectRoundTrip<ViewDouyinEntity>(post("douyin", "douyin"));
    expectRoundTrip<ViewKuaishouEntity>(post("kuaishou", "kuaishou"));
    expectRoundTrip<ViewShipinhaoEntity>(post("shipinhao", "shipinhao"));
}

// One change to a valid pending post and what reading it gives.
struct ReadCase {
    const char* name;
    const char* word;
    const char* platform;
    std::function<void(Json&)> change;
    bool reads;
    std::function<void(const PendingPost&)> check = [](const PendingPost&) {};
};

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from
// ::testing::Test and a second copy of that base would make the class ambiguous.
class PendingPostReadTest : public PendingPostJsonTest, public ::testing::WithParamInterface<ReadCase> {};

// Gives the three readers one return type, so a case need not know which record it reads. wrap
// passes an error on and puts a value into the PendingPost variant. Any word but bjh and zhihu is
// read as a Douyin post, so a case for another platform needs its own branch here.
Result<PendingPost> readAny(const std::string& word, const Json& json)
{
    const auto wrap = [](auto result) -> Result<PendingPost> {
        if (!result.ok())
            return result.error();
        return PendingPost(std::move(result).value());
    };
    if (word == "bjh")
        return wrap(ViewBjhEntity::fromJson(json));
    if (word == "zhihu")
        return wrap(ViewZhihuEntity::fromJson(json));
    return wrap(ViewDouyinEntity::fromJson(json));
}

TEST_P(PendingPostReadTest, readsStrictly)
{
    const ReadCase& c = GetParam();
    Json json = post(c.word, c.platform);
    c.change(json);
    const Result<PendingPost> read = readAny(c.word, json);
    ASSERT_EQ(read.ok(), c.reads) << (read.ok() ? std::string() : read.error().message.toStdString());
    if (read.ok())
        c.check(read.value());
}

// These return a copy, and std::get throws if the variant holds another kind of post. A reference
// into the returned post lasts only until the end of the full expression, so a check that keeps
// one has to store the copy first.
const auto bjh = [](const PendingPost& post) { return std::get<ViewBjhEntity>(post); };
const auto douyin = [](const PendingPost& post) { return std::get<ViewDouyinEntity>(post); };

// The cases mark where reading gives way and where it does not. A number with a fraction is cut
// and not rounded, 3.9 to 3, but true is not taken for 1. A required key such as cover_type fails
// both when missing and when null. The media list is absent in both of these cases, but an empty
// array is a list that is present and has no elements. Text that holds JSON or a time passes
// through untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingPostReadTest,
    ::testing::Values(
        ReadCase {"coverTypeFloatIsCut", "bjh", "baijiahao", [](Json& j) { j["cover_type"] = 3.9; }, true,
                  [](const PendingPost& p) { EXPECT_EQ(bjh(p).coverType, 3); }},
        ReadCase {"coverTypeMissingFails", "bjh", "baijiahao", [](Json& j) { j.erase("cover_type"); }, false},
        ReadCase {"coverTypeNullFails", "bjh", "baijiahao", [](Json& j) { j["cover_type"] = nullptr; }, false},
        ReadCase {"customCovers", "bjh", "baijiahao", [](Json& j) { j["cover_type"] = -1; }, true,
                  [](const PendingPost& p) { EXPECT_EQ(coverTypeFromWire(bjh(p).coverType), CoverType::Custom); }},
        ReadCase {"mediaNullIsAbsentAndWritesNull", "bjh", "baijiahao", [](Json& j) { j["bjh_view_media"] = nullptr; },
                  true,
                  [](const PendingPost& p) {
                      EXPECT_FALSE(bjh(p).viewBjhMedia.has_value());
                      // Absent is written as an explicit null; the key itself stays in the output.
                      EXPECT_TRUE(bjh(p).toJson()["bjh_view_media"].is_null());
                  }},
        ReadCase {"mediaMissingIsAbsent", "bjh", "baijiahao", [](Json& j) { j.erase("bjh_view_media"); }, true,
                  [](const PendingPost& p) { EXPECT_FALSE(bjh(p).viewBjhMedia.has_value()); }},
        ReadCase {"mediaEmptyIsAnEmptyList", "bjh", "baijiahao", [](Json& j) { j["bjh_view_media"] = Json::array(); },
                  true,
                  [](const PendingPost& p) {
                      ASSERT_TRUE(bjh(p).viewBjhMedia.has_value());
                      EXPECT_EQ(bjh(p).toJson()["bjh_view_media"], Json::array());
                  }},
        ReadCase {"mediaElementNotAnObjectFails", "bjh", "baijiahao",
                  [](Json& j) { j["bjh_view_media"] = Json::array({1}); }, false},
        ReadCase {"mediaElementWithoutUrlFails", "bjh", "baijiahao",
                  [](Json& j) {
                      j["bjh_view_media"] = Json::array({Json {{"id", "1"}, {"uuid", "u"}, {"bjh_view_id", "2"},
                                                               {"media_type", "image"}, {"description", ""},
                                                               {"sort_order", 0}}});
                  },
                  false},
        ReadCase {"zhihuWithoutCoverFails", "zhihu", "zhihu", [](Json& j) { j.erase("cover"); }, false},
        ReadCase {"zhihuEmptyCoverIsNoCover", "zhihu", "zhihu", [](Json& j) { j["cover"] = ""; }, true,
                  [](const PendingPost& p) { EXPECT_EQ(std::get<ViewZhihuEntity>(p).cover, QString()); }},
        ReadCase {"douyinPublicFloatIsCut", "douyin", "douyin", [](Json& j) { j["public"] = 1.0; }, true,
                  [](const PendingPost& p) { EXPECT_EQ(douyin(p).publicType, 1); }},
        ReadCase {"douyinPublicBooleanFails", "douyin", "douyin", [](Json& j) { j["public"] = true; }, false},
        ReadCase {"jsonTextIsKeptVerbatim", "douyin", "douyin", [](Json& j) { j["location"] = "{\"poi_id\":\"1\"}"; },
                  true,
                  [](const PendingPost& p) {
                      EXPECT_EQ(douyin(p).location, QStringLiteral("{\"poi_id\":\"1\"}"));
                      EXPECT_EQ(douyin(p).toJson()["location"], "{\"poi_id\":\"1\"}");
                  }},
        ReadCase {"delayAtIsKeptVerbatim", "douyin", "douyin", [](Json& j) { j["delay_at"] = "2024-05-01 08:00:00"; },
                  true,
                  [](const PendingPost& p) { EXPECT_EQ(douyin(p).delayAt, QStringLiteral("2024-05-01 08:00:00")); }},
        ReadCase {"jsonTextOfAnotherKindFails", "douyin", "douyin", [](Json& j) { j["topics"] = Json::array(); }, false},
        ReadCase {"videoMediaWithoutExtraCountsAsEmptyObject", "douyin", "douyin",
                  [](Json& j) {
                      // The row leaves out extra, which then reads as the text {}. The sort_order
                      // of 0.0 shows that a whole number written as a float is accepted in media
                      // rows too.
                      j["douyin_view_media"] = Json::array({Json {{"id", "1"}, {"uuid", "u"}, {"douyin_view_id", "2"},
                                                                 {"media_type", "video"}, {"media_url", "/v.mp4"},
                                                                 {"description", ""}, {"sort_order", 0.0}}});
                  },
                  true,
                  [](const PendingPost& p) {
                      EXPECT_EQ(douyin(p).viewDouyinMedia->front().extra, QStringLiteral("{}"));
                  }},
        ReadCase {"linkWithNullAccountHasNone", "douyin", "douyin",
                  [](Json& j) { j["douyin_view_cookies"][0]["from_cookie"] = nullptr; }, true,
                  [](const PendingPost& p) {
                      EXPECT_FALSE(douyin(p).viewDouyinCookies->front().platformEntity.has_value());
                  }},
        ReadCase {"linkWithEmbeddedAccount", "douyin", "douyin", [](Json&) {}, true,
                  [](const PendingPost& p) {
                      // The copy is kept in a variable because account refers into it. Taken
                      // straight from douyin(p), the reference would outlive the temporary post.
                      const ViewDouyinEntity read = douyin(p);
                      const auto& account = read.viewDouyinCookies->front().platformEntity;
                      ASSERT_TRUE(account.has_value());
                      EXPECT_EQ(account->cookie, QStringLiteral("secret-blob"));
                  }},
        ReadCase {"linkWithAccountOfAnotherKindFails", "douyin", "douyin",
                  [](Json& j) { j["douyin_view_cookies"][0]["from_cookie"] = "account"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PendingPostJsonTest, mediaOrderTakesPartInEqualityAndTextFormsHideCookies)
{
    const auto media = [](const char* id) {
        return Json {{"id", id}, {"uuid", "u"}, {"bjh_view_id", "2"}, {"media_type", "image"},
                     {"media_url", "https://img/1.png"}, {"description", ""}, {"sort_order", 0}};
    };
    Json json = post("bjh", "baijiahao");
    json["bjh_view_media"] = Json::array({media("1"), media("2")});
    const auto first = read<ViewBjhEntity>(json);
    json["bjh_view_media"] = Json::array({media("2"), media("1")});
    const auto swapped = read<ViewBjhEntity>(json);
    EXPECT_NE(first, swapped);
    EXPECT_NE(hashValue(first), hashValue(swapped));

    EXPECT_TRUE(textForm(first.viewBjhMedia->front()).startsWith(QStringLiteral("ViewBjhMedia(id: 1, uuid: u, bjhViewID: 2")));
    const QString postText = textForm(first);
    EXPECT_TRUE(postText.startsWith(QStringLiteral("ViewBjhEntity(id: "))) << postText.toStdString();
    EXPECT_FALSE(postText.contains(QStringLiteral("secret-blob")));
}

TEST(CoverTypeTest, wireValuesAndUnknownOnesAsSingle)
{
    // The last two rows, 2 and 7, are no known wire values and fall back to Single. Such a value
    // does not survive a trip through the enum, as 7 and 1 end as the same type.
    const std::vector<std::pair<qint64, CoverType>> rows {{1, CoverType::Single}, {3, CoverType::Triple},
                                                          {0, CoverType::None},   {-1, CoverType::Custom},
                                                          {2, CoverType::Single}, {7, CoverType::Single}};
    for (const auto& [wire, type] : rows)
        EXPECT_EQ(coverTypeFromWire(wire), type) << wire;
    EXPECT_EQ(coverTypeToWire(CoverType::Custom), -1);
}

TEST(PublishJobTest, aJobWithOnlyIdAndStatusWritesTenNulls)
{
    auto job = PublishJob::fromJson(Json {{"id", "9"}, {"status", "pending"}});
    ASSERT_TRUE(job.ok());
    EXPECT_FALSE(job->selected.has_value());
    // A job built in code starts with selected as false, while one read without the key has it
    // absent. The two must not be confused, as the second is written as null.
    EXPECT_EQ(PublishJob {}.selected, std::optional<bool>(false));
    // The ten are seven view ids plus completed_at, publish_data and selected. The line breaks
    // inside the raw text fall between the keys, where the parser ignores them.
    EXPECT_EQ(job->toJson(), Json::parse(R"({"id":"9","status":"pending","zhihu_view_id":null,"xhs_view_id":null,
        "toutiao_view_id":null,"shipinhao_view_id":null,"douyin_view_id":null,"kuaishou_view_id":null,
        "bjh_view_id":null,"completed_at":null,"publish_data":null,"selected":null})"));
    // In sorted order bjh_view_id would come first, so id at the front shows that keys keep the
    // order in which they were written.
    EXPECT_EQ(job->toJson().begin().key(), "id");
}

TEST(PublishJobTest, readsStrictly)
{
    EXPECT_FALSE(PublishJob::fromJson(Json {{"id", "9"}}).ok());
    EXPECT_FALSE(PublishJob::fromJson(Json {{"id", "9"}, {"status", nullptr}}).ok());
    EXPECT_FALSE(PublishJob::fromJson(Json {{"id", "9"}, {"status", "s"}, {"publish_data", Json::object()}}).ok());
    auto full = PublishJob::fromJson(
        Json {{"id", "9"}, {"status", "complete"}, {"douyin_view_id", "5"}, {"publish_data", "{}"}, {"selected", true}});
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->douyinViewID, QStringLiteral("5"));
    EXPECT_EQ(full->publishData, QStringLiteral("{}"));
    EXPECT_EQ(full->selected, std::optional<bool>(true));
}

} // namespace
} // namespace ltt::publish::test

namespace ltt::publish::test {
namespace {

// Every key of a Douyin pending post, a link and a video row, in the order the back end keeps.
constexpr const char* kFullDouyinPost =
    R"({"id":"5","pcg_id":12,"name":"标题","video_desc":"描述","view_type":"video","from_view_id":"77",)"
    R"("publish_status":"pending","published_at":"2024-05-01 08:00:00","public":1,"allow_save":0,"sync_toutiao":1,)"
    R"("location":"{\"poi_id\":\"1\"}","topics":"[]","ats":"[]","event":"","collection":"{}","ext_reading":"",)"
    R"("immediately_publish":false,"delay_at":"2024-05-02 09:00:00","cover_type":3,)"
    R"("douyin_view_cookies":[{"id":"8","from_cookie_id":"3","douyin_view_id":"5","platform_uuid":"u-1",)"
    R"("platform":"douyin","platform_username":"名","platform_avatar":"https://a/1.png","ip_address":"1.2.3.4",)"
    R"("created_at":"2024-05-01T08:00:00Z","expire_at":"2024-06-01T08:00:00Z","from_cookie":null}],)"
    R"("douyin_view_media":[{"id":"9","uuid":"m-1","douyin_view_id":"5","media_type":"video",)"
    R"("media_url":"/v.mp4","description":"","sort_order":2,"extra":"{\"duration\":3}"}]})";

// Only what a Zhihu pending post requires; the optional keys come back as null.
constexpr const char* kMinimalZhihuPost =
    R"({"id":"6","name":"","view_type":"article","cover":"","publish_content":"<p>正文</p>","from_view_id":"77",)"
    R"("bind_topics":"","creation_declare":"","publish_status":"pending","cover_type":0})";
// Compared with the text above, published_at, event, zhihu_view_cookies and zhihu_view_media have
// been added as null. published_at appears in its own place, between publish_status and
// cover_type, and not at the end, and the empty cover stays an empty text.
constexpr const char* kMinimalZhihuPostWritten =
    R"({"id":"6","name":"","view_type":"article","cover":"","publish_content":"<p>正文</p>","from_view_id":"77",)"
    R"("bind_topics":"","creation_declare":"","publish_status":"pending","published_at":null,"cover_type":0,)"
    R"("event":null,"zhihu_view_cookies":null,"zhihu_view_media":null})";

TEST(PendingPostBytesTest, aFullPostIsWrittenByteForByteAsItWasRead)
{
    const auto post = ViewDouyinEntity::fromJson(Json::parse(kFullDouyinPost));
    ASSERT_TRUE(post.ok()) << post.error().message.toStdString();
    // Comparing bytes also catches what equal Json values hide, such as added spaces, escapes in
    // the Chinese names or the way a number is spelled.
    EXPECT_EQ(jsonBytes(post->toJson()), QByteArray(kFullDouyinPost));
    EXPECT_EQ(post->viewDouyinMedia->front().extra, QStringLiteral("{\"duration\":3}"));
    EXPECT_EQ(post->viewDouyinCookies->front().douyinViewID, QStringLiteral("5"));
}

TEST(PendingPostBytesTest, aMinimalPostWritesItsAbsentKeysAsNull)
{
    const auto post = ViewZhihuEntity::fromJson(Json::parse(kMinimalZhihuPost));
    ASSERT_TRUE(post.ok()) << post.error().message.toStdString();
    EXPECT_EQ(jsonBytes(post->toJson()), QByteArray(kMinimalZhihuPostWritten));
    // The first document lacks the four keys and this one has them as null; equal records show
    // that both forms mean the same.
    const auto again = ViewZhihuEntity::fromJson(post->toJson());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), post.value());
}

TEST(PendingPostBytesTest, aFailedReadNamesTheRecordAndTheKey)
{
    struct Row {
        std::function<void(Json&)> change;
        const char* message;
    };
    // For a failure inside a list the outer record and its key come first, followed by the inner
    // record and its key, so a media row without media_url gives both ViewDouyinEntity and
    // ViewDouyinMedia. The wording tells required keys from optional ones: "a text" against "a
    // text or null". A missing required key is reported in the same words as one of the wrong
    // kind.
    const std::vector<Row> rows {
        {[](Json& j) { j.erase("publish_status"); }, R"(ViewDouyinEntity: "publish_status" must be a text)"},
        {[](Json& j) { j["pcg_id"] = "12"; }, R"(ViewDouyinEntity: "pcg_id" must be a number)"},
        {[](Json& j) { j["immediately_publish"] = nullptr; }, R"(ViewDouyinEntity: "immediately_publish" must be a boolean)"},
        {[](Json& j) { j["location"] = 1; }, R"(ViewDouyinEntity: "location" must be a text or null)"},
        {[](Json& j) { j["douyin_view_media"] = Json::object(); },
         R"(ViewDouyinEntity: "douyin_view_media" must be a list or null)"},
        {[](Json& j) { j["douyin_view_media"][0].erase("media_url"); },
         R"(ViewDouyinEntity: "douyin_view_media" ViewDouyinMedia: "media_url" must be a text)"},
        {[](Json& j) { j["douyin_view_media"][0]["extra"] = Json::object(); },
         R"(ViewDouyinEntity: "douyin_view_media" ViewDouyinMedia: "extra" must be a text)"},
        {[](Json& j) { j["douyin_view_cookies"] = Json::array({1}); },
         R"(ViewDouyinEntity: "douyin_view_cookies" ViewDouyinCookieEntity: not a JSON object)"},
        {[](Json& j) { j = Json::array(); }, "ViewDouyinEntity: not a JSON object"},
    };
    for (const Row& row : rows) {
        // Parsed afresh for each row, or the changes of earlier rows would still be in it and an
        // earlier fault could hide the one under test.
        Json json = Json::parse(kFullDouyinPost);
        row.change(json);
        const auto post = ViewDouyinEntity::fromJson(json);
        ASSERT_FALSE(post.ok()) << row.message;
        EXPECT_EQ(post.error().message.toStdString(), row.message);
    }
}

TEST(PublishJobTest, aFullJobIsWrittenByteForByteAndFailuresNameTheKey)
{
    constexpr const char* full =
        R"({"id":"9","status":"complete","zhihu_view_id":"1","xhs_view_id":"2","toutiao_view_id":"3",)"
        R"("shipinhao_view_id":"4","douyin_view_id":"5","kuaishou_view_id":"6","bjh_view_id":"7",)"
        R"("completed_at":"2024-05-01 08:00:00","publish_data":"{}","selected":true})";
    const auto job = PublishJob::fromJson(Json::parse(full));
    ASSERT_TRUE(job.ok()) << job.error().message.toStdString();
    EXPECT_EQ(jsonBytes(job->toJson()), QByteArray(full));
    EXPECT_EQ(PublishJob::fromJson(Json {{"id", "9"}}).error().message.toStdString(),
              R"(PublishJob: "status" must be a text)");
    EXPECT_EQ(PublishJob::fromJson(Json {{"id", "9"}, {"status", "s"}, {"selected", 1}}).error().message.toStdString(),
              R"(PublishJob: "selected" must be a boolean or null)");
    EXPECT_EQ(PublishJob::fromJson(Json::array()).error().message.toStdString(), "PublishJob: not a JSON object");
}

TEST(PendingPostBytesTest, aLinkNamesAnEmbeddedAccountOfAnotherKindByItsKeyAndAnAccountsOwnFailureInItsName)
{
    // A link that is valid except for from_cookie, which the loop fills in. Each row overwrites
    // the same key, so one Json object can serve them in turn without being parsed again.
    Json link = Json::parse(R"({"id":"8","from_cookie_id":"3","douyin_view_id":"5","platform_uuid":"u","platform":"douyin",)"
                            R"("platform_username":"n","platform_avatar":"","ip_address":"","created_at":"","expire_at":null})");
    // Kinds other than an object or null are the link's own failure. An empty object passes that
    // check and fails inside PlatformEntity at id, so the message names both records.
    const std::vector<std::pair<Json, const char*>> rows {
        {"account", R"(ViewDouyinCookieEntity: "from_cookie" must be an object or null)"},
        {Json::array(), R"(ViewDouyinCookieEntity: "from_cookie" must be an object or null)"},
        {Json::object(), R"(ViewDouyinCookieEntity: "from_cookie" PlatformEntity: "id" must be a text)"},
    };
    for (const auto& [account, message] : rows) {
        link["from_cookie"] = account;
        const auto read = ViewDouyinCookieEntity::fromJson(link);
        ASSERT_FALSE(read.ok()) << account.dump();
        EXPECT_EQ(read.error().message.toStdString(), message) << account.dump();
    }
}

} // namespace
} // namespace ltt::publish::test
