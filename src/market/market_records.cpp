#include "market/market_records.h"

#include <QDebug>

#include <cmath>

namespace ltt::market {

namespace {

// The strict reads of one object; every failure names the key and what it should have held.
class StrictObject {
public:
    StrictObject(const Json& json, const char* recordName) : m_json(json), m_recordName(recordName)
    {
        if (!json.is_object())
            throw MarketDecodeError(std::string(recordName) + " is not an object");
    }

    QString text(const char* key) const { return toQString(expect(key, &Json::is_string, "a text").get<std::string>()); }
    std::optional<QString> optionalText(const char* key) const
    {
        return present(key) ? std::optional(text(key)) : std::nullopt;
    }
    bool flag(const char* key) const { return expect(key, &Json::is_boolean, "a flag").get<bool>(); }
    qint64 integer(const char* key) const
    {
        const Json& value = expect(key, &Json::is_number, "a number");
        return value.is_number_integer() ? value.get<qint64>() : qint64(std::trunc(value.get<double>()));
    }
    std::optional<qint64> optionalInteger(const char* key) const
    {
        return present(key) ? std::optional(integer(key)) : std::nullopt;
    }
    double real(const char* key) const { return expect(key, &Json::is_number, "a number").get<double>(); }
    std::optional<double> optionalReal(const char* key) const
    {
        return present(key) ? std::optional(real(key)) : std::nullopt;
    }
    const Json& object(const char* key) const { return expect(key, &Json::is_object, "an object"); }
    template <typename Record>
    std::vector<Record> list(const char* key) const
    {
        std::vector<Record> records;
        for (const Json& element : expect(key, &Json::is_array, "a list"))
            records.push_back(Record::fromJson(element));
        return records;
    }

private:
    bool present(const char* key) const { return !jsonMember(m_json, key).is_null(); }
    const Json& expect(const char* key, bool (Json::*test)() const noexcept, const char* kind) const
    {
        const Json& value = jsonMember(m_json, key);
        if (!(value.*test)())
            throw MarketDecodeError(std::string(m_recordName) + ": \"" + key + "\" is not " + kind);
        return value;
    }

    const Json& m_json;
    const char* m_recordName;
};

Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json();
}

template <typename Record>
Json listJson(const std::vector<Record>& records)
{
    Json list = Json::array();
    for (const Record& record : records)
        list.push_back(record.toJson());
    return list;
}

} // namespace

AIConfigOption AIConfigOption::fromJson(const Json& json)
{
    const StrictObject o(json, "AIConfigOption");
    return {o.text("id"), o.text("config_id"), o.text("option_key"), o.text("option_value")};
}

Json AIConfigOption::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"config_id", toStd(configId)},
                 {"option_key", toStd(optionKey)},
                 {"option_value", toStd(optionValue)}};
}

AIConfig AIConfig::fromJson(const Json& json)
{
    const StrictObject o(json, "AIConfig");
    AIConfig c;
    c.id = o.text("id");
    c.configName = o.text("config_name");
    c.configKey = o.text("config_key");
    c.configValue = o.text("config_value");
    c.required = o.flag("required");
    c.configType = o.text("config_type");
    c.description = o.text("description");
    c.min = o.integer("min");
    c.max = o.integer("max");
    c.maxLens = o.integer("max_lens");
    c.aiOptions = o.list<AIConfigOption>("ai_options");
    return c;
}

Json AIConfig::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"config_name", toStd(configName)},
                 {"config_key", toStd(configKey)},
                 {"config_value", toStd(configValue)},
                 {"required", required},
                 {"config_type", toStd(configType)},
                 {"description", toStd(description)},
                 {"min", min},
                 {"max", max},
                 {"max_lens", maxLens},
                 {"ai_options", listJson(aiOptions)}};
}

QdwIMAICategory QdwIMAICategory::fromJson(const Json& json)
{
    const StrictObject o(json, "QdwIMAICategory");
    return {o.text("id"), o.text("name"), o.text("icon"), o.text("description")};
}

Json QdwIMAICategory::toJson() const
{
    return Json {{"id", toStd(id)}, {"name", toStd(name)}, {"icon", toStd(icon)}, {"description", toStd(description)}};
}

AICard AICard::fromJson(const Json& json)
{
    const StrictObject o(json, "AICard");
    AICard c;
    c.id = o.text("id");
    c.icon = o.text("icon");
    c.remoteIcon = o.optionalText("remote_icon");
    c.title = o.text("title");
    c.description = o.text("description");
    c.generateCount = o.integer("generate_count");
    c.estimatePower = o.real("estimate_power");
    c.categoryId = o.text("category_id");
    c.greeting = o.optionalText("greeting");
    c.processingHintText = o.optionalText("processing_hint_text");
    c.fastOptions = o.optionalText("fast_options");
    c.renderMode = o.optionalText("render_mode");
    c.payMode = o.optionalText("pay_mode");
    c.payPower = o.optionalReal("pay_power");
    c.unitChars = o.optionalInteger("unit_chars");
    c.likeCount = o.integer("like_count");
    c.isVipExclusive = o.flag("is_vip_exclusive");
    c.supportStop = o.flag("support_stop");
    c.createdAt = o.text("created_at");
    c.updatedAt = o.text("updated_at");
    c.deletedAt = o.optionalText("deleted_at");
    c.aiConfigs = o.list<AIConfig>("ai_configs");
    c.category = QdwIMAICategory::fromJson(o.object("category"));
    return c;
}

Json AICard::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"icon", toStd(icon)},
                 {"remote_icon", textOrNull(remoteIcon)},
                 {"title", toStd(title)},
                 {"description", toStd(description)},
                 {"generate_count", generateCount},
                 {"estimate_power", estimatePower},
                 {"category_id", toStd(categoryId)},
                 {"greeting", textOrNull(greeting)},
                 {"processing_hint_text", textOrNull(processingHintText)},
                 {"fast_options", textOrNull(fastOptions)},
                 {"render_mode", textOrNull(renderMode)},
                 {"pay_mode", textOrNull(payMode)},
                 {"pay_power", payPower ? Json(*payPower) : Json()},
                 {"unit_chars", unitChars ? Json(*unitChars) : Json()},
                 {"like_count", likeCount},
                 {"is_vip_exclusive", isVipExclusive},
                 {"support_stop", supportStop},
                 {"created_at", toStd(createdAt)},
                 {"updated_at", toStd(updatedAt)},
                 {"deleted_at", textOrNull(deletedAt)},
                 {"ai_configs", listJson(aiConfigs)},
                 {"category", category.toJson()}};
}

AICategory AICategory::fromJson(const Json& json)
{
    const StrictObject o(json, "AICategory");
    AICategory c;
    c.id = o.text("id");
    c.name = o.text("name");
    c.icon = o.text("icon");
    c.remoteIcon = o.optionalText("remote_icon");
    c.description = o.text("description");
    c.aiCards = o.list<AICard>("ai_cards");
    return c;
}

Json AICategory::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"name", toStd(name)},
                 {"icon", toStd(icon)},
                 {"remote_icon", textOrNull(remoteIcon)},
                 {"description", toStd(description)},
                 {"ai_cards", listJson(aiCards)}};
}

std::vector<AICategory> categoriesFromJson(const Json& list)
{
    if (!list.is_array())
        throw MarketDecodeError("the categories are not a list");
    std::vector<AICategory> categories;
    for (const Json& element : list)
        categories.push_back(AICategory::fromJson(element));
    return categories;
}

MarketRenderMode renderModeOf(const AICard& card)
{
    if (card.renderMode == u"completion")
        return MarketRenderMode::completion;
    if (card.renderMode == u"longtext")
        return MarketRenderMode::longtext;
    return MarketRenderMode::workflow;
}

void marketConsole(const QString& line)
{
    qDebug().noquote() << line;
}

} // namespace ltt::market
