/*
 * Converts positions and selections to and from JSON; a bad path makes reading fail, while a bad
 * offset does not.
 */
#include "editor/core/selection.h"

#include <cmath>

namespace ltt::editor {

Json Position::toJson() const
{
    Json value = Json::object();
    value["path"] = path.toJson();
    value["offset"] = offset;
    return value;
}

std::optional<Position> Position::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto path = Path::fromJson(jsonMember(value, "path"));
    if (!path)
        return std::nullopt;
    Position position{*path, 0};
    const Json& offset = jsonMember(value, "offset");
    // Negative offsets become 0 and fractions are cut, so 4.9 reads as 4; other types leave the 0
    // set above. The upper end is not checked against a text here.
    if (offset.is_number_integer())
        position.offset = std::max(0, offset.get<int>());
    else if (offset.is_number_float() && std::isfinite(offset.get<double>()))
        position.offset = std::max(0, int(offset.get<double>()));
    return position;
}

Json Selection::toJson() const
{
    Json value = Json::object();
    value["start"] = start.toJson();
    value["end"] = end.toJson();
    return value;
}

std::optional<Selection> Selection::fromJson(const Json& value)
{
    auto start = Position::fromJson(jsonMember(value, "start"));
    auto end = Position::fromJson(jsonMember(value, "end"));
    if (!start || !end)
        return std::nullopt;
    // The ends are kept as stored, so a backward selection stays backward.
    return Selection{*start, *end};
}

} // namespace ltt::editor
