/*
 * Binds the memory records to the shared record code: each fromJson names its type to
 * record::read, toJson hands the record to record::write, and the column tables beside the structs
 * say which members take part. MemoryRules supplies the wording when a read fails.
 */
#include "virtual_humans/memory_document.h"

#include "models/record_io.h"
#include "virtual_humans/virtual_human.h"

namespace ltt::virtual_humans {

std::string MemoryRules::failure(std::string_view key, record::Expect expected, bool orNull)
{
    return VirtualHumanRules::failure(key, expected, orNull);
}

std::string MemoryRules::notAnObject(std::string_view readName)
{
    return std::string(readName) + " is not an object";
}

// A listed record's message already names the record, so it passes unchanged. A single member gets
// its key in front: key "resource" with message "m" gives "resource": m, the key in quotes.
std::string MemoryRules::nestedFailure(std::string_view key, bool listed, std::string_view message)
{
    return listed ? std::string(message) : "\"" + std::string(key) + "\": " + std::string(message);
}

Result<MemoryDocument> MemoryDocument::fromJson(const Json& json)
{
    return record::read<MemoryDocument>(json);
}

Json MemoryDocument::toJson() const
{
    return record::write(*this);
}

QString MemoryDocument::toString() const
{
    return QStringLiteral("MemoryDocument(id: %1, name: %2)").arg(id, displayName());
}

Result<MemoryDocumentPage> MemoryDocumentPage::fromJson(const Json& json)
{
    return record::read<MemoryDocumentPage>(json);
}

Result<MemorySegment> MemorySegment::fromJson(const Json& json)
{
    return record::read<MemorySegment>(json);
}

QString MemorySegment::toString() const
{
    return QStringLiteral("MemorySegment(id: %1)").arg(id);
}

Result<MemorySegmentList> MemorySegmentList::fromJson(const Json& json)
{
    return record::read<MemorySegmentList>(json);
}

} // namespace ltt::virtual_humans
