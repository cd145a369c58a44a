/*
 * Builds the JSON bodies for creating and changing a studio and for adding a member, and reads the
 * page of virtual humans that can join. The bodies treat missing values differently: create and
 * add send null, while update leaves the key out. A provisional member can also be made from an
 * add request, without an answer from the back end.
 */
#include "studio/studios/studio_requests.h"

#include "models/record_reading.h"

#include <QDateTime>

namespace ltt::studio {

// Takes the time as a parameter, so the result depends on the arguments alone. Example: persona
// "vh7" at 1700000000000 gets the id "temp_vh7_1700000000000"; the same persona within the same
// millisecond would get the same id.
StudioMember StudioMember::temporary(const QString& studioId, const AddStudioMemberRequest& request, qint64 nowMs)
{
    StudioMember member;
    member.id = QStringLiteral("temp_") + request.virtualHumanId + QLatin1Char('_') + QString::number(nowMs);
    member.virtualHumanId = request.virtualHumanId;
    member.studioId = studioId;
    member.nickname = request.nickname;
    member.customRole = request.customRole;
    member.status = AIStudioMemberStatus::online;
    member.joinedAt = QDateTime::fromMSecsSinceEpoch(nowMs);
    member.lastActiveAt = member.joinedAt;
    return member;
}

StudioMember StudioMember::temporary(const QString& studioId, const AddStudioMemberRequest& request)
{
    return temporary(studioId, request, QDateTime::currentMSecsSinceEpoch());
}

Json CreateStudioRequest::toJson() const
{
    return {{"name", toStd(name)},
            {"description", toStd(description)},
            {"cover_image_url", record::optTextJson(coverImageUrl)},
            {"collaboration_mode", toStd(toWire(collaborationMode))},
            {"settings", settings.toJson()}};
}

// Presence decides, not content: a name set to an empty text is still sent, while an unset one
// adds no key.
Json UpdateStudioRequest::toJson() const
{
    Json out = Json::object();
    if (name)
        out["name"] = toStd(*name);
    if (description)
        out["description"] = toStd(*description);
    if (coverImageUrl)
        out["cover_image_url"] = toStd(*coverImageUrl);
    if (collaborationMode)
        out["collaboration_mode"] = toStd(toWire(*collaborationMode));
    // Sent even when only the name changes, so the caller must fill settings with the values the
    // studio is to have, not leave the defaults.
    out["settings"] = settings.toJson();
    return out;
}

Json AddStudioMemberRequest::toJson() const
{
    return {{"virtual_human_id", toStd(virtualHumanId)},
            {"nickname", record::optTextJson(nickname)},
            {"custom_role", record::optTextJson(customRole)},
            {"permissions", nullptr},
            {"studio_config", studioConfig ? *studioConfig : Json(nullptr)}};
}

Result<AvailableVirtualHumansPage> AvailableVirtualHumansPage::fromJson(const Json& json)
{
    return record::guarded<AvailableVirtualHumansPage>("AvailableVirtualHumansPage", [&]() -> Result<AvailableVirtualHumansPage> {
        const Json* list = record::member(json, "virtual_humans");
        // Covers a missing key and a value of another kind alike. readFails must not return,
        // because *list is read right after it.
        if (!list || !list->is_array())
            record::readFails("virtual_humans", "a list");
        Result<virtual_humans::VirtualHumanList> personas = virtual_humans::virtualHumansFromJson(*list);
        if (!personas.ok())
            return personas.error();
        // The first key wins by being present, whatever its number: total_count 0 beside total 9
        // gives 0. The fallback applies to the second key when the first is missing.
        const auto firstOf = [&](std::string_view key, std::string_view other, qint64 fallback) {
            return record::member(json, key) ? record::integer(json, key, fallback) : record::integer(json, other, fallback);
        };
        AvailableVirtualHumansPage page;
        page.virtualHumans = std::move(personas).value();
        page.total = firstOf("total_count", "total", 0);
        page.page = firstOf("current_page", "page", 0);
        page.pageSize = record::integer(json, "page_size", 20);
        page.hasMore = record::boolean(json, "has_more", false);
        return page;
    });
}

// Writes "total" and "page", the second choices of fromJson, which reads them back because the
// first keys are absent. Each persona is dereferenced, so the list must hold no null entry.
Json AvailableVirtualHumansPage::toJson() const
{
    Json list = Json::array();
    for (const auto& persona : virtualHumans)
        list.push_back(persona->toJson());
    return {{"virtual_humans", std::move(list)}, {"total", total}, {"page", page}, {"page_size", pageSize},
            {"has_more", hasMore}};
}

} // namespace ltt::studio
