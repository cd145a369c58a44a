// Reading and writing the template records.

#include "creation/templates/article_template.h"

#include <gtest/gtest.h>

#include <set>

namespace ltt::templates {
namespace {

Json pointJson(Json keywords)
{
    return Json {{"id", 7}, {"title", "要点"}, {"description", "写清楚"}, {"keywords", std::move(keywords)}};
}

Json templateJson()
{
    return Json {{"id", 12},
                 {"name", "模版"},
                 {"domain_id", 3},
                 {"sections", Json::array({Json {{"id", 5}, {"title", "引言"}, {"description", "开头"},
                                                 {"points", Json::array({pointJson(R"(["标题","结构"])")})}}})}};
}

TEST(ArticleTemplateRecords, readsIdsInTheirTextFormAndTakesTheDefaults)
{
    const Result<ArticleTemplate> read = articleTemplateFromJson(templateJson());
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(read->id, "12");
    EXPECT_EQ(read->domainId, "3");
    EXPECT_EQ(read->userId, "0");
    EXPECT_EQ(read->originalId, "0");
    EXPECT_TRUE(read->isEnabled);
    EXPECT_FALSE(read->isCustom);
    EXPECT_FALSE(read->domain.has_value());
    ASSERT_EQ(read->sections.size(), 1u);
    EXPECT_EQ(read->sections[0].id, "5");
    EXPECT_TRUE(read->sections[0].isRequired);
    EXPECT_FALSE(read->sections[0].example.has_value());
    EXPECT_EQ(read->sections[0].points[0].keywords, QStringList({"标题", "结构"}));

    const Result<ArticleTemplate> bare = articleTemplateFromJson(Json {{"id", "x"}});
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->sections.empty());
}

TEST(ArticleTemplateRecords, keywordsReadFromJsonTextAndFromARealArrayAlike)
{
    const struct {
        Json member;
        QStringList keywords;
    } rows[] = {
        {R"(["标题","结构"])", {"标题", "结构"}},
        {Json::array({"标题", "结构"}), {"标题", "结构"}},
        {Json(5), {}},
        {Json(nullptr), {}},
    };
    for (const auto& row : rows) {
        const Result<TemplateKeyPoint> read = keyPointFromJson(pointJson(row.member));
        ASSERT_TRUE(read.ok()) << row.member.dump();
        EXPECT_EQ(read->keywords, row.keywords) << row.member.dump();
    }
    EXPECT_FALSE(keyPointFromJson(pointJson("not json")).ok());
    EXPECT_FALSE(keyPointFromJson(pointJson(R"({"a":1})")).ok());
}

TEST(ArticleTemplateRecords, aMemberOfTheWrongTypeFailsTheWholePage)
{
    const std::vector<std::function<void(Json&)>> breaks = {
        [](Json& t) { t["sections"][0].erase("points"); },
        [](Json& t) { t["sections"][0].erase("title"); },
        [](Json& t) { t["name"] = 5; },
        [](Json& t) { t["is_custom"] = "yes"; },
        [](Json& t) { t["sort_order"] = 1.5; },
        [](Json& t) { t["created_at"] = "yesterday"; },
        [](Json& t) { t["sections"] = Json::object(); },
        [](Json& t) { t["sections"][0]["metadata"] = "[1]"; },
        [](Json& t) { t["sections"][0]["points"][0]["example"] = 3; },
    };
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        Json broken = templateJson();
        breaks[i](broken);
        EXPECT_FALSE(templatePageFromJson(Json {{"total", 1}, {"templates", Json::array({broken})}}).ok()) << i;
    }
    Json textMetadata = templateJson();
    textMetadata["sections"][0]["metadata"] = R"({"k":1})";
    const Result<TemplatePage> page = templatePageFromJson(Json {{"templates", Json::array({textMetadata})}});
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->total, 0);
    EXPECT_EQ(page->templates[0]->sections[0].metadata, (Json {{"k", 1}}));
}

TEST(ArticleTemplateRecords, localIdsAreTheMillisecondTimeAndNeverRepeat)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    std::set<QString> seen;
    qint64 last = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString id = generateLocalId();
        EXPECT_TRUE(seen.insert(id).second);
        EXPECT_GT(id.toLongLong(), last);
        last = id.toLongLong();
    }
    EXPECT_GE(QString(*seen.begin()).toLongLong(), before);
    Json two = Json {{"title", "a"}, {"description", "b"}, {"points", Json::array()}};
    EXPECT_NE(templateSectionFromJson(two)->id, templateSectionFromJson(two)->id);
}

TEST(ArticleTemplateRecords, theThreeWrittenFormsHaveTheirMembersInOrder)
{
    ArticleTemplate t = articleTemplateFromJson(templateJson()).value();
    t.sections[0].points[0].keywords = {"标题"};
    const Json create = templateToCreateJson(t);
    EXPECT_EQ(create.dump(),
              R"({"name":"模版","description":"","icon":"","domain_id":"3","sections":[{"title":"引言","description":"开头",)"
              R"("example":null,"is_required":true,"sort_order":0,"metadata":null,"points":[{"title":"要点","description":"写清楚",)"
              R"("example":null,"keywords":["标题"],"is_required":true,"sort_order":0,"metadata":null}]}]})");
    const Json update = templateToUpdateJson(t);
    EXPECT_EQ(update.dump(),
              R"({"id":"12","name":"模版","description":"","icon":"","sections":[{"title":"引言","description":"开头",)"
              R"("example":null,"is_required":true,"sort_order":0,"metadata":null,"points":[{"id":"7","title":"要点",)"
              R"("description":"写清楚","example":null,"keywords":["标题"],"is_required":true,"sort_order":0,"metadata":null}]}]})");
    std::vector<std::string> keys;
    const Json full = templateToJson(t);
    for (const auto& [key, value] : full.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> {"id", "name", "description", "icon", "domain_id", "sub_domain_id", "track_id",
                                               "is_custom", "user_id", "original_id", "is_enabled", "sort_order",
                                               "creation_count", "created_at", "updated_at", "sections", "domain"}));
    const auto keysOf = [](const Json& object) {
        std::vector<std::string> names;
        for (const auto& [key, value] : object.items())
            names.push_back(key);
        return names;
    };
    EXPECT_EQ(keysOf(full["sections"][0]), (std::vector<std::string> {"id", "title", "description", "example", "is_required",
                                                                       "points", "sort_order", "metadata"}));
    EXPECT_EQ(keysOf(full["sections"][0]["points"][0]), (std::vector<std::string> {"id", "title", "description", "example",
                                                                                    "keywords", "is_required", "sort_order", "metadata"}));
    EXPECT_TRUE(full["sort_order"].is_number_integer());
    EXPECT_TRUE(full["sections"][0]["sort_order"].is_number_integer());
    // The full form reads back as it was.
    const Result<ArticleTemplate> again = articleTemplateFromJson(templateToJson(t));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(templateToJson(*again), templateToJson(t));
}

TEST(ArticleTemplateRecords, copyWithKeepsWhatIsLeftOutAndTheQueryWritesTexts)
{
    TemplateSection s = templateSectionFromJson(templateJson()["sections"][0]).value();
    s.isRequired = false;
    s.metadata = Json {{"a", 1}};
    const TemplateSection copy = s.copyWith({.title = QStringLiteral("新"), .sortOrder = 4});
    EXPECT_EQ(copy.title, "新");
    EXPECT_EQ(copy.description, "开头");
    EXPECT_EQ(copy.sortOrder, 4);
    EXPECT_FALSE(copy.isRequired);
    EXPECT_EQ(copy.metadata, s.metadata);

    using Params = QList<QPair<QString, std::optional<QString>>>;
    EXPECT_EQ(templateQueryToJson({QStringLiteral("12"), std::nullopt, std::nullopt, 1, 20}),
              (Params {{"domain_id", QStringLiteral("12")}, {"page", QStringLiteral("1")}, {"page_size", QStringLiteral("20")}}));
    EXPECT_EQ(templateQueryToJson({std::nullopt, QStringLiteral("4"), QStringLiteral("9"), 2, 100}),
              (Params {{"domain_id", std::nullopt}, {"sub_domain_id", QStringLiteral("4")}, {"track_id", QStringLiteral("9")},
                       {"page", QStringLiteral("2")}, {"page_size", QStringLiteral("100")}}));
}

} // namespace
} // namespace ltt::templates
