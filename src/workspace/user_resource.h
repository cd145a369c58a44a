#pragma once

// One file of the user's cloud space as the back end sends it. Records compare by identity:
// screens hold shared pointers to the very records of the current list, so a selection never
// matches the records of a later reload.

#include "models/api_result.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QString>

#include <memory>
#include <vector>

namespace ltt::workspace {

struct UserResource {
    QString id; // decimal integer in text form: the paging and deletion key
    QString uuid;
    QString file_name;
    qint64 file_size = 0;
    QString file_type; // "image", "pdf", "word", "excel", "ppt", "text", "markdown", others
    QString oss_key;
    bool is_deleted = false;
    QString created_at;
    QString updated_at;

    // All nine keys are required with their types; any JSON number is a size.
    static Result<UserResource> fromJson(const Json& json);
    Json toJson() const;

    bool isImage() const { return file_type == QLatin1String("image"); }

    LTT_FIELDS(UserResource, id, uuid, file_name, file_size, file_type, oss_key, is_deleted, created_at, updated_at)
};

using UserResourcePtr = std::shared_ptr<const UserResource>;
using UserResourceList = std::vector<UserResourcePtr>;

// The records of a "data" list; fails on the first record that does not read.
Result<UserResourceList> userResourcesFromJson(const Json& list);

} // namespace ltt::workspace
