#include "publishers/kuaishou_site.h"

#include "models/errors.h"
#include "platforms/creator_sites.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace ltt::publishers {

QString kuaishouTextWithoutToken(Json answer)
{
    if (answer.is_object() && answer.contains("data") && answer["data"].is_object())
        answer["data"].erase("token");
    if (answer.is_object())
        answer.erase("token");
    return jsonText(answer);
}

std::optional<QString> kuaishouRefusal(const Json& answer)
{
    const Json& result = jsonMember(answer, "result");
    if (result.is_number() && std::trunc(result.get<double>()) == 1)
        return std::nullopt;
    return kuaishouTextWithoutToken(answer);
}

Json kuaishouRecord(const Json& answer, std::initializer_list<KuaishouMember> members)
{
    if (!answer.is_object())
        throw KuaishouRecordError(QStringLiteral("the answer is no JSON object"));
    Json out = Json::object();
    for (const KuaishouMember& member : members) {
        const Json& value = jsonMember(answer, member.key);
        if (value.is_null()) {
            if (member.required)
                throw KuaishouRecordError(QStringLiteral("missing member ") + QString::fromLatin1(member.key));
            continue;
        }
        bool fits = false;
        switch (member.kind) {
        case 'i':
            fits = value.is_number();
            if (fits)
                out[member.key] = qint64(std::trunc(value.get<double>()));
            break;
        case 'r':
            fits = value.is_number();
            break;
        case 's':
            fits = value.is_string();
            break;
        case 'b':
            fits = value.is_boolean();
            break;
        case 'o':
            fits = value.is_object();
            break;
        case 'a':
            fits = value.is_array();
            break;
        default:
            break;
        }
        if (!fits)
            throw KuaishouRecordError(QStringLiteral("member ") + QString::fromLatin1(member.key) + QStringLiteral(" is of another kind"));
        if (member.kind != 'i')
            out[member.key] = value;
    }
    return out;
}

QString kuaishouApiPh(const QString& cookieHeader)
{
    static const QRegularExpression pattern(QStringLiteral(R"(kuaishou\.web\.cp\.api_ph=([a-z0-9]+))"));
    const QRegularExpressionMatch match = pattern.match(cookieHeader);
    if (match.hasMatch())
        return match.captured(1);
    return QUuid::createUuid().toString(QUuid::Id128);
}

KuaishouLocation KuaishouLocation::fromJson(const Json& json)
{
    const Json record = kuaishouRecord(json, {{"id", 'i', true}, {"title", 's'}, {"address", 's'}, {"city", 's'}, {"category", 'i'},
                                              {"latitude", 'r'}, {"longitude", 'r'}, {"idString", 's'}});
    KuaishouLocation location;
    location.id = record["id"].get<qint64>();
    location.title = jsonOptString(record, "title");
    location.address = jsonOptString(record, "address");
    location.city = jsonOptString(record, "city");
    location.category = jsonOptInt(record, "category");
    if (record.contains("latitude"))
        location.latitude = record["latitude"].get<double>();
    if (record.contains("longitude"))
        location.longitude = record["longitude"].get<double>();
    location.idString = jsonOptString(record, "idString");
    return location;
}

Json KuaishouLocation::toJson() const
{
    const auto text = [](const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(); };
    Json json = Json::object();
    json["id"] = id;
    json["title"] = text(title);
    json["address"] = text(address);
    json["city"] = text(city);
    json["category"] = category ? Json(*category) : Json();
    json["latitude"] = latitude ? Json(*latitude) : Json();
    json["longitude"] = longitude ? Json(*longitude) : Json();
    json["idString"] = text(idString);
    return json;
}

QString kuaishouSiteOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::kuaishouCreator);
}

} // namespace ltt::publishers
