/*
 * Converts persona and creation-domain records to and from JSON, driven by the column tables
 * declared with each record. Most fromJson methods go straight to record::read, while key events,
 * the property and the domain list pass through readAsKey, which reads them as if nested under a
 * key. Failure wording comes from VirtualHumanRules, and failures leave here as an error Result.
 */
#include "virtual_humans/virtual_human.h"

#include "models/record_io.h"

namespace ltt::virtual_humans {

namespace {

// A bad list element shares the wording of a bad list, so a wrong item in "tags" is reported as
// "tags" not being an array. Kinds without a case of their own are described as an object.
const char* personaWord(record::Expect expected)
{
    switch (expected) {
    case record::Expect::Text: return "a string";
    case record::Expect::Integer: return "an integer";
    case record::Expect::Real: return "a number";
    case record::Expect::Boolean: return "a boolean";
    case record::Expect::TextList:
    case record::Expect::TextListItem:
    case record::Expect::List: return "an array";
    case record::Expect::ObjectList: return "an array of objects";
    case record::Expect::Time: return "a time";
    case record::Expect::JsonText: return "JSON text";
    default: return "an object";
    }
}

// One value read as the persona's key `key` reads it, its failure named after `recordName`: the
// entries that read a part of a persona on its own answer as that part of a persona would.
template <typename T>
Result<T> readAsKey(const char* recordName, std::string_view key, const Json& value, unsigned flags = 0)
{
    return record::guarded<T>(recordName, [&] {
        T read {};
        // The nested braces build an object with one member: key "domains" and value [] become
        // {"domains": []}. A null value therefore counts as a null key and leaves `read` at its
        // initial value.
        record::readKey<VirtualHumanRules>(Json {{std::string(key), value}}, key, read, flags);
        return read;
    });
}

} // namespace

std::string VirtualHumanRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "\"" + std::string(key) + "\" is not " + personaWord(expected);
}

std::string VirtualHumanRules::notAnObject(std::string_view typeName)
{
    return std::string(typeName) + ": not an object";
}

QDateTime VirtualHumanRules::time(std::string_view key, const Json& value)
{
    // A number is refused here even if it could be a timestamp, and its message says "a time"; a
    // string that fails to parse gets the separate ISO-8601 message below.
    if (!value.is_string())
        throw record::ReadFailure(failure(key, record::Expect::Time, false));
    const QDateTime t = QDateTime::fromString(toQString(value.get<std::string>()), Qt::ISODateWithMs);
    if (!t.isValid())
        throw record::ReadFailure("\"" + std::string(key) + "\" is not an ISO-8601 time");
    return t;
}

Result<VirtualHumanKeyEvent> VirtualHumanKeyEvent::fromJson(const Json& json)
{
    // Wrapping the event in a one-element array lets NullItemAsDefault apply: null becomes [null],
    // which reads as one empty event.
    Result<std::vector<VirtualHumanKeyEvent>> events = readAsKey<std::vector<VirtualHumanKeyEvent>>(
        "VirtualHumanKeyEvent", "key_events", Json::array({json}), record::NullItemAsDefault);
    if (!events.ok())
        return events.error();
    return std::move(events).value().front();
}

Json VirtualHumanKeyEvent::toJson() const
{
    return record::write(*this);
}

Result<VirtualHumanProperty> VirtualHumanProperty::fromJson(const Json& json)
{
    return readAsKey<VirtualHumanProperty>("VirtualHumanProperty", "property", json);
}

Json VirtualHumanProperty::toJson() const
{
    return record::write(*this);
}

Result<VirtualHumanMemory> VirtualHumanMemory::fromJson(const Json& json)
{
    return record::read<VirtualHumanMemory>(json);
}

Json VirtualHumanMemory::toJson() const
{
    return record::write(*this);
}

Result<CreationTrack> CreationTrack::fromJson(const Json& json)
{
    return record::read<CreationTrack>(json);
}

Json CreationTrack::toJson() const
{
    return record::write(*this);
}

Result<CreationSubDomain> CreationSubDomain::fromJson(const Json& json)
{
    return record::read<CreationSubDomain>(json);
}

Json CreationSubDomain::toJson() const
{
    return record::write(*this);
}

Result<CreationDomain> CreationDomain::fromJson(const Json& json)
{
    return record::read<CreationDomain>(json);
}

Json CreationDomain::toJson() const
{
    return record::write(*this);
}

Result<std::vector<CreationDomain>> creationDomainsFromJson(const Json& json)
{
    // Without this check null would pass through readAsKey as a null key and come back as an empty
    // list instead of an error.
    if (!json.is_array())
        return ApiError(ErrorCode::Internal, QStringLiteral("CreationDomain list: not an array"));
    return readAsKey<std::vector<CreationDomain>>("CreationDomain list", "domains", json);
}

Result<VirtualHuman> VirtualHuman::fromJson(const Json& json)
{
    return record::read<VirtualHuman>(json);
}

Json VirtualHuman::toJson() const
{
    return record::write(*this);
}

QString VirtualHuman::toString() const
{
    // The four-argument arg() substitutes in a single pass, so a name that itself contains "%1" is
    // printed as it stands.
    return QStringLiteral("VirtualHuman(id: %1, ownerId: %2, name: %3, title: %4)").arg(id, ownerId, name, title);
}

Result<VirtualHumanList> virtualHumansFromJson(const Json& json)
{
    if (!json.is_array())
        return ApiError(ErrorCode::Internal, QStringLiteral("VirtualHuman list: not an array"));
    VirtualHumanList out;
    out.reserve(json.size());
    for (const Json& item : json) {
        Result<VirtualHuman> one = VirtualHuman::fromJson(item);
        // The first unreadable persona ends the loop, and those already read are dropped with
        // `out`.
        if (!one.ok())
            return one.error();
        out.push_back(std::make_shared<const VirtualHuman>(std::move(one).value()));
    }
    return out;
}

} // namespace ltt::virtual_humans
