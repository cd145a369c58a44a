#pragma once

// The memory documents of a persona: files or pasted texts that the back end cuts into segments
// (记忆片段) which creations draw on, with the readers of their two list answers. Reading is
// strict: a value of another JSON type fails the whole page or list. The records carry no
// field-wise equality: lists hold them by shared pointer and compare by identity.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "workspace/user_resource.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ltt::virtual_humans {

// The rules of the memory answers: a missing or null key gives the member's initial value, a
// present value of another kind fails the whole read with the persona records' words. A failure
// names the record and then what failed in it: a record of a list in its own words
// ("MemoryDocumentPage: MemoryDocument: \"name\" is not a string"), the resource after its key.
struct MemoryRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = true;
    static constexpr bool kNotAnObjectNamed = true;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view readName);
    static std::string nestedFailure(std::string_view key, bool listed, std::string_view message);
};

struct MemoryDocument {
    QString id;
    qint64 position = 0;
    QString dataSourceType;
    QString name;
    QString createdFrom;
    QString createdBy;
    qint64 createdAt = 0; // seconds since the epoch
    QString indexingStatus;
    QString error;
    bool enabled = false;
    bool archived = false;
    QString displayStatus;
    qint64 wordCount = 0;
    qint64 hitCount = 0;
    QString docForm;
    std::optional<workspace::UserResource> resource;

    static Result<MemoryDocument> fromJson(const Json& json);
    // The sixteen keys in their order, "resource" null when there is none.
    Json toJson() const;

    // What the pane shows and renames: the resource's file name, else the document's name.
    QString displayName() const { return resource ? resource->file_name : name; }
    // The id a rename sends: the resource's, else the document's.
    QString resourceId() const { return resource ? resource->id : id; }
    QString toString() const;

    static constexpr std::string_view kReadName = "the document";
    LTT_RECORD_TABLE(MemoryDocument, MemoryRules,
                     LTT_COLUMN(id, "id"),
                     LTT_COLUMN(position, "position"),
                     LTT_COLUMN(dataSourceType, "data_source_type"),
                     LTT_COLUMN(name, "name"),
                     LTT_COLUMN(createdFrom, "created_from"),
                     LTT_COLUMN(createdBy, "created_by"),
                     LTT_COLUMN(createdAt, "created_at"),
                     LTT_COLUMN(indexingStatus, "indexing_status"),
                     LTT_COLUMN(error, "error"),
                     LTT_COLUMN(enabled, "enabled"),
                     LTT_COLUMN(archived, "archived"),
                     LTT_COLUMN(displayStatus, "display_status"),
                     LTT_COLUMN(wordCount, "word_count"),
                     LTT_COLUMN(hitCount, "hit_count"),
                     LTT_COLUMN(docForm, "doc_form"),
                     LTT_COLUMN(resource, "resource"))
};

using MemoryDocumentPtr = std::shared_ptr<const MemoryDocument>;
using MemoryDocumentList = std::vector<MemoryDocumentPtr>;

// The data of GET "/api/v1/ai/memory/documents".
struct MemoryDocumentPage {
    MemoryDocumentList documents;
    bool hasMore = false;
    qint64 page = 1;
    // Kept as sent; the pane pages by hasMore.
    qint64 limit = 0;
    qint64 total = 0;

    static Result<MemoryDocumentPage> fromJson(const Json& json);

    static constexpr std::string_view kReadName = "the page";
    LTT_RECORD_TABLE(MemoryDocumentPage, MemoryRules,
                     LTT_COLUMN(documents, "data"),
                     LTT_COLUMN(hasMore, "has_more"),
                     LTT_COLUMN(page, "page"),
                     LTT_COLUMN(limit, "limit"),
                     LTT_COLUMN(total, "total"))
};

struct MemorySegment {
    QString id;
    QString content;
    // Kept as sent, so that a segment whose other keys have the wrong type is no segment either;
    // the pane shows only the content.
    qint64 position = 0;
    qint64 wordCount = 0;
    qint64 tokens = 0;
    QString documentId;
    QString answer;
    QString status;
    std::vector<Json> keywords;

    static Result<MemorySegment> fromJson(const Json& json);
    QString toString() const;

    static constexpr std::string_view kReadName = "the segment";
    LTT_RECORD_TABLE(MemorySegment, MemoryRules,
                     LTT_COLUMN(id, "id"),
                     LTT_COLUMN(content, "content"),
                     LTT_COLUMN(position, "position"),
                     LTT_COLUMN(wordCount, "word_count"),
                     LTT_COLUMN(tokens, "tokens"),
                     LTT_COLUMN(documentId, "document_id"),
                     LTT_COLUMN(answer, "answer"),
                     LTT_COLUMN(status, "status"),
                     LTT_COLUMN(keywords, "keywords"))
};

using MemorySegmentPtr = std::shared_ptr<const MemorySegment>;
using MemorySegments = std::vector<MemorySegmentPtr>;

// The data of GET "/api/v1/ai/memory/document/segments".
struct MemorySegmentList {
    MemorySegments segments;
    QString docForm; // kept as sent

    static Result<MemorySegmentList> fromJson(const Json& json);

    static constexpr std::string_view kReadName = "the segment list";
    LTT_RECORD_TABLE(MemorySegmentList, MemoryRules,
                     LTT_COLUMN(segments, "data"),
                     LTT_COLUMN(docForm, "doc_form"))
};

} // namespace ltt::virtual_humans
