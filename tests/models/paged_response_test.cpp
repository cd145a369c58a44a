/*
 * Checks how one page of a back-end list is read, both when it succeeds and when it fails. The
 * tests start from one complete page and replace or remove members, so each case differs from a
 * valid page only in what it names. Results are compared as text: the text form of a page that was
 * read, or the message of a failed read, which names the first bad key.
 */
#include "models/paged_response.h"

#include "support/json_members.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

// Holds all eleven keys. The items are an object and a bare number, because the elements are kept
// as they come and not checked.
const char* const kFullPage = R"({"items":[{"id":"1"},2],"total":41,"page":2,"size":20,"total_pages":3,"max_page":2,)"
                              R"("last":true,"first":false,"visible":21,"error":true,"error_message":"部分失败"})";

// Returns "(read)" for a page that was read, so a row that should have failed shows up as a plain
// mismatch.
std::string pageFailure(const Json& json)
{
    const Result<PagedResponse> read = PagedResponse::fromJson(json);
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

TEST(PagedResponseReading, aFullPageReadsEveryKeyAndNumbersAreCutTowardZero)
{
    const Result<PagedResponse> page = PagedResponse::fromJson(Json::parse(kFullPage));
    ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
    EXPECT_EQ(textForm(*page), QStringLiteral("PagedResponse(items: [{\"id\":\"1\"},2], total: 41, page: 2, size: 20, "
                                              "totalPages: 3, maxPage: 2, last: true, first: false, visible: 21, "
                                              "error: true, errorMessage: 部分失败)"));

    // Cutting drops the fraction: 40.9 becomes 40 and -1.5 becomes -1, where rounding down would
    // give -2. The two error keys never fail a read here: "yes" leaves the flag false and 5 leaves
    // the message empty.
    Json odd = Json::parse(kFullPage);
    odd["total"] = 40.9;
    odd["page"] = -1.5;
    odd["visible"] = 0.0;
    odd["error"] = "yes";
    odd["error_message"] = 5;
    const Result<PagedResponse> cut = PagedResponse::fromJson(odd);
    ASSERT_TRUE(cut.ok()) << cut.error().message.toStdString();
    EXPECT_EQ(cut->total, 40);
    EXPECT_EQ(cut->page, -1);
    EXPECT_EQ(cut->visible, 0);
    EXPECT_FALSE(cut->error);
    EXPECT_EQ(cut->errorMessage, QString());

    // The keys come in another order and both error keys are absent, which reads as no error.
    // Zeros and an empty list are valid values.
    const Result<PagedResponse> bare = PagedResponse::fromJson(Json::parse(
        R"({"first":true,"last":true,"visible":0,"max_page":0,"total_pages":0,"size":0,"page":0,"total":0,"items":[]})"));
    ASSERT_TRUE(bare.ok()) << bare.error().message.toStdString();
    EXPECT_EQ(textForm(*bare), QStringLiteral("PagedResponse(items: [], total: 0, page: 0, size: 0, totalPages: 0, maxPage: 0, "
                                              "last: true, first: true, visible: 0, error: false, errorMessage: )"));
}

TEST(PagedResponseReading, aFailedReadNamesTheFirstKeyInTheOrderTheBackEndsPagesAreChecked)
{
    // Parses the full page anew for every row, so changes do not carry over.
    const auto with = [](std::initializer_list<std::pair<const char*, Json>> changes) {
        return ltt::test::withMembers(Json::parse(kFullPage), changes);
    };
    const Json gone = ltt::test::gone();
    // Rows with two bad keys pin down the order of the checks: items before total, size before
    // max_page, visible before last, and last before first. The order is not that of the JSON
    // text, where visible comes after both flags.
    const std::vector<std::pair<Json, const char*>> rows {
        {Json::array(), "PagedResponse: not an object"},
        {Json(), "PagedResponse: not an object"},
        {Json::object(), R"(PagedResponse: missing or invalid "items")"},
        {with({{"items", Json::object()}}), R"(PagedResponse: missing or invalid "items")"},
        {with({{"items", nullptr}}), R"(PagedResponse: missing or invalid "items")"},
        {with({{"items", "[]"}}), R"(PagedResponse: missing or invalid "items")"},
        {with({{"total", "41"}}), R"(PagedResponse: missing or invalid "total")"},
        {with({{"page", gone}}), R"(PagedResponse: missing or invalid "page")"},
        {with({{"size", true}}), R"(PagedResponse: missing or invalid "size")"},
        {with({{"total_pages", nullptr}}), R"(PagedResponse: missing or invalid "total_pages")"},
        {with({{"max_page", Json::array()}}), R"(PagedResponse: missing or invalid "max_page")"},
        {with({{"visible", gone}}), R"(PagedResponse: missing or invalid "visible")"},
        {with({{"last", 1}}), R"(PagedResponse: missing or invalid "last")"},
        {with({{"first", "yes"}}), R"(PagedResponse: missing or invalid "first")"},
        {with({{"first", gone}}), R"(PagedResponse: missing or invalid "first")"},
        {with({{"items", gone}, {"total", gone}}), R"(PagedResponse: missing or invalid "items")"},
        {with({{"max_page", gone}, {"size", gone}}), R"(PagedResponse: missing or invalid "size")"},
        {with({{"first", gone}, {"last", gone}}), R"(PagedResponse: missing or invalid "last")"},
        {with({{"last", gone}, {"visible", gone}}), R"(PagedResponse: missing or invalid "visible")"},
        {with({{"first", 1}, {"visible", "21"}}), R"(PagedResponse: missing or invalid "visible")"},
        {Json::parse(R"({"items":[],"total":1,"page":0,"size":1,"total_pages":1,"max_page":1})"),
         R"(PagedResponse: missing or invalid "visible")"},
    };
    // Many rows expect the same message, so the JSON is printed to tell which one failed.
    for (const auto& [json, message] : rows)
        EXPECT_EQ(pageFailure(json), message) << json.dump();
}

} // namespace
} // namespace ltt
