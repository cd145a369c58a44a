#pragma once

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <optional>

namespace ltt::workspace {

// One row of the local document table: a workspace view's editor document as JSON text, its
// version as decimal text, and whether it still has to be sent to the back end.
// The name a save writes: the caller's, or (for an edit of the text) the one the row already holds.
enum class SavedName { given, kept };

struct DocumentEntity {
    // The id rule the application enforces before a write (SQL does not).
    static constexpr int kMaxIdLength = 50;

    QString id;
    QString version;
    QString doc;
    QString name;
    qint64 syncRemote = 0; // 1 = changed locally, not yet sent

    // id and version are kept: a copy only ever changes name, doc or the unsent mark.
    [[nodiscard]] DocumentEntity copyWith(std::optional<QString> newName, std::optional<QString> newDoc = std::nullopt,
                                          std::optional<int> newSyncRemote = std::nullopt) const;

    Json toJson() const;
    // None unless the four texts are there; an unsent mark that is no number reads as 0.
    static std::optional<DocumentEntity> fromJson(const Json& json);

    // ApiError with the validation message, or success.
    Status validate() const;

    LTT_RECORD(DocumentEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(version, "version"),
               LTT_COLUMN(doc, "doc"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(syncRemote, "sync_remote", record::keepDefault, record::otherKindAsDefault))
    friend bool operator==(const DocumentEntity&, const DocumentEntity&) = default;
};

} // namespace ltt::workspace
