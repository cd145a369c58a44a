/*
 * Copies, converts and checks a single document row; the conversions go through the record
 * functions, and the DAO calls the check before it writes a whole row.
 */
#include "workspace/document_entity.h"

#include "models/record_io.h"

namespace ltt::workspace {

// nullopt keeps a field, whereas an empty string is a value and overwrites it.
DocumentEntity DocumentEntity::copyWith(std::optional<QString> newName, std::optional<QString> newDoc,
                                        std::optional<int> newSyncRemote) const
{
    DocumentEntity copy = *this;
    if (newName)
        copy.name = std::move(*newName);
    if (newDoc)
        copy.doc = std::move(*newDoc);
    if (newSyncRemote)
        copy.syncRemote = *newSyncRemote;
    return copy;
}

Json DocumentEntity::toJson() const
{
    return record::write(*this);
}

std::optional<DocumentEntity> DocumentEntity::fromJson(const Json& json)
{
    Result<DocumentEntity> row = record::read<DocumentEntity>(json);
    if (!row.ok())
        return std::nullopt;
    return std::move(row).value();
}

Status DocumentEntity::validate() const
{
    // size() counts UTF-16 units: 50 pass, 51 fail, and a character outside the basic plane counts
    // as two.
    if (id.isEmpty() || id.size() > kMaxIdLength)
        return ApiError(ErrorCode::Internal,
                        QStringLiteral("DocumentEntity.id must be 1 to %1 characters long (got %2)").arg(kMaxIdLength).arg(id.size()));
    if (syncRemote != 0 && syncRemote != 1)
        return ApiError(ErrorCode::Internal, QStringLiteral("DocumentEntity.sync_remote must be 0 or 1"));
    return okStatus();
}

} // namespace ltt::workspace
