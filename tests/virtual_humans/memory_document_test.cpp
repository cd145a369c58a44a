/*
 * Pins down how memory documents, pages of them and their segments are read from JSON, and how a
 * document is written back. The first test takes a full document through a read and a write and
 * compares bytes, the second feeds missing and null fields and checks the defaults, and the third
 * feeds wrong types and checks the exact message. A read yields either a record or an error, so
 * the tests check for success before they look at fields.
 */
#include "virtual_humans/memory_document.h"

#include <gtest/gtest.h>

#include <functional>

namespace ltt::virtual_humans {
namespace {

// The key order is part of the check, since the write must give back these very bytes. The
// document's name and id differ from those inside its resource, which lets the test tell which of
// the two displayName and resourceId take: the resource's file name and its id 41.
const char* const kFullDocument =
    R"({"id":"doc-1","position":2,"data_source_type":"upload_file","name":"笔记","created_from":"web",)"
    R"("created_by":"u-1","created_at":1740787200,"indexing_status":"completed","error":"","enabled":true,)"
    R"("archived":false,"display_status":"available","word_count":1200,"hit_count":3,"doc_form":"text_model",)"
    R"("resource":{"id":"41","uuid":"u-41","file_name":"笔记.txt","file_size":2048,"file_type":"text",)"
    R"("oss_key":"k/41","is_deleted":false,"created_at":"2025-03-01","updated_at":"2025-03-02"}})";

// Asks for the error only when the read failed. A read that succeeds where a failure was due gives
// "(read)", which then shows up as a plain mismatch in the message.
template <typename T>
std::string memoryFailure(const Result<T>& read)
{
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

TEST(MemoryDocumentBytes, aFullDocumentIsWrittenBackByteForByte)
{
    const Result<MemoryDocument> read = MemoryDocument::fromJson(Json::parse(kFullDocument));
    ASSERT_TRUE(read.ok()) << memoryFailure(read);
    EXPECT_EQ(jsonBytes(read->toJson()), QByteArray(kFullDocument));
    EXPECT_EQ(read->displayName(), QStringLiteral("笔记.txt"));
    EXPECT_EQ(read->resourceId(), QStringLiteral("41"));
}

TEST(MemoryDocumentBytes, sparseAnswersReadTheirDefaults)
{
    // A missing key and a null one must give the same record. Written back, the defaults are
    // spelled out in full, and a document without a resource gets a null there rather than an
    // object of empty fields.
    for (const char* text : {R"({})", R"({"id":null,"position":null,"enabled":null,"resource":null})"}) {
        const Result<MemoryDocument> read = MemoryDocument::fromJson(Json::parse(text));
        ASSERT_TRUE(read.ok()) << text << ": " << memoryFailure(read);
        EXPECT_EQ(jsonBytes(read->toJson()),
                  QByteArray(R"({"id":"","position":0,"data_source_type":"","name":"","created_from":"","created_by":"",)"
                             R"("created_at":0,"indexing_status":"","error":"","enabled":false,"archived":false,)"
                             R"("display_status":"","word_count":0,"hit_count":0,"doc_form":"","resource":null})"))
            << text;
    }
    // One full and one nearly empty document share the page, so a listed record may leave out
    // fields just as a single one may.
    const Result<MemoryDocumentPage> page = MemoryDocumentPage::fromJson(
        Json::parse(std::string(R"({"data":[)") + kFullDocument + R"(,{"id":"doc-2"}],"has_more":true,"page":3,"limit":20,"total":41})"));
    ASSERT_TRUE(page.ok()) << memoryFailure(page);
    ASSERT_EQ(page->documents.size(), 2u);
    EXPECT_EQ(page->documents[1]->id, QStringLiteral("doc-2"));
    EXPECT_TRUE(page->hasMore);
    EXPECT_EQ(page->page, 3);
    // A page without a number counts as page 1, not 0, unlike the other numbers, which fall back
    // to 0.
    for (const char* text : {R"({})", R"({"data":null,"has_more":null,"page":null})"}) {
        const Result<MemoryDocumentPage> empty = MemoryDocumentPage::fromJson(Json::parse(text));
        ASSERT_TRUE(empty.ok()) << text << ": " << memoryFailure(empty);
        EXPECT_TRUE(empty->documents.empty()) << text;
        EXPECT_FALSE(empty->hasMore) << text;
        EXPECT_EQ(empty->page, 1) << text;
    }
    // The keywords mix a string, a number and a null: only a value that is no array fails the
    // read, not an odd entry in it. The empty second segment reads as defaults and stays in the
    // list.
    const Result<MemorySegmentList> list = MemorySegmentList::fromJson(Json::parse(
        R"({"data":[{"id":"s1","content":"片段","position":1,"word_count":2,"tokens":3,"document_id":"doc-1",)"
        R"("answer":"","status":"completed","keywords":["k",1,null]},{}],"doc_form":"text_model"})"));
    ASSERT_TRUE(list.ok()) << memoryFailure(list);
    ASSERT_EQ(list->segments.size(), 2u);
    EXPECT_EQ(list->segments[0]->id, QStringLiteral("s1"));
    EXPECT_EQ(list->segments[0]->content, QStringLiteral("片段"));
    EXPECT_TRUE(list->segments[1]->id.isEmpty());
    EXPECT_TRUE(MemorySegmentList::fromJson(Json::object())->segments.empty());
}

TEST(MemoryDocumentBytes, aFailedReadNamesTheRecordThenTheListedRecordOrTheKey)
{
    // A copy of the full document with one wrong type two levels down, to show that the message
    // leads from the document through the "resource" key to the field.
    Json badResource = Json::parse(kFullDocument);
    badResource["resource"]["file_size"] = "2k";
    // The read is kept as a function and run in the loop, so one table can hold reads of four
    // different record types.
    struct Row {
        std::function<std::string()> read;
        const char* message;
    };
    // The JSON is captured by value because the returned function runs long after this call's
    // argument is gone.
    const auto document = [](Json json) { return [json] { return memoryFailure(MemoryDocument::fromJson(json)); }; };
    // Here just the pointer is captured, which is enough for string literals: they last as long as
    // the program.
    const auto page = [](const char* text) {
        return [text] { return memoryFailure(MemoryDocumentPage::fromJson(Json::parse(text))); };
    };
    const auto segment = [](const char* text) {
        return [text] { return memoryFailure(MemorySegment::fromJson(Json::parse(text))); };
    };
    const auto segments = [](const char* text) {
        return [text] { return memoryFailure(MemorySegmentList::fromJson(Json::parse(text))); };
    };
    // Some rows hold two faults to fix the order of checks: with a wrong "id" and a wrong
    // "position" the message names "id", and a bad entry in "data" is named before a bad
    // "has_more". A nested resource is introduced by its key, while a listed record adds its own
    // type name and no index: a bad name in the second document reads "MemoryDocumentPage:
    // MemoryDocument: ...". Missing and null "data" are fine, but a null inside the list is not.
    const std::vector<Row> rows {
        {document(Json::array()), "MemoryDocument: the document is not an object"},
        {document(Json::parse(R"({"id":1,"position":"x"})")), R"(MemoryDocument: "id" is not a string)"},
        {document(Json::parse(R"({"position":1.5})")), R"(MemoryDocument: "position" is not an integer)"},
        {document(Json::parse(R"({"created_at":"2025-03-01"})")), R"(MemoryDocument: "created_at" is not an integer)"},
        {document(Json::parse(R"({"enabled":1})")), R"(MemoryDocument: "enabled" is not a boolean)"},
        {document(Json::parse(R"({"archived":"no"})")), R"(MemoryDocument: "archived" is not a boolean)"},
        {document(Json::parse(R"({"doc_form":[]})")), R"(MemoryDocument: "doc_form" is not a string)"},
        {document(Json::parse(R"({"resource":5})")), R"(MemoryDocument: "resource": UserResource: not an object)"},
        {document(badResource), R"(MemoryDocument: "resource": UserResource: "file_size" is not a number)"},
        {page(R"([])"), "MemoryDocumentPage: the page is not an object"},
        {page(R"({"data":{}})"), R"(MemoryDocumentPage: "data" is not an array)"},
        {page(R"({"data":[1],"has_more":1})"), "MemoryDocumentPage: MemoryDocument: the document is not an object"},
        {page(R"({"data":[{},{"name":1}]})"), R"(MemoryDocumentPage: MemoryDocument: "name" is not a string)"},
        {page(R"({"has_more":"yes"})"), R"(MemoryDocumentPage: "has_more" is not a boolean)"},
        {page(R"({"page":"2"})"), R"(MemoryDocumentPage: "page" is not an integer)"},
        {page(R"({"limit":"20"})"), R"(MemoryDocumentPage: "limit" is not an integer)"},
        {page(R"({"total":1.5})"), R"(MemoryDocumentPage: "total" is not an integer)"},
        {segment(R"(1)"), "MemorySegment: the segment is not an object"},
        {segment(R"({"content":1})"), R"(MemorySegment: "content" is not a string)"},
        {segment(R"({"position":"1"})"), R"(MemorySegment: "position" is not an integer)"},
        {segment(R"({"tokens":3.5})"), R"(MemorySegment: "tokens" is not an integer)"},
        {segment(R"({"document_id":7})"), R"(MemorySegment: "document_id" is not a string)"},
        {segment(R"({"status":true,"keywords":"k"})"), R"(MemorySegment: "status" is not a string)"},
        {segment(R"({"keywords":"k"})"), R"(MemorySegment: "keywords" is not an array)"},
        {segments(R"("x")"), "MemorySegmentList: the segment list is not an object"},
        {segments(R"({"data":5})"), R"(MemorySegmentList: "data" is not an array)"},
        {segments(R"({"data":[null]})"), "MemorySegmentList: MemorySegment: the segment is not an object"},
        {segments(R"({"data":[{"id":1}]})"), R"(MemorySegmentList: MemorySegment: "id" is not a string)"},
        {segments(R"({"doc_form":1})"), R"(MemorySegmentList: "doc_form" is not a string)"},
    };
    // The expected message doubles as the row's label when a row fails.
    for (const Row& row : rows)
        EXPECT_EQ(row.read(), row.message) << row.message;
}

} // namespace
} // namespace ltt::virtual_humans
