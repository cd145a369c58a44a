#include "workspace/view_entity.h"

namespace ltt::workspace {

namespace {

// Reads required and optional members, remembering the first key that does not fit.
class Reader {
public:
    Reader(const Json& json, const char* record) : m_json(json), m_record(record)
    {
        if (!json.is_object())
            m_error = QStringLiteral("%1: not a JSON object").arg(QLatin1String(record));
    }

    QString text(const char* key)
    {
        const Json& value = jsonMember(m_json, key);
        if (!value.is_string()) {
            fail(key);
            return {};
        }
        return toQString(value.get<std::string>());
    }
    qint64 integer(const char* key)
    {
        const Json& value = jsonMember(m_json, key);
        if (!value.is_number()) {
            fail(key);
            return 0;
        }
        // Any JSON number is taken as an integer.
        return value.is_number_float() ? qint64(value.get<double>()) : value.get<qint64>();
    }
    std::optional<QString> optionalText(const char* key)
    {
        const Json& value = jsonMember(m_json, key);
        if (value.is_null())
            return std::nullopt;
        if (!value.is_string()) {
            fail(key);
            return std::nullopt;
        }
        return toQString(value.get<std::string>());
    }
    std::optional<bool> optionalBool(const char* key)
    {
        const Json& value = jsonMember(m_json, key);
        if (value.is_null())
            return std::nullopt;
        if (!value.is_boolean()) {
            fail(key);
            return std::nullopt;
        }
        return value.get<bool>();
    }
    const Json& member(const char* key) const { return jsonMember(m_json, key); }
    void fail(const char* key)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: \"%2\" is missing or of another type").arg(QLatin1String(m_record), QLatin1String(key));
    }
    void failWith(const QString& error)
    {
        if (m_error.isEmpty())
            m_error = error;
    }
    const QString& error() const { return m_error; }

private:
    const Json& m_json;
    const char* m_record;
    QString m_error;
};

} // namespace

Result<ViewMedia> ViewMedia::fromJson(const Json& json)
{
    Reader read(json, "ViewMedia");
    ViewMedia media;
    if (read.error().isEmpty()) {
        media.id = read.text("id");
        media.userWorkspaceID = read.text("user_workspace_id");
        media.uuid = read.text("uuid");
        media.viewID = read.text("view_id");
        media.mediaType = read.text("media_type");
        media.mediaURL = read.text("media_url");
        media.description = read.text("description");
        media.sortOrder = read.integer("sort_order");
    }
    if (!read.error().isEmpty())
        return ApiError(ErrorCode::Internal, read.error());
    return media;
}

Json ViewMedia::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"user_workspace_id", toStd(userWorkspaceID)},
                 {"uuid", toStd(uuid)},
                 {"view_id", toStd(viewID)},
                 {"media_type", toStd(mediaType)},
                 {"media_url", toStd(mediaURL)},
                 {"description", toStd(description)},
                 {"sort_order", sortOrder}};
}

Result<ViewEntity> ViewEntity::fromJson(const Json& json)
{
    Reader read(json, "ViewEntity");
    ViewEntity view;
    if (read.error().isEmpty()) {
        view.id = read.text("id");
        view.userWorkspaceID = read.text("user_workspace_id");
        view.version = read.text("version");
        view.name = read.text("name");
        view.createTime = read.text("created_at_format");
        view.viewType = read.text("view_type");
        view.coverType = read.integer("cover_type");
        const Json& media = read.member("view_media");
        if (media.is_array()) {
            std::vector<ViewMedia> list;
            for (const Json& item : media) {
                auto one = ViewMedia::fromJson(item);
                if (!one.ok()) {
                    read.failWith(one.error().message);
                    break;
                }
                list.push_back(std::move(one).value());
            }
            view.viewMedia = std::move(list);
        } else if (!media.is_null()) {
            read.fail("view_media");
        }
        view.status = read.text("status");
        view.isSelected = read.optionalBool("isSelected");
        view.content = read.optionalText("content");
    }
    if (!read.error().isEmpty())
        return ApiError(ErrorCode::Internal, read.error());
    return view;
}

Json ViewEntity::toJson() const
{
    Json json {{"id", toStd(id)},
               {"user_workspace_id", toStd(userWorkspaceID)},
               {"version", toStd(version)},
               {"name", toStd(name)},
               {"created_at_format", toStd(createTime)},
               {"view_type", toStd(viewType)},
               {"cover_type", coverType}};
    if (viewMedia) {
        Json list = Json::array();
        for (const ViewMedia& media : *viewMedia)
            list.push_back(media.toJson());
        json["view_media"] = std::move(list);
    }
    json["status"] = toStd(status);
    if (isSelected)
        json["isSelected"] = *isSelected;
    if (content)
        json["content"] = toStd(*content);
    return json;
}

QString ViewEntity::logLabel() const
{
    return QStringLiteral("ID:%1,Version:%2").arg(id, version);
}

} // namespace ltt::workspace
