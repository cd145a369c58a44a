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
    Json post(const std::string& word, const std::string& platform)
    {
        backend::WorkspaceRoutes::addView(m_backend, Json {{"id", "77"}, {"name", "标题"}, {"cover_type", 3}});
        const Json account = PendingPostRoutes::addAccount(m_backend, LocalBackend::kDemoUserId,
                                                           Json {{"platform", platform}, {"cookie", "secret-blob"}});
        return PendingPostRoutes::addPendingPost(m_backend, word, "77", account["id"].get<std::string>());
    }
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

class PendingPostReadTest : public PendingPostJsonTest, public ::testing::WithParamInterface<ReadCase> {};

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

const auto bjh = [](const PendingPost& post) { return std::get<ViewBjhEntity>(post); };
const auto douyin = [](const PendingPost& post) { return std::get<ViewDouyinEntity>(post); };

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
    EXPECT_EQ(PublishJob {}.selected, std::optional<bool>(false));
    EXPECT_EQ(job->toJson(), Json::parse(R"({"id":"9","status":"pending","zhihu_view_id":null,"xhs_view_id":null,
        "toutiao_view_id":null,"shipinhao_view_id":null,"douyin_view_id":null,"kuaishou_view_id":null,
        "bjh_view_id":null,"completed_at":null,"publish_data":null,"selected":null})"));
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
