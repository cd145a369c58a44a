#include "virtual_humans/memory_document.h"

#include <stdexcept>

namespace ltt::virtual_humans {

namespace {
namespace memory_reading {

struct Unreadable : std::runtime_error {
    explicit Unreadable(const std::string& what) : std::runtime_error(what) {}
};

// The member, or none when it is absent or null (both give the field's default).
const Json* given(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void refuse(std::string_view key, const char* expected)
{
    throw Unreadable("\"" + std::string(key) + "\" is not " + expected);
}

QString text(const Json& object, std::string_view key)
{
    const Json* v = given(object, key);
    if (!v)
        return {};
    if (!v->is_string())
        refuse(key, "a string");
    return toQString(v->get<std::string>());
}

qint64 integer(const Json& object, std::string_view key, qint64 fallback = 0)
{
    const Json* v = given(object, key);
    if (!v)
        return fallback;
    if (!v->is_number_integer())
        refuse(key, "an integer");
    return v->get<qint64>();
}

bool flag(const Json& object, std::string_view key)
{
    const Json* v = given(object, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        refuse(key, "a boolean");
    return v->get<bool>();
}

void requireObject(const Json& json, const char* what)
{
    if (!json.is_object())
        throw Unreadable(std::string(what) + " is not an object");
}

// The objects of the array under "data"; absent or null gives none.
template <typename T>
std::vector<std::shared_ptr<const T>> records(const Json& object, std::string_view key)
{
    const Json* v = given(object, key);
    std::vector<std::shared_ptr<const T>> out;
    if (!v)
        return out;
    if (!v->is_array())
        refuse(key, "an array");
    out.reserve(v->size());
    for (const Json& item : *v) {
        Result<T> one = T::fromJson(item);
        if (!one.ok())
            throw Unreadable(toStd(one.error().message));
        out.push_back(std::make_shared<const T>(std::move(one).value()));
    }
    return out;
}

template <typename T, typename Read>
Result<T> readGuarded(const char* record, Read read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        return ApiError(ErrorCode::Internal, QStringLiteral("%1: %2").arg(QLatin1String(record), QString::fromUtf8(e.what())));
    }
}

} // namespace memory_reading
} // namespace

namespace mr = memory_reading;

Result<MemoryDocument> MemoryDocument::fromJson(const Json& json)
{
    return mr::readGuarded<MemoryDocument>("MemoryDocument", [&] {
        mr::requireObject(json, "the document");
        MemoryDocument d;
        d.id = mr::text(json, "id");
        d.position = mr::integer(json, "position");
        d.dataSourceType = mr::text(json, "data_source_type");
        d.name = mr::text(json, "name");
        d.createdFrom = mr::text(json, "created_from");
        d.createdBy = mr::text(json, "created_by");
        d.createdAt = mr::integer(json, "created_at");
        d.indexingStatus = mr::text(json, "indexing_status");
        d.error = mr::text(json, "error");
        d.enabled = mr::flag(json, "enabled");
        d.archived = mr::flag(json, "archived");
        d.displayStatus = mr::text(json, "display_status");
        d.wordCount = mr::integer(json, "word_count");
        d.hitCount = mr::integer(json, "hit_count");
        d.docForm = mr::text(json, "doc_form");
        if (const Json* resource = mr::given(json, "resource")) {
            Result<workspace::UserResource> read = workspace::UserResource::fromJson(*resource);
            if (!read.ok())
                throw mr::Unreadable("\"resource\": " + toStd(read.error().message));
            d.resource = std::move(read).value();
        }
        return d;
    });
}

Json MemoryDocument::toJson() const
{
    return {{"id", toStd(id)},
            {"position", position},
            {"data_source_type", toStd(dataSourceType)},
            {"name", toStd(name)},
            {"created_from", toStd(createdFrom)},
            {"created_by", toStd(createdBy)},
            {"created_at", createdAt},
            {"indexing_status", toStd(indexingStatus)},
            {"error", toStd(error)},
            {"enabled", enabled},
            {"archived", archived},
            {"display_status", toStd(displayStatus)},
            {"word_count", wordCount},
            {"hit_count", hitCount},
            {"doc_form", toStd(docForm)},
            {"resource", resource ? resource->toJson() : Json(nullptr)}};
}

QString MemoryDocument::toString() const
{
    return QStringLiteral("MemoryDocument(id: %1, name: %2)").arg(id, displayName());
}

Result<MemoryDocumentPage> MemoryDocumentPage::fromJson(const Json& json)
{
    return mr::readGuarded<MemoryDocumentPage>("MemoryDocumentPage", [&] {
        mr::requireObject(json, "the page");
        MemoryDocumentPage page;
        page.documents = mr::records<MemoryDocument>(json, "data");
        page.hasMore = mr::flag(json, "has_more");
        page.page = mr::integer(json, "page", 1);
        (void)mr::integer(json, "limit");
        (void)mr::integer(json, "total");
        return page;
    });
}

Result<MemorySegment> MemorySegment::fromJson(const Json& json)
{
    return mr::readGuarded<MemorySegment>("MemorySegment", [&] {
        mr::requireObject(json, "the segment");
        MemorySegment s;
        s.id = mr::text(json, "id");
        s.content = mr::text(json, "content");
        // Not kept, but a segment whose other keys have the wrong type is no segment either.
        for (const char* key : {"position", "word_count", "tokens"})
            (void)mr::integer(json, key);
        for (const char* key : {"document_id", "answer", "status"})
            (void)mr::text(json, key);
        if (const Json* keywords = mr::given(json, "keywords"); keywords && !keywords->is_array())
            mr::refuse("keywords", "an array");
        return s;
    });
}

QString MemorySegment::toString() const
{
    return QStringLiteral("MemorySegment(id: %1)").arg(id);
}

Result<MemorySegmentList> MemorySegmentList::fromJson(const Json& json)
{
    return mr::readGuarded<MemorySegmentList>("MemorySegmentList", [&] {
        mr::requireObject(json, "the segment list");
        MemorySegmentList list;
        list.segments = mr::records<MemorySegment>(json, "data");
        (void)mr::text(json, "doc_form");
        return list;
    });
}

} // namespace ltt::virtual_humans
