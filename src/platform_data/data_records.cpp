#include "platform_data/data_records.h"

#include "platform_data/work_record.h"

#include <stdexcept>

namespace ltt::data {

namespace {

[[noreturn]] void recordKeyFails(const char* record, const char* key, const Json& value)
{
    throw std::invalid_argument(std::string(record) + ": " + key + (value.is_null() ? " is missing" : " has another kind"));
}

qint64 truncatedNumber(const Json& json, const char* record, const char* key)
{
    const Json& value = jsonMember(json, key);
    if (!value.is_number())
        recordKeyFails(record, key, value);
    return value.is_number_float() ? qint64(value.get<double>()) : value.get<qint64>();
}

QString text(const Json& json, const char* record, const char* key)
{
    const Json& value = jsonMember(json, key);
    if (!value.is_string())
        recordKeyFails(record, key, value);
    return toQString(value.get<std::string>());
}

} // namespace

RunnerAccount RunnerAccount::fromJson(const Json& json)
{
    if (!json.is_object())
        throw std::invalid_argument("RunnerAccount: not an object");
    return RunnerAccount {truncatedNumber(json, "RunnerAccount", "platformId"), text(json, "RunnerAccount", "platformUsername"),
                          text(json, "RunnerAccount", "platform"), text(json, "RunnerAccount", "cookie")};
}

Json RunnerAccount::toJson() const
{
    return Json {{"platformId", platformId}, {"platformUsername", toStd(platformUsername)}, {"platform", toStd(platform)},
                 {"cookie", toStd(cookie)}};
}

RunnerTask RunnerTask::fromJson(const Json& json)
{
    if (!json.is_object())
        throw std::invalid_argument("RunnerTask: not an object");
    return RunnerTask {truncatedNumber(json, "RunnerTask", "platformId"), text(json, "RunnerTask", "type")};
}

Json RunnerTask::toJson() const
{
    return Json {{"platformId", platformId}, {"type", toStd(type)}};
}

void RunnerResult::takePageStatus(const Json& answer, const char* codeKey, const char* messageKey, const char* recordName)
{
    const std::optional<qint64> number = answerNumber(answer, codeKey, recordName);
    code = number.value_or(-1);
    msg = number ? jsonString(answer, messageKey, msg)
                 : QStringLiteral("%1: the field %2 is missing").arg(QLatin1String(recordName), QLatin1String(codeKey));
}

Json RunnerResult::toJson() const
{
    Json out {{"code", code}, {"msg", toStd(msg)}, {"data", data.value_or(Json())}};
    if (raw)
        out["raw"] = *raw;
    return out;
}

Json PlatformDataReport::toJson() const
{
    return Json {{"scopes", jsonStringArray(scopes)}, {"values", jsonStringArray(values)}};
}

Json ContentRow::toJson() const
{
    return Json {{"doc_id", toStd(doc_id)}, {"values", jsonStringArray(values)}};
}

Json ContentsReport::toJson() const
{
    Json rows = Json::array();
    for (const ContentRow& row : contents)
        rows.push_back(row.toJson());
    return Json {{"scopes", jsonStringArray(scopes)}, {"contents", std::move(rows)}};
}

} // namespace ltt::data
