/*
 * Writes the one-click generation request as JSON and reads the answer back into nested records.
 * The inner readers signal bad input by throwing, and each public fromJson runs its reader inside
 * readBare, which turns the exception into an error result. A few parts are required and must be
 * maps, while missing texts take a default and missing lists become empty. The small result type
 * at the end tells a dialog's success from its timeout and its cancellation.
 */
#include "studio/studios/studio_generation.h"

#include "models/record_io.h"
#include "models/record_reading.h"

namespace ltt::studio {

namespace {

using record::ReadFailure;

// A required part that is missing or no map: the read stops with the part's fixed message.
const Json& requiredMap(const Json& object, std::string_view key, const char* message)
{
    const Json* v = record::member(object, key);
    if (!v || !v->is_object())
        throw ReadFailure(message);
    // Returns a reference, not a copy, so it is good only while the parsed JSON it came from is
    // alive.
    return *v;
}

// Any value as text: a text as it is, anything else by its JSON text form.
QString anyText(const Json& object, std::string_view key, const QString& fallback)
{
    return record::idText(object, key, fallback);
}

// Goes the opposite way to readBare: a failed result from a nested fromJson becomes an exception
// again, so that it leaves the surrounding reader at once and reaches the outermost readBare with
// its message unchanged.
template <typename T>
T raised(Result<T> result)
{
    if (!result.ok())
        throw ReadFailure(result.error().message.toStdString());
    return std::move(result).value();
}

// Elements of a list read one by one; any other value gives an empty list.
template <typename T, typename Read>
std::vector<T> listOfMaps(const Json& object, std::string_view key, Read read)
{
    std::vector<T> out;
    const Json* v = record::member(object, key);
    if (!v || !v->is_array())
        return out;
    // A faulty element is not skipped: one that is no map goes to readFails, and one that its
    // reader rejects throws through raised, so no shortened list is returned.
    for (const Json& item : *v) {
        if (!item.is_object())
            record::readFails(key, "a list of maps");
        out.push_back(raised(read(item)));
    }
    return out;
}

PlannedVirtualHuman readPlannedVirtualHuman(const Json& j)
{
    PlannedVirtualHuman v;
    v.strategy = anyText(j, "strategy", QStringLiteral("create"));
    // The profile is optional: if it is missing or no map, the field keeps its default instead of
    // failing the read.
    if (const Json* profile = record::member(j, "profile"); profile && profile->is_object())
        v.profile = *profile;
    return v;
}

PlannedStudio readPlannedStudio(const Json& j)
{
    PlannedStudio s;
    s.name = anyText(j, "name", {});
    s.description = anyText(j, "description", {});
    s.collaborationMode = anyText(j, "collaboration_mode", QStringLiteral("intelligent"));
    // The key is tested first because operator[] on a const object must not be given a missing
    // key. The null Json used instead is no array, so readCapabilityNames returns an empty list
    // for it.
    s.systemCapabilities = readCapabilityNames(record::member(j, "system_capabilities") ? j["system_capabilities"] : Json());
    return s;
}

PlannedMember readPlannedMember(const Json& j)
{
    PlannedMember m;
    m.memberName = anyText(j, "member_name", {});
    // The one required part of a member; without this map the member fails, and with it the whole
    // plan.
    m.virtualHuman = readPlannedVirtualHuman(
        requiredMap(j, "virtual_human", "plan.member.virtual_human is required and must be a map"));
    m.softCapabilities = readCapabilityNames(record::member(j, "soft_capabilities") ? j["soft_capabilities"] : Json());
    return m;
}

StudioGenerationPlan readPlan(const Json& j)
{
    StudioGenerationPlan p;
    p.studio = readPlannedStudio(requiredMap(j, "studio", "plan.studio is required and must be a map"));
    // Unlike "studio", the members may be missing or no list, which gives a plan without members.
    // Once there is a list, each element has to be a map.
    if (const Json* list = record::member(j, "members"); list && list->is_array()) {
        for (const Json& item : *list) {
            if (!item.is_object())
                record::readFails("members", "a list of maps");
            p.members.push_back(readPlannedMember(item));
        }
    }
    return p;
}

// The generation records' failures carry their message bare: the service puts its own text in
// front of it.
template <typename T, typename Read>
Result<T> readBare(const Json& json, Read read)
{
    // The type check sits inside the try as well, so a payload that is no map takes the same way
    // out as a failure deep in a reader. Decoding what() as UTF-8 matches the toStdString in
    // raised, which keeps non-ASCII messages intact.
    try {
        if (!json.is_object())
            throw ReadFailure("payload must be a map");
        return read(json);
    } catch (const std::exception& e) {
        return ApiError(ErrorCode::Internal, QString::fromUtf8(e.what()));
    }
}

} // namespace

// The description, the flag, the mode and the member count are sent in each request, the mode as a
// fixed "intelligent". The optional entries are left out when unset or empty, so the server never
// gets an empty text or list for them.
Json AutoGenerateStudioRequest::toJson() const
{
    Json out = {{"description", toStd(description)},
                {"use_existing_virtual_humans", useExistingVirtualHumans},
                {"preferred_collaboration_mode", "intelligent"}};
    if (targetAudience && !targetAudience->isEmpty())
        out["target_audience"] = toStd(*targetAudience);
    if (primaryGoal && !primaryGoal->isEmpty())
        out["primary_goal"] = toStd(*primaryGoal);
    out["member_count"] = memberCount;
    if (systemCapabilityHints && !systemCapabilityHints->isEmpty())
        out["system_capability_hints"] = jsonStringArray(*systemCapabilityHints);
    return out;
}

// Accepts names as maps or as plain strings, and the first element decides which: [{"name": "a"},
// {"id": 1}] gives "a" alone, since a map without a name is skipped, and ["a", "b"] gives both. A
// list that mixes the two kinds goes to readFails. If the first element is neither, the result is
// empty. A caller outside readBare has to expect exceptions from here.
QStringList readCapabilityNames(const Json& value)
{
    QStringList out;
    if (!value.is_array() || value.empty())
        return out;
    const Json& first = value.front();
    if (first.is_object()) {
        for (const Json& item : value) {
            if (!item.is_object())
                record::readFails("capability names", "a list of maps");
            if (record::member(item, "name"))
                out << anyText(item, "name", {});
        }
    } else if (first.is_string()) {
        for (const Json& item : value) {
            if (!item.is_string())
                record::readFails("capability names", "a list of strings");
            out << toQString(item.get<std::string>());
        }
    }
    return out;
}

// Uses the same reader that readPlan calls for the nested studio, so a planned studio is read
// alike alone or within a plan; only the readBare wrapping differs.
Result<PlannedStudio> PlannedStudio::fromJson(const Json& json)
{
    return readBare<PlannedStudio>(json, readPlannedStudio);
}

Json PlannedStudio::toJson() const
{
    return record::write(*this);
}

Result<PlannedVirtualHuman> PlannedVirtualHuman::fromJson(const Json& json)
{
    return readBare<PlannedVirtualHuman>(json, readPlannedVirtualHuman);
}

Json PlannedVirtualHuman::toJson() const
{
    return record::write(*this);
}

Result<PlannedMember> PlannedMember::fromJson(const Json& json)
{
    return readBare<PlannedMember>(json, readPlannedMember);
}

Json PlannedMember::toJson() const
{
    return record::write(*this);
}

Result<StudioGenerationPlan> StudioGenerationPlan::fromJson(const Json& json)
{
    return readBare<StudioGenerationPlan>(json, readPlan);
}

Json StudioGenerationPlan::toJson() const
{
    return record::write(*this);
}

Result<AutoGenerateStudioResponse> AutoGenerateStudioResponse::fromJson(const Json& json)
{
    return readBare<AutoGenerateStudioResponse>(json, [](const Json& j) {
        // Both required maps are looked up before any field is read, so a missing plan is reported
        // even if the studio map would fail too. If both are missing, the studio message comes
        // first.
        const Json& studio = requiredMap(j, "studio", "studio is required and must be a map");
        const Json& plan = requiredMap(j, "plan", "plan is required and must be a map");
        AutoGenerateStudioResponse r;
        r.jobId = anyText(j, "job_id", {});
        r.studio = raised(Studio::fromJson(studio));
        r.softCapabilities = listOfMaps<SoftCapabilityEnable>(j, "soft_capabilities", SoftCapabilityEnable::fromJson);
        r.systemCapabilities = listOfMaps<StudioSystemCapabilityEnable>(j, "system_capabilities",
                                                                        StudioSystemCapabilityEnable::fromJson);
        r.plan = readPlan(plan);
        return r;
    });
}

Json AutoGenerateStudioResponse::toJson() const
{
    return record::write(*this);
}

// Only a success carries a response; the two constants below hold none, so the status has to be
// checked before the response is used.
AutoGenerateStudioDialogResult AutoGenerateStudioDialogResult::success(AutoGenerateStudioResponse response)
{
    return {AutoGenerateStudioDialogStatus::success, std::move(response)};
}

// Defined outside the class because a class is still incomplete within its own body and cannot
// define a static object of its own type there.
const AutoGenerateStudioDialogResult AutoGenerateStudioDialogResult::kTimeout {AutoGenerateStudioDialogStatus::timeout,
                                                                               std::nullopt};
const AutoGenerateStudioDialogResult AutoGenerateStudioDialogResult::kCancelled {
    AutoGenerateStudioDialogStatus::cancelled, std::nullopt};

} // namespace ltt::studio
