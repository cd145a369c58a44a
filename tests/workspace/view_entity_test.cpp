#include "workspace/view_date_grouping.h"
#include "workspace/view_entity.h"

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

Json viewJson()
{
    return Json::parse(R"({"id":"12","user_workspace_id":"1","version":"3","name":"标题","created_at_format":"2025/06/01",
        "view_type":"article","cover_type":1.0,"view_media":[{"id":"5","user_workspace_id":"1","uuid":"u","view_id":"12",
        "media_type":"image","media_url":"a/b.png","description":"","sort_order":2}],"status":"draft","isSelected":true,
        "content":"{}"})");
}

TEST(ViewEntityTest, readsAndWritesTheWireKeysInOrder)
{
    auto view = ViewEntity::fromJson(viewJson());
    ASSERT_TRUE(view.ok()) << view.error().message.toStdString();
    EXPECT_EQ(view.value().coverType, 1);
    ASSERT_TRUE(view.value().viewMedia.has_value());
    EXPECT_EQ(view.value().viewMedia->front().sortOrder, 2);
    Json written = viewJson();
    written["cover_type"] = 1;
    EXPECT_EQ(view.value().toJson(), written);
    EXPECT_EQ(ViewEntity::fromJson(view.value().toJson()).value(), view.value());
}

TEST(ViewEntityTest, missingOrMistypedRequiredKeyFailsTheRead)
{
    for (const char* key : {"id", "user_workspace_id", "version", "name", "created_at_format", "view_type", "cover_type", "status"}) {
        Json missing = viewJson();
        missing.erase(key);
        EXPECT_FALSE(ViewEntity::fromJson(missing).ok()) << key;
        Json mistyped = viewJson();
        mistyped[key] = Json::array();
        EXPECT_FALSE(ViewEntity::fromJson(mistyped).ok()) << key;
    }
    Json badMedia = viewJson();
    badMedia["view_media"][0].erase("media_url");
    EXPECT_FALSE(ViewEntity::fromJson(badMedia).ok());
    Json optional = viewJson();
    for (const char* key : {"view_media", "isSelected", "content"})
        optional.erase(key);
    auto view = ViewEntity::fromJson(optional);
    ASSERT_TRUE(view.ok());
    EXPECT_FALSE(view.value().selected());
    EXPECT_EQ(view.value().content, std::nullopt);
}

TEST(ViewDateGroupingTest, sectionsInFixedOrderThenNewestFirst)
{
    const QDateTime now(QDate(2025, 6, 15), QTime(10, 0));
    const struct {
        const char* created;
        const char* section;
    } cases[] = {
        {"2025-06-15", "今天"},    {"2025/06/15", "今天"},   {"garbage", "今天"},     {"2025-06-12", "过去7天"},
        {"2025-06-05", "过去30天"}, {"2025/05/20", "过去30天"}, {"2025-03-02", "2025-03"}, {"2025-01-31", "2025-01"},
        {"2024-12-31", "2024"},    {"2019/07/01", "2019"},   {"2026-02-01", "2026"},   {"2025-09-01", "2025-09"},
    };
    std::vector<ViewEntity> views;
    for (const auto& c : cases) {
        ViewEntity view;
        view.id = QString::fromLatin1(c.created);
        view.createTime = QString::fromLatin1(c.created);
        views.push_back(view);
    }
    const ViewSections sections = groupViewsByDate(views, now);
    QStringList titles;
    for (const auto& [title, list] : sections)
        titles << title;
    EXPECT_EQ(titles, QStringList({"今天", "过去7天", "过去30天", "2026", "2025-09", "2025-03", "2025-01", "2024", "2019"}));
    for (const auto& c : cases) {
        const auto section = std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == QString::fromUtf8(c.section); });
        ASSERT_NE(section, sections.end()) << c.created;
        EXPECT_TRUE(std::any_of(section->second.begin(), section->second.end(),
                                [&](const ViewEntity& v) { return v.id == QString::fromLatin1(c.created); }))
            << c.created;
    }
    EXPECT_EQ(sections.front().second.size(), 3u);
}

TEST(ViewDateGroupingTest, formatViewDateRewritesBothFormsAndKeepsOtherText)
{
    EXPECT_EQ(formatViewDate(QStringLiteral("2025-06-01")), QStringLiteral("2025/06/01"));
    EXPECT_EQ(formatViewDate(QStringLiteral("2025/06/01")), QStringLiteral("2025/06/01"));
    EXPECT_EQ(formatViewDate(QStringLiteral("昨天")), QStringLiteral("昨天"));
}

} // namespace
} // namespace ltt::workspace
