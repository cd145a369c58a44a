/*
 * Checks two separate things about views: the JSON form of ViewEntity with its nested ViewMedia,
 * and the grouping of views into date sections. The JSON tests read a sample or a changed copy of
 * it and compare either the bytes written back or the failure message. The grouping test passes
 * its own fixed present time to groupViewsByDate, so the expected sections do not depend on the
 * day it runs.
 */
#include "workspace/view_date_grouping.h"
#include "workspace/view_entity.h"

#include "support/json_members.h"

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

// Each call parses a new object, so callers may erase or overwrite members freely. cover_type is
// written as 1.0 to show that a number with a fraction part reads as the integer 1.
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
    // Reading the written form again must give an equal view, so whatever equality compares has to
    // survive the trip through JSON.
    EXPECT_EQ(ViewEntity::fromJson(view.value().toJson()).value(), view.value());
}

TEST(ViewEntityTest, missingOrMistypedRequiredKeyFailsTheRead)
{
    for (const char* key : {"id", "user_workspace_id", "version", "name", "created_at_format", "view_type", "cover_type", "status"}) {
        Json missing = viewJson();
        missing.erase(key);
        EXPECT_FALSE(ViewEntity::fromJson(missing).ok()) << key;
        Json mistyped = viewJson();
        // An array fits none of these keys, which hold either a text or a number, so one wrong
        // value serves for all of them.
        mistyped[key] = Json::array();
        EXPECT_FALSE(ViewEntity::fromJson(mistyped).ok()) << key;
    }
    Json badMedia = viewJson();
    // One bad media entry fails the whole view; it is not skipped.
    badMedia["view_media"][0].erase("media_url");
    EXPECT_FALSE(ViewEntity::fromJson(badMedia).ok());
    Json optional = viewJson();
    for (const char* key : {"view_media", "isSelected", "content"})
        optional.erase(key);
    auto view = ViewEntity::fromJson(optional);
    ASSERT_TRUE(view.ok());
    // A missing isSelected counts as not selected, while a missing content stays without a value
    // and does not turn into an empty text.
    EXPECT_FALSE(view.value().selected());
    EXPECT_EQ(view.value().content, std::nullopt);
}

// The members stand in the order toJson writes them, since the comparison is by bytes. content is
// a text that happens to hold JSON: it must stay a text, with its inner quotes escaped again on
// writing.
const char* const kFullViewBytes =
    R"({"id":"12","user_workspace_id":"1","version":"3","name":"标题","created_at_format":"2025/06/01",)"
    R"("view_type":"article","cover_type":1,"view_media":[{"id":"5","user_workspace_id":"1","uuid":"u","view_id":"12",)"
    R"("media_type":"image","media_url":"a/b.png","description":"","sort_order":2}],"status":"draft","isSelected":true,)"
    R"("content":"{\"type\":\"doc\"}"})";

// Turns the outcome into one text, so the table below can compare successes and failures alike;
// "(read)" matches none of its messages.
std::string viewReadFailure(const Json& json)
{
    const Result<ViewEntity> read = ViewEntity::fromJson(json);
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

TEST(ViewEntityBytes, aViewIsWrittenBackByteForByteWithoutTheOptionalKeysItLacks)
{
    const Result<ViewEntity> full = ViewEntity::fromJson(Json::parse(kFullViewBytes));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(jsonBytes(full->toJson()), QByteArray(kFullViewBytes));

    // Holds the required keys only, in writing order, and so also serves as the expected output of
    // the second row.
    const char* const sparseBytes = R"({"id":"7","user_workspace_id":"1","version":"0","name":"","created_at_format":"",)"
                                    R"("view_type":"video","cover_type":0,"status":""})";
    // Each row pairs an input with its exact output. In the second, shuffled keys come back in the
    // fixed order and optional keys that are null disappear. In the third, optional values that
    // are empty but present ([], false and an empty text) are kept, so null and empty must not be
    // treated alike. Numbers are cut toward zero: -2.9 gives -2, 3.9 gives 3, and a sort_order of
    // 4.5 gives 4.
    const struct {
        const char* text;
        const char* written;
    } rows[] = {
        {sparseBytes, sparseBytes},
        {R"({"status":"","cover_type":0.0,"view_type":"video","created_at_format":"","name":"","version":"0",)"
         R"("user_workspace_id":"1","id":"7","view_media":null,"isSelected":null,"content":null})",
         sparseBytes},
        {R"({"id":"7","user_workspace_id":"1","version":"0","name":"","created_at_format":"","view_type":"video",)"
         R"("cover_type":-2.9,"view_media":[],"status":"","isSelected":false,"content":""})",
         R"({"id":"7","user_workspace_id":"1","version":"0","name":"","created_at_format":"","view_type":"video",)"
         R"("cover_type":-2,"view_media":[],"status":"","isSelected":false,"content":""})"},
        {R"({"id":"7","user_workspace_id":"1","version":"0","name":"","created_at_format":"","view_type":"video",)"
         R"("cover_type":3.9,"view_media":[{"id":"","user_workspace_id":"","uuid":"","view_id":"","media_type":"",)"
         R"("media_url":"","description":"","sort_order":4.5}],"status":""})",
         R"({"id":"7","user_workspace_id":"1","version":"0","name":"","created_at_format":"","view_type":"video",)"
         R"("cover_type":3,"view_media":[{"id":"","user_workspace_id":"","uuid":"","view_id":"","media_type":"",)"
         R"("media_url":"","description":"","sort_order":4}],"status":""})"},
    };
    for (const auto& row : rows) {
        const Result<ViewEntity> read = ViewEntity::fromJson(Json::parse(row.text));
        ASSERT_TRUE(read.ok()) << row.text << ": " << read.error().message.toStdString();
        EXPECT_EQ(jsonBytes(read->toJson()), QByteArray(row.written)) << row.text;
    }
    EXPECT_EQ(jsonBytes(ViewEntity {}.toJson()),
              QByteArray(R"({"id":"","user_workspace_id":"","version":"","name":"","created_at_format":"","view_type":"",)"
                         R"("cover_type":0,"status":""})"));
    // ViewMedia has no optional keys: even a default one writes all eight, unlike the view above,
    // which leaves out view_media, isSelected and content.
    EXPECT_EQ(jsonBytes(ViewMedia {}.toJson()),
              QByteArray(R"({"id":"","user_workspace_id":"","uuid":"","view_id":"","media_type":"","media_url":"",)"
                         R"("description":"","sort_order":0})"));
}

TEST(ViewEntityBytes, aFailedReadNamesTheFirstKeyThatDoesNotFitOrTheMediaInItsOwnName)
{
    // With a mediaKey the change goes into the first media entry and key is not used, which is why
    // those rows pass an empty one. Without it the change is made on the view itself.
    const auto with = [](const char* key, Json value, const char* mediaKey = nullptr) {
        Json json = Json::parse(kFullViewBytes);
        if (!mediaKey)
            return ltt::test::withMembers(std::move(json), {{key, value}});
        json["view_media"][0] = ltt::test::withMembers(json["view_media"][0], {{mediaKey, value}});
        return json;
    };
    const Json gone = ltt::test::gone();
    // Reading stops at the first key that does not fit, so an empty object is reported by "id".
    // That is the reverse of UserResource, which names the last one. Nothing is converted: the
    // text "1" and true are refused as numbers, and the text "[]" is not parsed as a list. A bad
    // entry inside view_media is reported under the name ViewMedia.
    const std::vector<std::pair<Json, const char*>> rows {
        {Json::array(), "ViewEntity: not a JSON object"},
        {Json(3), "ViewEntity: not a JSON object"},
        {Json::object(), R"(ViewEntity: "id" is missing or of another type)"},
        {with("id", 12), R"(ViewEntity: "id" is missing or of another type)"},
        {with("version", 3), R"(ViewEntity: "version" is missing or of another type)"},
        {with("name", nullptr), R"(ViewEntity: "name" is missing or of another type)"},
        {with("created_at_format", gone), R"(ViewEntity: "created_at_format" is missing or of another type)"},
        {with("cover_type", "1"), R"(ViewEntity: "cover_type" is missing or of another type)"},
        {with("cover_type", true), R"(ViewEntity: "cover_type" is missing or of another type)"},
        {with("cover_type", gone), R"(ViewEntity: "cover_type" is missing or of another type)"},
        {with("view_media", Json::object()), R"(ViewEntity: "view_media" is missing or of another type)"},
        {with("view_media", "[]"), R"(ViewEntity: "view_media" is missing or of another type)"},
        {with("view_media", Json::array({5})), "ViewMedia: not a JSON object"},
        {with("view_media", Json::array({nullptr})), "ViewMedia: not a JSON object"},
        {with("", gone, "media_url"), R"(ViewMedia: "media_url" is missing or of another type)"},
        {with("", 5, "id"), R"(ViewMedia: "id" is missing or of another type)"},
        {with("", "2", "sort_order"), R"(ViewMedia: "sort_order" is missing or of another type)"},
        {with("", nullptr, "sort_order"), R"(ViewMedia: "sort_order" is missing or of another type)"},
        {with("status", gone), R"(ViewEntity: "status" is missing or of another type)"},
        {with("isSelected", "yes"), R"(ViewEntity: "isSelected" is missing or of another type)"},
        {with("isSelected", 1), R"(ViewEntity: "isSelected" is missing or of another type)"},
        {with("content", Json::object()), R"(ViewEntity: "content" is missing or of another type)"},
    };
    for (const auto& [json, message] : rows)
        EXPECT_EQ(viewReadFailure(json), message) << json.dump();

    // Three keys are wrong at once: name, the uuid of the media entry, and status. name is read
    // before view_media, and view_media before status, so mending name brings out the uuid, while
    // the bad status is not named in either message.
    Json several = with("status", 1);
    several["name"] = 2;
    several["view_media"][0]["uuid"] = 3;
    EXPECT_EQ(viewReadFailure(several), R"(ViewEntity: "name" is missing or of another type)");
    several["name"] = "n";
    EXPECT_EQ(viewReadFailure(several), R"(ViewMedia: "uuid" is missing or of another type)");
    EXPECT_EQ(ViewMedia::fromJson(Json::array()).error().message, QStringLiteral("ViewMedia: not a JSON object"));
    EXPECT_EQ(ViewMedia::fromJson(Json::object()).error().message,
              QStringLiteral(R"(ViewMedia: "id" is missing or of another type)"));
}

TEST(ViewDateGroupingTest, sectionsInFixedOrderThenNewestFirst)
{
    // The fixed present for all cases: 2025-06-12 is 3 days back and falls in the 7-day section,
    // 2025-06-05 is 10 days back and 2025/05/20 is 26, so both fall in the 30-day one. Older dates
    // of the same year get a section for their month, other years one for the whole year. Dates to
    // come follow the same rule, so 2025-09-01 gets its month and 2026-02-01 its year. Text that
    // is no date counts as today.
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
        // The date text doubles as the id, so each view can be found again in its section below.
        view.id = QString::fromLatin1(c.created);
        view.createTime = QString::fromLatin1(c.created);
        views.push_back(view);
    }
    const ViewSections sections = groupViewsByDate(views, now);
    QStringList titles;
    for (const auto& [title, list] : sections)
        titles << title;
    // The three relative sections lead. After them months and years share one descending order,
    // which puts 2026 before the months of 2025 and those before 2024. The twelve views must give
    // these nine titles, each once.
    EXPECT_EQ(titles, QStringList({"今天", "过去7天", "过去30天", "2026", "2025-09", "2025-03", "2025-01", "2024", "2019"}));
    for (const auto& c : cases) {
        const auto section = std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == QString::fromUtf8(c.section); });
        // Has to stop the test here, because the next check reads through the iterator, which must
        // not be the end.
        ASSERT_NE(section, sections.end()) << c.created;
        EXPECT_TRUE(std::any_of(section->second.begin(), section->second.end(),
                                [&](const ViewEntity& v) { return v.id == QString::fromLatin1(c.created); }))
            << c.created;
    }
    // The two spellings of the present day and the unreadable text make three; a larger number
    // would mean that a view was added twice or put in the wrong section.
    EXPECT_EQ(sections.front().second.size(), 3u);
}

TEST(ViewDateGroupingTest, formatViewDateRewritesBothFormsAndKeepsOtherText)
{
    EXPECT_EQ(formatViewDate(QStringLiteral("2025-06-01")), QStringLiteral("2025/06/01"));
    EXPECT_EQ(formatViewDate(QStringLiteral("2025/06/01")), QStringLiteral("2025/06/01"));
    // Text that is no date comes back unchanged, whereas the grouping above files such text under
    // today.
    EXPECT_EQ(formatViewDate(QStringLiteral("昨天")), QStringLiteral("昨天"));
}

} // namespace
} // namespace ltt::workspace
