/*
 * Converts resource records between JSON and UserResource, strictly on the way in. fromJson checks
 * each key through one shared problem text and gives either a complete record or an error, and
 * userResourcesFromJson applies it to a whole list.
 */
#include "workspace/user_resource.h"

namespace ltt::workspace {

namespace {

// Returns an empty string on failure, but an empty text in the JSON is valid as well, so callers
// must look at problem and not at the result. A later failure overwrites an earlier one: if "id"
// and "uuid" are both wrong, the error names "uuid".
QString requiredText(const Json& json, const char* key, QString& problem)
{
    const Json& value = jsonMember(json, key);
    if (!value.is_string()) {
        problem = QStringLiteral("UserResource: \"%1\" is not a text").arg(QLatin1String(key));
        return {};
    }
    return toQString(value.get<std::string>());
}

} // namespace

Result<UserResource> UserResource::fromJson(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("UserResource: not an object"));
    QString problem;
    UserResource r;
    r.id = requiredText(json, "id", problem);
    r.uuid = requiredText(json, "uuid", problem);
    r.file_name = requiredText(json, "file_name", problem);
    r.file_type = requiredText(json, "file_type", problem);
    r.oss_key = requiredText(json, "oss_key", problem);
    r.created_at = requiredText(json, "created_at", problem);
    r.updated_at = requiredText(json, "updated_at", problem);
    const Json& size = jsonMember(json, "file_size");
    // A size written as a float is accepted and loses its fraction, so 12.0 and 12.9 both become
    // 12. Integers skip the detour through double, which could not hold large ones exactly.
    if (!size.is_number())
        problem = QStringLiteral("UserResource: \"file_size\" is not a number");
    else
        r.file_size = size.is_number_float() ? qint64(size.get<double>()) : size.get<qint64>();
    const Json& deleted = jsonMember(json, "is_deleted");
    if (!deleted.is_boolean())
        problem = QStringLiteral("UserResource: \"is_deleted\" is not a bool");
    else
        r.is_deleted = deleted.get<bool>();
    // Checked once at the end, so a half-filled record never leaves this function.
    if (!problem.isEmpty())
        return ApiError(ErrorCode::Internal, problem);
    return r;
}

Json UserResource::toJson() const
{
    // Writes the same nine keys with the types fromJson demands, so the result can be read back.
    return Json {{"id", toStd(id)},
                 {"uuid", toStd(uuid)},
                 {"file_name", toStd(file_name)},
                 {"file_size", file_size},
                 {"file_type", toStd(file_type)},
                 {"oss_key", toStd(oss_key)},
                 {"is_deleted", is_deleted},
                 {"created_at", toStd(created_at)},
                 {"updated_at", toStd(updated_at)}};
}

Result<UserResourceList> userResourcesFromJson(const Json& list)
{
    if (!list.is_array())
        return ApiError(ErrorCode::Internal, QStringLiteral("UserResource: the list is not an array"));
    UserResourceList records;
    records.reserve(list.size());
    // One unreadable record rejects the whole list, while an empty array gives an empty list. Each
    // record gets a new shared pointer, even if its content was seen before.
    for (const Json& item : list) {
        Result<UserResource> record = UserResource::fromJson(item);
        if (!record.ok())
            return record.error();
        records.push_back(std::make_shared<const UserResource>(std::move(record).value()));
    }
    return records;
}

} // namespace ltt::workspace
