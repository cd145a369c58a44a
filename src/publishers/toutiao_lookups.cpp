#include "publishers/toutiao_lookups.h"

#include "models/errors.h"
#include "platforms/site_client.h"
#include "publishers/site_lookups.h"

namespace ltt::publishers {

namespace {

publish::DropdownItemModel toutiaoCity(const QString& name, const QString& code)
{
    return {code, name, Json {{"city", toStd(name)}, {"city_code", toStd(code)}}};
}

} // namespace

publish::DropdownItems toutiaoCityItems(const Json& answer)
{
    const Json& data = jsonMember(answer, "data");
    if (!data.is_object() || data.empty())
        throw AppException(QStringLiteral("Failed to load Toutiao location"));
    publish::DropdownItems items;
    if (const Json& located = jsonMember(data, "gps_location"); located.is_object())
        items.push_back(toutiaoCity(jsonString(located, "city_name"), jsonIdText(located, "city_code")));
    if (const Json& groups = jsonMember(data, "city_list"); groups.is_array()) {
        for (const Json& group : groups) {
            const Json& cities = jsonMember(group, "cities");
            if (!cities.is_array())
                continue;
            for (const Json& city : cities)
                items.push_back(toutiaoCity(jsonString(city, "name"), jsonIdText(city, "code")));
        }
    }
    return items;
}

QCoro::Task<publish::DropdownItems> loadToutiaoCities(const ToutiaoSiteClient& client)
{
    auto getting = client.platformGet(QString::fromLatin1(kToutiaoCityPath), toutiaoDefaultHeaders(), lookupRequestOptions());
    const platforms::SiteResponse response = co_await std::move(getting);
    if (response.status != 200)
        co_return publish::DropdownItems {};
    const std::optional<Json> answer = lookupAnswerJson(response);
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QStringLiteral("Failed to load Toutiao location"));
    co_return toutiaoCityItems(*answer);
}

} // namespace ltt::publishers
