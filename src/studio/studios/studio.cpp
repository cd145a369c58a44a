/*
 * Supplies the display texts and colours of the studio enums, the JSON functions of the records
 * and a few values derived from them. The records' columns are declared in the header, so reading
 * and writing are generic and share one table per record. StudioPage alone has a hand-written
 * reader, because it checks a key it does not store.
 */
#include "studio/studios/studio.h"

#include "models/record_io.h"
#include "models/record_reading.h"

#include <algorithm>

namespace ltt::studio {

QString studioStatusLabel(StudioStatus status)
{
    switch (status) {
    case StudioStatus::active:
        return QStringLiteral("活跃");
    case StudioStatus::paused:
        return QStringLiteral("暂停");
    // Archived leaves the switch for the return below, which also covers a value outside the enum.
    // With no default case, compilers can warn when a new status is not handled.
    case StudioStatus::archived:
        break;
    }
    return QStringLiteral("已归档");
}

QString collaborationModeLabel(CollaborationMode)
{
    return QStringLiteral("智能协作");
}

QString collaborationModeDescription(CollaborationMode)
{
    return QStringLiteral("AI自动分析和分配任务给最适合的成员");
}

namespace {

// Label and colour sit together so that the two public functions below cannot disagree on a
// status. Both pointers refer to string literals, so returning the struct by value is enough.
struct MemberStatusLook {
    const char* label;
    const char* colour; // Material blue, green and grey
};

MemberStatusLook memberStatusLook(AIStudioMemberStatus status)
{
    switch (status) {
    case AIStudioMemberStatus::all:
        return {"全部状态", "#2196F3"};
    case AIStudioMemberStatus::online:
        return {"在线", "#4CAF50"};
    case AIStudioMemberStatus::offline:
        break;
    }
    return {"离线", "#9E9E9E"};
}

} // namespace

QString memberStatusLabel(AIStudioMemberStatus status)
{
    return QString::fromUtf8(memberStatusLook(status).label);
}

QString memberStatusColor(AIStudioMemberStatus status)
{
    return QString::fromLatin1(memberStatusLook(status).colour);
}

QString systemCapabilityTypeLabel(SystemCapabilityType type)
{
    // Two-way choice: a type added to the enum would get the crawl text here and in the
    // description until it has its own case.
    return type == SystemCapabilityType::webSearch ? QStringLiteral("联网搜索") : QStringLiteral("网页抓取");
}

QString systemCapabilityTypeDescription(SystemCapabilityType type)
{
    return type == SystemCapabilityType::webSearch ? QStringLiteral("智能联网搜索功能")
                                                   : QStringLiteral("网页内容抓取功能");
}

// Defines both JSON functions of a record from its column table. A new field therefore needs only
// a column in the header, while a new record needs a line in the list below.
#define LTT_STUDIO_RECORD_JSON(Name)                                                                 \
    Result<Name> Name::fromJson(const Json& json) { return record::read<Name>(json); }               \
    Json Name::toJson() const { return record::write(*this); }

LTT_STUDIO_RECORD_JSON(StudioSettings)
LTT_STUDIO_RECORD_JSON(MemberPermissions)
LTT_STUDIO_RECORD_JSON(VirtualHumanSummary)
LTT_STUDIO_RECORD_JSON(SystemCapability)
LTT_STUDIO_RECORD_JSON(StudioSystemCapabilityEnable)
LTT_STUDIO_RECORD_JSON(StudioMember)
LTT_STUDIO_RECORD_JSON(Studio)

#undef LTT_STUDIO_RECORD_JSON

StudioMember StudioMember::copyWithStatus(AIStudioMemberStatus next) const
{
    // The original keeps its status. A nested studio is shared by the copy, which is fine as it is
    // held as const.
    StudioMember copy = *this;
    copy.status = next;
    return copy;
}

std::vector<StudioSystemCapabilityEnable> Studio::enabledSystemCapabilities() const
{
    std::vector<StudioSystemCapabilityEnable> out;
    for (const auto& e : systemCapabilityEnables)
        if (e.isEnabled)
            out.push_back(e);
    return out;
}

int Studio::onlineMemberCount() const
{
    // Counts everything but offline, so a member whose status was read as "all" is included:
    // online, offline and all give 2.
    return int(std::count_if(members.begin(), members.end(),
                             [](const StudioMember& m) { return m.status != AIStudioMemberStatus::offline; }));
}

Result<StudioPage> StudioPage::fromJson(const Json& json)
{
    // The table reads the kept fields first; a failure there is returned as it is, and value() is
    // moved out only of a page that was read.
    Result<StudioPage> page = record::read<StudioPage>(json);
    if (!page.ok())
        return page;
    // The integer read matters only for its check of the kind, so its result, or the 20 used when
    // the key is missing, is thrown away.
    return record::guarded<StudioPage>("StudioPage", [&] {
        (void)record::integer(json, "page_size", 20);
        return std::move(page).value();
    });
}

int studioGridColumns(int windowWidth)
{
    struct Step {
        int above;
        int columns;
    };
    // Must stay in descending order, as the first match wins; in ascending order a width of 2800
    // would stop at 600 and give 2 columns instead of 7.
    static constexpr Step kSteps[] = {{2700, 7}, {2400, 6}, {2100, 5}, {1800, 4}, {1360, 3}, {600, 2}};
    for (const Step& step : kSteps)
        if (windowWidth > step.above)
            return step.columns;
    return 1;
}

} // namespace ltt::studio
