// Reading and writing the template records.

#include "creation/templates/article_template.h"

#include <gtest/gtest.h>

#include <set>

namespace ltt::templates {
namespace {

// The keywords are left to the caller because they may come as JSON text, as an array or as
// something else; the remaining members are valid and fixed.
Json pointJson(Json keywords)
{
    return Json {{"id", 7}, {"title", "要点"}, {"description", "写清楚"}, {"keywords", std::move(keywords)}};
}

// A template as a server might send it: ids are numbers, keywords are a string holding JSON, and
// many members are left out so that defaults show. Tests change a copy of it to make their own
// cases.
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
    // Ids come in as numbers and are kept as text: 12 becomes "12".
    EXPECT_EQ(read->id, "12");
    EXPECT_EQ(read->domainId, "3");
    // Absent owner and original ids read as the text "0", not as empty text.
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

    // A template needs no name and no sections, whereas a section without points fails to read, as
    // the wrong-type test below shows.
    const Result<ArticleTemplate> bare = articleTemplateFromJson(Json {{"id", "x"}});
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->sections.empty());
}

TEST(ArticleTemplateRecords, keywordsReadFromJsonTextAndFromARealArrayAlike)
{
    // Text is parsed and must hold an array. A number or null that is not text gives no keywords
    // and no failure.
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
    // Here the value is text, so it is held to the stricter rule: both unparsable text and the
    // text of an object fail the read.
    EXPECT_FALSE(keyPointFromJson(pointJson("not json")).ok());
    EXPECT_FALSE(keyPointFromJson(pointJson(R"({"a":1})")).ok());
}

TEST(ArticleTemplateRecords, aMemberOfTheWrongTypeFailsTheWholePage)
{
    // Each entry spoils one member: some are removed, others get a wrong type. The metadata "[1]"
    // is valid JSON text but not an object, and the sort order 1.5 is a number but not an integer.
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
        // Every round starts from a fresh good template, so a failure comes from its one change
        // alone.
        Json broken = templateJson();
        breaks[i](broken);
        // A single bad template, even with the fault deep in a key point, fails the page; it is
        // not skipped.
        EXPECT_FALSE(templatePageFromJson(Json {{"total", 1}, {"templates", Json::array({broken})}}).ok()) << i;
    }
    Json textMetadata = templateJson();
    // The counterpart to "[1]" above: text that holds an object is accepted and stored as that
    // object.
    textMetadata["sections"][0]["metadata"] = R"({"k":1})";
    const Result<TemplatePage> page = templatePageFromJson(Json {{"templates", Json::array({textMetadata})}});
    ASSERT_TRUE(page.ok());
    // The total is taken from its member and not counted from the list, so it is 0 here beside one
    // template.
    EXPECT_EQ(page->total, 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(page->templates[0]->sections[0].metadata, (Json {{"k", 1}}));
}

TEST(ArticleTemplateRecords, localIdsAreTheMillisecondTimeAndNeverRepeat)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    std::set<QString> seen;
    qint64 last = 0;
    // Two thousand ids are made far faster than one a millisecond, so the clock alone would
    // repeat. Strictly rising numbers show that an id is moved past the last one when the clock
    // has not advanced.
    for (int i = 0; i < 2000; ++i) {
        const QString id = generateLocalId();
        // insert() reports false in second when the id was there already.
        EXPECT_TRUE(seen.insert(id).second);
        EXPECT_GT(id.toLongLong(), last);
        last = id.toLongLong();
    }
    // The set sorts by text, which for ids of equal length is also the order of the numbers, so
    // its first entry is the earliest id.
    EXPECT_GE(QString(*seen.begin()).toLongLong(), before);
    // The section has no id, so each read makes a new one; reading the same JSON twice gives two
    // different ids.
    Json two = Json {{"title", "a"}, {"description", "b"}, {"points", Json::array()}};
    EXPECT_NE(templateSectionFromJson(two)->id, templateSectionFromJson(two)->id);
}

TEST(ArticleTemplateRecords, theThreeWrittenFormsHaveTheirMembersInOrder)
{
    ArticleTemplate t = articleTemplateFromJson(templateJson()).value();
    // One keyword keeps the expected texts below short.
    t.sections[0].points[0].keywords = {"标题"};
    const Json create = templateToCreateJson(t);
    // The form for creating leaves out the ids of the template, its sections and its key points,
    // but names the domain. Comparing the dumped text checks the order of the members as well as
    // their values.
    EXPECT_EQ(create.dump(),
              R"({"name":"模版","description":"","icon":"","domain_id":"3","sections":[{"title":"引言","description":"开头",)"
              R"("example":null,"is_required":true,"sort_order":0,"metadata":null,"points":[{"title":"要点","description":"写清楚",)"
              R"("example":null,"keywords":["标题"],"is_required":true,"sort_order":0,"metadata":null}]}]})");
    const Json update = templateToUpdateJson(t);
    // The form for updating has the template's id and the key point's id "7" but none for the
    // section, and the domain is left out.
    EXPECT_EQ(update.dump(),
              R"({"id":"12","name":"模版","description":"","icon":"","sections":[{"title":"引言","description":"开头",)"
              R"("example":null,"is_required":true,"sort_order":0,"metadata":null,"points":[{"id":"7","title":"要点",)"
              R"("description":"写清楚","example":null,"keywords":["标题"],"is_required":true,"sort_order":0,"metadata":null}]}]})");
    std::vector<std::string> keys;
    const Json full = templateToJson(t);
    for (const auto& [key, value] : full.items())
        keys.push_back(key);
    // The full form writes its members also when they are unset: domain is in the list although
    // this template has none.
    EXPECT_EQ(keys, (std::vector<std::string> {"id", "name", "description", "icon", "domain_id", "sub_domain_id", "track_id",
                                               "is_custom", "user_id", "original_id", "is_enabled", "sort_order",
                                               "creation_count", "created_at", "updated_at", "sections", "domain"}));
    const auto keysOf = [](const Json& object) {
        std::vector<std::string> names;
        for (const auto& [key, value] : object.items())
            names.push_back(key);
        return names;
    };
    // In the full form points stand before sort_order and metadata, while the create and update
    // forms put them last.
    EXPECT_EQ(keysOf(full["sections"][0]), (std::vector<std::string> {"id", "title", "description", "example", "is_required",
                                                                       "points", "sort_order", "metadata"}));
    EXPECT_EQ(keysOf(full["sections"][0]["points"][0]), (std::vector<std::string> {"id", "title", "description", "example",
                                                                                    "keywords", "is_required", "sort_order", "metadata"}));
    // Checks the number type itself, since 0 and 0.0 compare equal as JSON numbers.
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
    // Both values differ from the defaults of true and null, so a copy that fell back to defaults
    // instead of keeping them would be noticed.
    s.isRequired = false;
    s.metadata = Json {{"a", 1}};
    // Only the named members are given; the others stay unset in the argument and are taken from
    // s.
    const TemplateSection copy = s.copyWith({.title = QStringLiteral("新"), .sortOrder = 4});
    EXPECT_EQ(copy.title, "新");
    EXPECT_EQ(copy.description, "开头");
    EXPECT_EQ(copy.sortOrder, 4);
    EXPECT_FALSE(copy.isRequired);
    EXPECT_EQ(copy.metadata, s.metadata);

    using Params = QList<QPair<QString, std::optional<QString>>>;
    // domain_id is listed even when it has no value, as the second query shows, while an unset
    // sub_domain_id or track_id is left out altogether. The page numbers are written as text.
    EXPECT_EQ(templateQueryToJson({QStringLiteral("12"), std::nullopt, std::nullopt, 1, 20}),
              (Params {{"domain_id", QStringLiteral("12")}, {"page", QStringLiteral("1")}, {"page_size", QStringLiteral("20")}}));
    EXPECT_EQ(templateQueryToJson({std::nullopt, QStringLiteral("4"), QStringLiteral("9"), 2, 100}),
              (Params {{"domain_id", std::nullopt}, {"sub_domain_id", QStringLiteral("4")}, {"track_id", QStringLiteral("9")},
                       {"page", QStringLiteral("2")}, {"page_size", QStringLiteral("100")}}));
}

} // namespace
} // namespace ltt::templates

namespace ltt::templates {
namespace {

// Every key of a template, with two sections and their key points, in the order the full form
// writes them: ids as texts, one time in UTC and one with its offset, a null and a set example,
// metadata and a domain.
constexpr const char* kFullTemplate =
    R"({"id":"12","name":"模版","description":"用途","icon":"📚","domain_id":"3","sub_domain_id":"4","track_id":"9",)"
    R"("is_custom":true,"user_id":"u7","original_id":"11","is_enabled":false,"sort_order":2,"creation_count":5,)"
    R"("created_at":"2024-05-01T10:00:00.000Z","updated_at":"2024-05-02T08:30:00.250+08:00",)"
    R"("sections":[{"id":"5","title":"引言","description":"开头","example":"例","is_required":false,)"
    R"("points":[{"id":"7","title":"要点","description":"写清楚","example":null,"keywords":["标题","结构"],)"
    R"("is_required":true,"sort_order":1,"metadata":{"k":1}}],"sort_order":3,"metadata":null},)"
    R"({"id":"6","title":"正文","description":"","example":null,"is_required":true,"points":[],"sort_order":0,)"
    R"("metadata":{"a":[1,2]}}],)"
    R"("domain":{"id":"3","name":"科技","description":"","created_at":"2024-05-01T10:00:00.000Z",)"
    R"("updated_at":"2024-05-01T10:00:00.000Z","sub_domains":[]}})";

TEST(ArticleTemplateBytes, aFullTemplateIsWrittenByteForByteAndItsBodiesCarryTheirMembers)
{
    const Result<ArticleTemplate> full = articleTemplateFromJson(Json::parse(kFullTemplate));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    // Reading and writing back must give the same bytes. This covers the member order, the
    // characters outside ASCII, the milliseconds, and the +08:00 offset, which must not be turned
    // into UTC.
    EXPECT_EQ(jsonBytes(templateToJson(*full)), QByteArray(kFullTemplate));
    // A section written on its own has the same bytes as inside the template, and so has the key
    // point below.
    EXPECT_EQ(jsonBytes(templateSectionToJson(full->sections[0])),
              QByteArray(R"({"id":"5","title":"引言","description":"开头","example":"例","is_required":false,)"
                         R"("points":[{"id":"7","title":"要点","description":"写清楚","example":null,"keywords":["标题","结构"],)"
                         R"("is_required":true,"sort_order":1,"metadata":{"k":1}}],"sort_order":3,"metadata":null})"));
    EXPECT_EQ(jsonBytes(keyPointToJson(full->sections[0].points[0])),
              QByteArray(R"({"id":"7","title":"要点","description":"写清楚","example":null,"keywords":["标题","结构"],)"
                         R"("is_required":true,"sort_order":1,"metadata":{"k":1}})"));
    // Members such as sub_domain_id, user_id and the times are set in this template, so their
    // absence here comes from the form and not from missing values.
    EXPECT_EQ(jsonBytes(templateToCreateJson(*full)),
              QByteArray(R"({"name":"模版","description":"用途","icon":"📚","domain_id":"3","sections":[)"
                         R"({"title":"引言","description":"开头","example":"例","is_required":false,"sort_order":3,"metadata":null,)"
                         R"("points":[{"title":"要点","description":"写清楚","example":null,"keywords":["标题","结构"],)"
                         R"("is_required":true,"sort_order":1,"metadata":{"k":1}}]},)"
                         R"({"title":"正文","description":"","example":null,"is_required":true,"sort_order":0,)"
                         R"("metadata":{"a":[1,2]},"points":[]}]})"));
    // As in the create form, metadata comes before points. The key point keeps its id "7", and the
    // sections go without theirs.
    EXPECT_EQ(jsonBytes(templateToUpdateJson(*full)),
              QByteArray(R"({"id":"12","name":"模版","description":"用途","icon":"📚","sections":[)"
                         R"({"title":"引言","description":"开头","example":"例","is_required":false,"sort_order":3,"metadata":null,)"
                         R"("points":[{"id":"7","title":"要点","description":"写清楚","example":null,"keywords":["标题","结构"],)"
                         R"("is_required":true,"sort_order":1,"metadata":{"k":1}}]},)"
                         R"({"title":"正文","description":"","example":null,"is_required":true,"sort_order":0,)"
                         R"("metadata":{"a":[1,2]},"points":[]}]})"));
}

TEST(ArticleTemplateBytes, aSparseTemplateTakesItsDefaultsAndReadsLooseValuesInTheirTextForm)
{
    // Taken before the read, as the lower bound for times and ids that the read makes from the
    // clock.
    const QDateTime before = QDateTime::currentDateTime();
    // Gives null where a default applies, and numbers or a boolean where an id is expected.
    // Keywords and metadata come as JSON text, the keywords with elements of mixed types.
    const Result<ArticleTemplate> sparse = articleTemplateFromJson(Json::parse(
        R"({"id":12,"name":null,"domain_id":3.5,"user_id":null,"original_id":false,"created_at":null,)"
        R"("sections":[{"title":"t","description":"d","points":[{"title":"p","description":"q",)"
        R"("keywords":"[1,\"a\",true,null]","metadata":"{\"m\":2}"}]}]})"));
    ASSERT_TRUE(sparse.ok()) << sparse.error().message.toStdString();
    // created_at is null and updated_at is absent; both fall back to the current time.
    EXPECT_GE(sparse->createdAt, before);
    EXPECT_GE(sparse->updatedAt, before);
    const TemplateSection& section = sparse->sections[0];
    EXPECT_GE(section.id.toLongLong(), before.toMSecsSinceEpoch());
    // Generated ids rise strictly, so this also fixes the order: a section takes its id before its
    // key points take theirs.
    EXPECT_GT(section.points[0].id.toLongLong(), section.id.toLongLong());

    // The clock-based times and ids change from run to run. They are overwritten in a copy so that
    // the rest can be compared byte by byte.
    ArticleTemplate pinned = *sparse;
    pinned.createdAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    pinned.updatedAt = pinned.createdAt;
    pinned.sections[0].id = QStringLiteral("s");
    pinned.sections[0].points[0].id = QStringLiteral("p");
    // The loose values show up as text: 3.5 becomes "3.5", false becomes "false", and the keywords
    // 1, true and null become "1", "true" and "null". A null user_id takes the default "0" instead
    // of becoming "null".
    EXPECT_EQ(jsonBytes(templateToJson(pinned)),
              QByteArray(R"({"id":"12","name":"","description":"","icon":"","domain_id":"3.5","sub_domain_id":"",)"
                         R"("track_id":"","is_custom":false,"user_id":"0","original_id":"false","is_enabled":true,)"
                         R"("sort_order":0,"creation_count":0,"created_at":"2024-05-01T10:00:00.000Z",)"
                         R"("updated_at":"2024-05-01T10:00:00.000Z","sections":[{"id":"s","title":"t","description":"d",)"
                         R"("example":null,"is_required":true,"points":[{"id":"p","title":"p","description":"q",)"
                         R"("example":null,"keywords":["1","a","true","null"],"is_required":true,"sort_order":0,)"
                         R"("metadata":{"m":2}}],"sort_order":0,"metadata":null}],"domain":null})"));

    // The list may be missing: the total stands as sent, and the page has no templates.
    const Result<TemplatePage> page = templatePageFromJson(Json::parse(R"({"total":3})"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->total, 3);
    EXPECT_TRUE(page->templates.empty());
    const Result<TemplatePage> listed = templatePageFromJson(Json::parse(R"({"templates":[{"id":"a"},{"id":"b"}]})"));
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->templates.size(), 2u);
    // The templates keep the order in which the page lists them.
    EXPECT_EQ(listed->templates[1]->id, "b");
}

TEST(ArticleTemplateBytes, aFailedReadNamesTheEntryTheInnermostRecordAndTheKey)
{
    enum Reader { Point, Section, Template, Page };
    // Runs the chosen reader and gives back its error text, or the marker "(read)" when it
    // succeeds, so a row of the table can expect either.
    const auto failure = [](Reader reader, const char* text) -> std::string {
        const Json json = Json::parse(text);
        // A generic lambda, because the four readers return results of different types.
        const auto message = [](const auto& read) { return read.ok() ? std::string("(read)") : read.error().message.toStdString(); };
        switch (reader) {
        case Point: return message(keyPointFromJson(json));
        case Section: return message(templateSectionFromJson(json));
        case Template: return message(articleTemplateFromJson(json));
        case Page: return message(templatePageFromJson(json));
        }
        // Reached by none of the four readers; it gives the function a return value after the
        // switch.
        return {};
    };
    // The part before the first colon names the record that was asked for, the part after it the
    // innermost record that failed. A page whose template has the name 5 thus starts with
    // TemplatePage and goes on with ArticleTemplate and "name". A null title counts as not
    // present, and keywords given as an object are read, since only text is checked.
    const struct {
        Reader reader;
        const char* text;
        const char* message;
    } rows[] = {
        {Point, R"([])", "TemplateKeyPoint 无法读取: TemplateKeyPoint is not an object"},
        {Point, R"({"description":"d"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "title" is not present)"},
        {Point, R"({"title":null,"description":"d"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "title" is not present)"},
        {Point, R"({"title":5,"description":"d"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "title" is not a string)"},
        {Point, R"({"title":"t"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "description" is not present)"},
        {Point, R"({"title":"t","description":"d","example":3})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "example" is not a string)"},
        {Point, R"({"title":"t","description":"d","is_required":"yes"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "is_required" is not a boolean)"},
        {Point, R"({"title":"t","description":"d","sort_order":1.5})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "sort_order" is not an integer)"},
        {Point, R"({"title":"t","description":"d","metadata":"[1]"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "metadata" is not an object)"},
        {Point, R"({"title":"t","description":"d","metadata":"{"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "metadata" is not an object)"},
        {Point, R"({"title":"t","description":"d","metadata":[]})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "metadata" is not an object)"},
        {Point, R"({"title":"t","description":"d","keywords":"{}"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "keywords" is not JSON text of an array)"},
        {Point, R"({"title":"t","description":"d","keywords":"x"})", R"(TemplateKeyPoint 无法读取: TemplateKeyPoint: "keywords" is not JSON text of an array)"},
        {Point, R"({"title":"t","description":"d","keywords":{"a":1}})", "(read)"},
        {Section, R"({"title":"t","description":"d"})", R"(TemplateSection 无法读取: TemplateSection: "points" is not present)"},
        {Section, R"({"title":"t","description":"d","points":{}})", R"(TemplateSection 无法读取: TemplateSection: "points" is not an array)"},
        {Section, R"({"title":"t","description":"d","points":[1]})", "TemplateSection 无法读取: TemplateKeyPoint is not an object"},
        {Section, R"({"title":"t","description":"d","points":[{"title":"t"}]})", R"(TemplateSection 无法读取: TemplateKeyPoint: "description" is not present)"},
        {Template, R"("x")", "ArticleTemplate 无法读取: ArticleTemplate is not an object"},
        {Template, R"({"name":5})", R"(ArticleTemplate 无法读取: ArticleTemplate: "name" is not a string)"},
        {Template, R"({"is_custom":"yes"})", R"(ArticleTemplate 无法读取: ArticleTemplate: "is_custom" is not a boolean)"},
        {Template, R"({"creation_count":"1"})", R"(ArticleTemplate 无法读取: ArticleTemplate: "creation_count" is not an integer)"},
        {Template, R"({"created_at":"yesterday"})", R"(ArticleTemplate 无法读取: ArticleTemplate: "created_at" is not an ISO-8601 time)"},
        {Template, R"({"updated_at":5})", R"(ArticleTemplate 无法读取: ArticleTemplate: "updated_at" is not an ISO-8601 time)"},
        {Template, R"({"sections":{}})", R"(ArticleTemplate 无法读取: ArticleTemplate: "sections" is not an array)"},
        {Template, R"({"sections":[1]})", "ArticleTemplate 无法读取: TemplateSection is not an object"},
        {Template, R"({"sections":[{"title":"t","description":"d","points":[{"title":1}]}]})", R"(ArticleTemplate 无法读取: TemplateKeyPoint: "title" is not a string)"},
        {Template, R"({"domain":5})", R"(ArticleTemplate 无法读取: ArticleTemplate: "domain" is not an object)"},
        {Page, R"(3)", "TemplatePage 无法读取: TemplatePage is not an object"},
        {Page, R"({"total":"1"})", R"(TemplatePage 无法读取: TemplatePage: "total" is not an integer)"},
        {Page, R"({"templates":{}})", R"(TemplatePage 无法读取: TemplatePage: "templates" is not an array)"},
        {Page, R"({"templates":[1]})", "TemplatePage 无法读取: ArticleTemplate is not an object"},
        {Page, R"({"templates":[{"name":5}]})", R"(TemplatePage 无法读取: ArticleTemplate: "name" is not a string)"},
    };
    // The input text is printed with a failure, as the rows have no names of their own.
    for (const auto& row : rows)
        EXPECT_EQ(failure(row.reader, row.text), row.message) << row.text;
}

} // namespace
} // namespace ltt::templates
