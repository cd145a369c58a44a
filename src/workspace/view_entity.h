#pragma once

// A workspace view (one article or video post) and its media, as the back end sends them.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <optional>
#include <vector>

namespace ltt::workspace {

// The rules of the views: the strict rules, but a failure names the first key that does not fit
// in the record that holds it, in the views' words: "ViewMedia: \"media_url\" is missing or of
// another type".
struct ViewRules : record::Strict {
    static constexpr bool kNestedFailurePassesOn = true;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
};

struct ViewMedia {
    QString id;
    QString userWorkspaceID;
    QString uuid;
    QString viewID;
    QString mediaType;
    QString mediaURL;
    QString description;
    qint64 sortOrder = 0;

    // Every key is required; a missing key or one of another type fails the read.
    static Result<ViewMedia> fromJson(const Json& json);
    Json toJson() const;

    LTT_RECORD(ViewMedia, ViewRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(userWorkspaceID, "user_workspace_id"),
               LTT_COLUMN(uuid, "uuid"),
               LTT_COLUMN(viewID, "view_id"),
               LTT_COLUMN(mediaType, "media_type"),
               LTT_COLUMN(mediaURL, "media_url"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(sortOrder, "sort_order"))
    friend bool operator==(const ViewMedia&, const ViewMedia&) = default;
};

struct ViewEntity {
    QString id;              // decimal text; also the id of the view's local row
    QString userWorkspaceID;
    QString version;         // decimal text
    QString name;
    QString createTime;      // "yyyy/MM/dd" or "yyyy-MM-dd" as the back end formats it
    QString viewType;        // "article" or "video"
    qint64 coverType = 0;
    std::optional<std::vector<ViewMedia>> viewMedia;
    QString status;
    std::optional<bool> isSelected; // kept by the application; absent counts as false
    std::optional<QString> content; // the editor document as JSON text

    bool selected() const { return isSelected.value_or(false); }

    static Result<ViewEntity> fromJson(const Json& json);
    // The keys in the order they are read; absent optional values are left out.
    Json toJson() const;

    // Short description for log lines: the id and version only, never the content.
    QString logLabel() const;

    LTT_RECORD(ViewEntity, ViewRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(userWorkspaceID, "user_workspace_id"),
               LTT_COLUMN(version, "version"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(createTime, "created_at_format"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(viewMedia, "view_media", record::omitWhenAbsent),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(isSelected, "isSelected", record::omitWhenAbsent),
               LTT_COLUMN(content, "content", record::omitWhenAbsent))
    friend bool operator==(const ViewEntity&, const ViewEntity&) = default;
};

} // namespace ltt::workspace
