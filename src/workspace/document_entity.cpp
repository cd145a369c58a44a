#include "workspace/document_entity.h"

namespace ltt::workspace {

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
    return Json {{"id", toStd(id)}, {"version", toStd(version)}, {"doc", toStd(doc)}, {"name", toStd(name)},
                 {"sync_remote", syncRemote}};
}

std::optional<DocumentEntity> DocumentEntity::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const Json& id = jsonMember(json, "id");
    const Json& version = jsonMember(json, "version");
    const Json& doc = jsonMember(json, "doc");
    const Json& name = jsonMember(json, "name");
    if (!id.is_string() || !version.is_string() || !doc.is_string() || !name.is_string())
        return std::nullopt;
    return DocumentEntity {toQString(id.get<std::string>()), toQString(version.get<std::string>()),
                           toQString(doc.get<std::string>()), toQString(name.get<std::string>()),
                           int(jsonInt(json, "sync_remote", 0))};
}

Status DocumentEntity::validate() const
{
    if (id.isEmpty() || id.size() > kMaxIdLength)
        return ApiError(ErrorCode::Internal,
                        QStringLiteral("DocumentEntity.id must be 1 to %1 characters long (got %2)").arg(kMaxIdLength).arg(id.size()));
    if (syncRemote != 0 && syncRemote != 1)
        return ApiError(ErrorCode::Internal, QStringLiteral("DocumentEntity.sync_remote must be 0 or 1"));
    return okStatus();
}

} // namespace ltt::workspace
