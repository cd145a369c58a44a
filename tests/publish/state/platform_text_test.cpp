/*
 * Checks how a stored document becomes one platform's text. The content is parsed into a node
 * tree, nodes inside table cells are dropped so that the table alone speaks for them, neighbouring
 * list items are gathered into runs, and a converter turns each remaining block or run into a
 * piece of the joined result. Most tests use a converter that returns markers, so the output shows
 * which operations ran and in what order; others run the real platform converters. Small helpers
 * build the document JSON the tests start from.
 */
#include "editor/convert/platform_converters.h"
#include "editor/core/node.h"
#include "publish/state/platform_text.h"
#include "support/backend_test.h"

#include <gtest/gtest.h>

namespace ltt::publish::test {
namespace {

using ltt::test::awaitTask;

// Writes each operation as a marker and keeps the order of the calls.
class RecordingConverter : public convert::PlatformContentConverter {
public:
    QString convertParagraph(const editor::Node& node) const override { return note(QStringLiteral("p:") + node.plainText()); }
    QString convertHeading(const editor::Node& node) const override { return note(QStringLiteral("h:") + node.plainText()); }
    // Puts the value under "option" into the marker, which shows that the caller's image options
    // arrive here as headers.
    QCoro::Task<convert::ConvertedBlock> convertImage(const editor::Node&, convert::SiteHeaders headers) const override
    {
        co_return convert::ConvertedBlock {note(QStringLiteral("img:") + headers.value(QStringLiteral("option"))), {}};
    }
    QString convertQuote(const editor::Node&) const override { return note(QStringLiteral("q")); }
    QString convertTable(const editor::Node&) const override { return note(QStringLiteral("table")); }
    QString convertDivider() const override { return note(QStringLiteral("hr")); }
    QString convertCode(const editor::Node&) const override { return note(QStringLiteral("code")); }
    // Receives a whole run of items in one call, so its size in the marker shows how the items
    // were grouped: ul2 is one call with two items.
    QString convertBulletedList(const std::vector<const editor::Node*>& items) const override
    {
        return note(QStringLiteral("ul%1").arg(items.size()));
    }
    QString convertNumberedList(const std::vector<const editor::Node*>& items) const override
    {
        return note(QStringLiteral("ol%1").arg(items.size()));
    }

    // Mutable because the converter's operations are const. Calls add up across conversions until
    // a test clears them.
    mutable QStringList calls;

private:
    // Records the bare text but returns it with a bar, so that joined output such as "ul1|p:x|"
    // shows where one call ends.
    QString note(const QString& text) const
    {
        calls << text;
        return text + QLatin1Char('|');
    }
};

Json block(const char* type, const QString& text = {})
{
    Json data = Json::object();
    // A null string leaves the delta out altogether, as for tables and images, while an empty but
    // non-null string would still write a delta with an empty insert.
    if (!text.isNull())
        data["delta"] = Json::array({Json {{"insert", toStd(text)}}});
    return Json {{"type", type}, {"data", data}, {"children", Json::array()}};
}

// Builds cells row by row, each holding one paragraph, so 2 columns and 3 rows give 6 cells and 13
// nodes with the table itself. Without sizes, colsLen alone is missing; rowsLen stays.
Json table(int cols, int rows, bool withSizes = true)
{
    Json cells = Json::array();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Json cell {{"type", "table/cell"}, {"data", {{"rowPosition", r}, {"colPosition", c}}},
                       {"children", Json::array({block("paragraph", QStringLiteral("cell"))})}};
            cells.push_back(cell);
        }
    }
    Json data = withSizes ? Json {{"colsLen", cols}, {"rowsLen", rows}} : Json {{"rowsLen", rows}};
    return Json {{"type", "table"}, {"data", data}, {"children", cells}};
}

// Wraps the blocks in a page node under "document", the shape documentFromContent reads, and
// returns it as text.
QString documentOf(std::initializer_list<Json> blocks)
{
    Json children = Json::array();
    for (const Json& child : blocks)
        children.push_back(child);
    Json page {{"type", "page"}, {"data", Json::object()}, {"children", children}};
    return QString::fromStdString(Json {{"document", page}}.dump());
}

QString convertWith(const RecordingConverter& converter, std::optional<QString> content, ImageOptions options = {})
{
    return awaitTask(convertDocumentToPlatformText(std::move(content), converter, std::move(options)));
}

TEST(PlatformTextTest, aTableDropsItsCellsAndTheirParagraphs)
{
    const editor::Document document =
        documentFromContent(documentOf({table(2, 3), block("paragraph", QStringLiteral("after"))}));
    // The tree holds 14 nodes below the page: the table, 6 cells, 6 cell paragraphs and the last
    // paragraph. Just the table and that last paragraph may remain.
    EXPECT_EQ(dropTableCellNodes(document).size(), 2u);

    RecordingConverter converter;
    EXPECT_EQ(convertWith(converter, documentOf({table(2, 3), block("paragraph", QStringLiteral("after"))})),
              QStringLiteral("table|p:after|"));
}

TEST(PlatformTextTest, everyConverterPublishesEachCellOnceWhenTheSizesAreStoredAsWholeRealsAndDropsEmbeds)
{
    // A 2 × 1 table whose sizes an older document wrote as 2.0 and 1.0.
    Json cells = Json::array();
    // Positions are written as reals too, so both the table's sizes and its cells' places must be
    // accepted in that form.
    for (int c = 0; c < 2; ++c) {
        cells.push_back(Json {{"type", "table/cell"},
                              {"data", {{"rowPosition", 0.0}, {"colPosition", double(c)}, {"width", 160}}},
                              {"children", Json::array({block("paragraph", c == 0 ? QStringLiteral("甲格") : QStringLiteral("乙格"))})}});
    }
    const Json wholeReals {{"type", "table"}, {"data", {{"colsLen", 2.0}, {"rowsLen", 1.0}}}, {"children", cells}};
    // The middle insert is an object rather than a text, which makes it an embed between two
    // pieces of plain text.
    Json mention = block("paragraph");
    mention["data"]["delta"] = Json::array({Json {{"insert", "前"}}, Json {{"insert", {{"mention", {{"id", "u1"}}}}}}, Json {{"insert", "后"}}});
    const QString content = documentOf({wholeReals, mention});
    EXPECT_EQ(dropTableCellNodes(documentFromContent(content)).size(), 2u);

    const convert::BaijiahaoHtmlConverter baijiahao;
    const convert::ToutiaoHtmlConverter toutiao;
    const convert::ZhihuHtmlConverter zhihu;
    const convert::VideoDescriptionConverter video;
    const convert::XiaohongshuTextConverter xiaohongshu;
    const std::vector<std::pair<const char*, const convert::PlatformContentConverter*>> converters {
        {"baijiahao", &baijiahao}, {"toutiao", &toutiao}, {"zhihu", &zhihu}, {"video", &video}, {"xiaohongshu", &xiaohongshu}};
    for (const auto& [name, converter] : converters) {
        const QString text = awaitTask(convertDocumentToPlatformText(content, *converter));
        // A count of 2 would mean a cell was published by the table and again as a loose
        // paragraph; 0 would mean its text was lost.
        EXPECT_EQ(text.count(QStringLiteral("甲格")), 1) << name << ": " << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("乙格")), 1) << name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("前后"))) << name << ": " << text.toStdString();
        // U+FFFC is the Unicode character that stands in for an embedded object; it must not reach
        // published text.
        EXPECT_FALSE(text.contains(QChar(0xFFFC))) << name;
    }
}

TEST(PlatformTextTest, aTableWithoutColumnCountKeepsItsCells)
{
    const editor::Document document = documentFromContent(documentOf({table(2, 3, false)}));
    // With no column count nothing is dropped: 1 table, 6 cells and 6 paragraphs make 13.
    EXPECT_EQ(dropTableCellNodes(document).size(), 13u);
}

TEST(PlatformTextTest, consecutiveListItemsOfOneKindFormARun)
{
    RecordingConverter converter;
    const QString bullets = documentOf({block("bulleted_list", QStringLiteral("a")), block("bulleted_list", QStringLiteral("b")),
                                        block("numbered_list", QStringLiteral("c")),
                                        block("bulleted_list", QStringLiteral("d"))});
    // A run ends when the kind of list changes: a and b share a call, c stands alone, and d starts
    // a new run although it is a bullet like the first two.
    EXPECT_EQ(convertWith(converter, bullets), QStringLiteral("ul2|ol1|ul1|"));

    converter.calls.clear();
    const QString split = documentOf({block("bulleted_list", QStringLiteral("a")), block("paragraph", QStringLiteral("x")),
                                      block("bulleted_list", QStringLiteral("b"))});
    EXPECT_EQ(convertWith(converter, split), QStringLiteral("ul1|p:x|ul1|"));
    EXPECT_EQ(converter.calls.size(), 3);
}

TEST(PlatformTextTest, unreadableAndEmptyContentGiveNothing)
{
    RecordingConverter converter;
    EXPECT_EQ(convertWith(converter, QStringLiteral("{not json")), QString());
    EXPECT_EQ(convertWith(converter, QString()), QString());
    EXPECT_EQ(convertWith(converter, std::nullopt), QString());
    // Valid JSON, but an array instead of an object with a document.
    EXPECT_EQ(convertWith(converter, QStringLiteral("[1, 2]")), QString());
    EXPECT_TRUE(converter.calls.isEmpty());
    // Reading empty content still yields a page with one child, so an empty conversion result does
    // not mean the tree has no nodes.
    EXPECT_EQ(documentFromContent(QString()).root().childCount(), 1);
}

TEST(PlatformTextTest, anImageAloneIsConvertedWithTheImageOptions)
{
    RecordingConverter converter;
    Json image = block("image");
    image["data"]["url"] = "https://img.test/a.png";
    EXPECT_EQ(convertWith(converter, documentOf({image}), {{QStringLiteral("option"), QStringLiteral("o1")}}),
              QStringLiteral("img:o1|"));
}

TEST(PlatformTextTest, videoDescriptionsListItemsOnLinesOfTheirOwn)
{
    const convert::VideoDescriptionConverter converter;
    const QString content = documentOf({block("bulleted_list", QStringLiteral("一")), block("bulleted_list", QStringLiteral("二"))});
    // Every item, the last included, ends with a line break.
    EXPECT_EQ(awaitTask(convertDocumentToPlatformText(content, converter)), QStringLiteral("一\n二\n"));
}

} // namespace
} // namespace ltt::publish::test
