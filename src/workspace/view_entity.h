#pragma once

// A workspace view (one article or video post) and its media, as the back end sends them.

#include "models/api_result.h"
#include "models/json.h"
#include "models/value_record.h"

#include <optional>
#include <vector>

namespace ltt::workspace {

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

    LTT_FIELDS(ViewMedia, id, userWorkspaceID, uuid, viewID, mediaType, mediaURL, description, sortOrder)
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

    LTT_FIELDS(ViewEntity, id, userWorkspaceID, version, name, createTime, viewType, coverType, viewMedia, status,
               isSelected, content)
    friend bool operator==(const ViewEntity&, const ViewEntity&) = default;
};

} // namespace ltt::workspace
