/*
 * Reads and writes the view records through the column tables declared with them, and supplies
 * their failure text and log label.
 */
#include "workspace/view_entity.h"

#include "models/record_io.h"

namespace ltt::workspace {

// The expected type does not change the text, so a missing key and a wrong type read alike.
std::string ViewRules::failure(std::string_view key, record::Expect, bool)
{
    return "\"" + std::string(key) + "\" is missing or of another type";
}

Result<ViewMedia> ViewMedia::fromJson(const Json& json)
{
    return record::read<ViewMedia>(json);
}

Json ViewMedia::toJson() const
{
    return record::write(*this);
}

Result<ViewEntity> ViewEntity::fromJson(const Json& json)
{
    return record::read<ViewEntity>(json);
}

Json ViewEntity::toJson() const
{
    return record::write(*this);
}

QString ViewEntity::logLabel() const
{
    return QStringLiteral("ID:%1,Version:%2").arg(id, version);
}

} // namespace ltt::workspace
