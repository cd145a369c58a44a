#pragma once

// The memory documents of a persona: files or pasted texts that the back end cuts into segments
// (记忆片段) which creations draw on, with the readers of their two list answers. Reading is
// strict: a value of another JSON type fails the whole page or list. The records carry no
// field-wise equality: lists hold them by shared pointer and compare by identity.

#include "models/api_result.h"
#include "models/json.h"
#include "workspace/user_resource.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::virtual_humans {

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
};

using MemoryDocumentPtr = std::shared_ptr<const MemoryDocument>;
using MemoryDocumentList = std::vector<MemoryDocumentPtr>;

// The data of GET "/api/v1/ai/memory/documents".
struct MemoryDocumentPage {
    MemoryDocumentList documents;
    bool hasMore = false;
    qint64 page = 1;

    static Result<MemoryDocumentPage> fromJson(const Json& json);
};

struct MemorySegment {
    QString id;
    QString content;

    static Result<MemorySegment> fromJson(const Json& json);
    QString toString() const;
};

using MemorySegmentPtr = std::shared_ptr<const MemorySegment>;
using MemorySegments = std::vector<MemorySegmentPtr>;

// The data of GET "/api/v1/ai/memory/document/segments".
struct MemorySegmentList {
    MemorySegments segments;

    static Result<MemorySegmentList> fromJson(const Json& json);
};

} // namespace ltt::virtual_humans
