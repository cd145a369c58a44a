/*
 * Parses the stored text without exceptions: broken JSON becomes a discarded value, which the
 * object check then refuses like an array.
 */
#include "publish/settings/stored_json_object.h"

#include <nlohmann/json.hpp>

namespace ltt::publish {

std::optional<Json> storedJsonObject(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    Json parsed = Json::parse(text->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

} // namespace ltt::publish
