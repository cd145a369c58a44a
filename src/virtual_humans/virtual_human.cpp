#include "virtual_humans/virtual_human.h"

#include "models/value_record.h"

#include <stdexcept>

namespace ltt::virtual_humans {

namespace {

// Raised by the readers below and turned into the read's error at its public entry: a type
// violation anywhere fails the whole record.
struct ReadFailure : std::runtime_error {
    explicit ReadFailure(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void fail(std::string_view key, const char* expected)
{
    throw ReadFailure("\"" + std::string(key) + "\" is not " + expected);
}

const Json* present(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString strictText(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    if (!v)
        return {};
    if (!v->is_string())
        fail(key, "a string");
    return toQString(v->get<std::string>());
}

QString looseText(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    return v ? valueText(*v) : QString();
}

qint64 strictInt(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    if (!v)
        return 0;
    if (!v->is_number_integer())
        fail(key, "an integer");
    return v->get<qint64>();
}

qint64 lenientInt(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    return v && v->is_number_integer() ? v->get<qint64>() : 0;
}

double anyNumber(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    return v && v->is_number() ? v->get<double>() : 0.0;
}

// A null element reads as the text "null".
QStringList textList(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    if (!v)
        return {};
    if (!v->is_array())
        fail(key, "an array");
    QStringList out;
    for (const Json& item : *v)
        out << valueText(item);
    return out;
}

QDateTime timeValue(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    if (!v)
        return QDateTime::currentDateTime();
    if (!v->is_string())
        fail(key, "a time");
    QDateTime t = QDateTime::fromString(toQString(v->get<std::string>()), Qt::ISODateWithMs);
    if (!t.isValid())
        fail(key, "an ISO-8601 time");
    return t;
}

Json timeJson(const QDateTime& time)
{
    return toStd(time.toString(Qt::ISODateWithMs));
}

// Objects, or JSON text holding one (the back end sends "property" and "memory" either way).
const Json* objectOrText(const Json& object, std::string_view key, Json& decoded)
{
    const Json* v = present(object, key);
    if (!v)
        return nullptr;
    if (v->is_string()) {
        std::optional<Json> parsed = parseJson(toQString(v->get<std::string>()));
        if (!parsed)
            fail(key, "JSON text");
        decoded = std::move(*parsed);
        v = &decoded;
    }
    if (!v->is_object())
        fail(key, "an object");
    return v;
}

const Json& section(const Json& object, std::string_view key)
{
    const Json* v = present(object, key);
    if (!v)
        return nullJson();
    if (!v->is_object())
        fail(key, "an object");
    return *v;
}

template <typename T, typename Read>
std::vector<T> objectList(const Json& object, std::string_view key, Read read)
{
    const Json* v = present(object, key);
    if (!v)
        return {};
    if (!v->is_array())
        fail(key, "an array");
    std::vector<T> out;
    for (const Json& item : *v) {
        if (!item.is_object())
            fail(key, "an array of objects");
        out.push_back(read(item));
    }
    return out;
}

Json texts(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(toStd(s));
    return out;
}

template <typename T, typename Read>
Result<T> guarded(const char* record, Read read)
{
    try {
        return read();
    } catch (const ReadFailure& e) {
        return ApiError(ErrorCode::Internal, QStringLiteral("%1: %2").arg(QLatin1String(record), QString::fromUtf8(e.what())));
    } catch (const nlohmann::json::exception& e) {
        return ApiError(ErrorCode::Internal, QStringLiteral("%1: %2").arg(QLatin1String(record), QString::fromUtf8(e.what())));
    }
}

// --- the nested records' readers and writers ------------------------------------------------

VirtualHumanBasicInfo readBasicInfo(const Json& j)
{
    return {looseText(j, "name"), looseText(j, "full_name"), lenientInt(j, "age"), looseText(j, "birthday"),
            looseText(j, "gender"), looseText(j, "nationality"), looseText(j, "ethnicity"), looseText(j, "birthplace"),
            looseText(j, "current_residence"), textList(j, "tags")};
}

Json writeBasicInfo(const VirtualHumanBasicInfo& s)
{
    return {{"name", toStd(s.name)}, {"full_name", toStd(s.fullName)}, {"age", s.age}, {"birthday", toStd(s.birthday)},
            {"gender", toStd(s.gender)}, {"nationality", toStd(s.nationality)}, {"ethnicity", toStd(s.ethnicity)},
            {"birthplace", toStd(s.birthplace)}, {"current_residence", toStd(s.currentResidence)}, {"tags", texts(s.tags)}};
}

VirtualHumanAppearance readAppearance(const Json& j)
{
    return {anyNumber(j, "height_cm"), looseText(j, "body_type"), looseText(j, "hair_style"), looseText(j, "dress_style"),
            looseText(j, "facial_features")};
}

Json writeAppearance(const VirtualHumanAppearance& s)
{
    return {{"height_cm", s.heightCm}, {"body_type", toStd(s.bodyType)}, {"hair_style", toStd(s.hairStyle)},
            {"dress_style", toStd(s.dressStyle)}, {"facial_features", toStd(s.facialFeatures)}};
}

VirtualHumanFamilyBackground readFamily(const Json& j)
{
    return {looseText(j, "father_name"), lenientInt(j, "father_age"), looseText(j, "father_career"),
            looseText(j, "mother_name"), lenientInt(j, "mother_age"), looseText(j, "mother_career"),
            textList(j, "siblings"), looseText(j, "family_ethos")};
}

Json writeFamily(const VirtualHumanFamilyBackground& s)
{
    return {{"father_name", toStd(s.fatherName)}, {"father_age", s.fatherAge}, {"father_career", toStd(s.fatherCareer)},
            {"mother_name", toStd(s.motherName)}, {"mother_age", s.motherAge}, {"mother_career", toStd(s.motherCareer)},
            {"siblings", texts(s.siblings)}, {"family_ethos", toStd(s.familyEthos)}};
}

VirtualHumanEducation readEducation(const Json& j)
{
    return {textList(j, "schools"), textList(j, "degrees"), looseText(j, "major"), textList(j, "achievements"),
            textList(j, "exchange_experience")};
}

Json writeEducation(const VirtualHumanEducation& s)
{
    return {{"schools", texts(s.schools)}, {"degrees", texts(s.degrees)}, {"major", toStd(s.major)},
            {"achievements", texts(s.achievements)}, {"exchange_experience", texts(s.exchangeExperience)}};
}

VirtualHumanCareer readCareer(const Json& j)
{
    return {textList(j, "early_jobs"), looseText(j, "current_job"), looseText(j, "industry"), textList(j, "key_projects")};
}

Json writeCareer(const VirtualHumanCareer& s)
{
    return {{"early_jobs", texts(s.earlyJobs)}, {"current_job", toStd(s.currentJob)}, {"industry", toStd(s.industry)},
            {"key_projects", texts(s.keyProjects)}};
}

VirtualHumanPersonality readPersonality(const Json& j)
{
    return {textList(j, "traits"), textList(j, "core_values"), textList(j, "strengths"), textList(j, "weaknesses")};
}

Json writePersonality(const VirtualHumanPersonality& s)
{
    return {{"traits", texts(s.traits)}, {"core_values", texts(s.coreValues)}, {"strengths", texts(s.strengths)},
            {"weaknesses", texts(s.weaknesses)}};
}

VirtualHumanSocialCircle readSocial(const Json& j)
{
    return {textList(j, "friends"), textList(j, "mentors"), textList(j, "networking"), textList(j, "social_media")};
}

Json writeSocial(const VirtualHumanSocialCircle& s)
{
    return {{"friends", texts(s.friends)}, {"mentors", texts(s.mentors)}, {"networking", texts(s.networking)},
            {"social_media", texts(s.socialMedia)}};
}

VirtualHumanLifestyle readLifestyle(const Json& j)
{
    return {textList(j, "hobbies"), textList(j, "diet_preferences"), looseText(j, "exercise_routine"),
            looseText(j, "financial_habits"), looseText(j, "living_condition")};
}

Json writeLifestyle(const VirtualHumanLifestyle& s)
{
    return {{"hobbies", texts(s.hobbies)}, {"diet_preferences", texts(s.dietPreferences)},
            {"exercise_routine", toStd(s.exerciseRoutine)}, {"financial_habits", toStd(s.financialHabits)},
            {"living_condition", toStd(s.livingCondition)}};
}

VirtualHumanInnerConflict readInnerConflict(const Json& j)
{
    return {looseText(j, "work_life_balance"), textList(j, "anxiety_triggers"), textList(j, "ethical_dilemmas")};
}

Json writeInnerConflict(const VirtualHumanInnerConflict& s)
{
    return {{"work_life_balance", toStd(s.workLifeBalance)}, {"anxiety_triggers", texts(s.anxietyTriggers)},
            {"ethical_dilemmas", texts(s.ethicalDilemmas)}};
}

VirtualHumanKeyEvent readKeyEvent(const Json& j)
{
    if (!j.is_null() && !j.is_object())
        fail("key_events", "an array of objects");
    return {looseText(j, "title"), looseText(j, "description"), looseText(j, "impact"), lenientInt(j, "year")};
}

VirtualHumanProperty readProperty(const Json& j)
{
    if (!j.is_null() && !j.is_object())
        fail("property", "an object");
    VirtualHumanProperty p;
    p.basicInfo = readBasicInfo(section(j, "basic_info"));
    p.appearance = readAppearance(section(j, "appearance"));
    p.familyBackground = readFamily(section(j, "family_background"));
    p.education = readEducation(section(j, "education"));
    p.career = readCareer(section(j, "career"));
    p.personality = readPersonality(section(j, "personality"));
    p.socialCircle = readSocial(section(j, "social_circle"));
    p.lifestyle = readLifestyle(section(j, "lifestyle"));
    p.innerConflict = readInnerConflict(section(j, "inner_conflict"));
    if (const Json* events = present(j, "key_events")) {
        if (!events->is_array())
            fail("key_events", "an array");
        for (const Json& e : *events)
            p.keyEvents.push_back(readKeyEvent(e));
    }
    if (const Json* plans = present(j, "future_plans")) {
        if (!plans->is_array())
            fail("future_plans", "an array");
        for (const Json& plan : *plans)
            p.futurePlans << (plan.is_null() ? QString() : valueText(plan));
    }
    if (const Json* extra = present(j, "extra_attributes")) {
        if (!extra->is_object())
            fail("extra_attributes", "an object");
        p.extraAttributes = *extra;
    }
    return p;
}

VirtualHumanMemory readMemory(const Json& j)
{
    return {looseText(j, "id"), looseText(j, "user_id"), looseText(j, "virtual_human_id"), strictText(j, "dataset_id"),
            timeValue(j, "created_at"), timeValue(j, "updated_at")};
}

CreationTrack readTrack(const Json& j)
{
    return {strictText(j, "id"), strictText(j, "sub_domain_id"), strictText(j, "name"), strictText(j, "description"),
            strictText(j, "example"), timeValue(j, "created_at"), timeValue(j, "updated_at")};
}

CreationSubDomain readSubDomain(const Json& j)
{
    return {looseText(j, "id"), looseText(j, "domain_id"), strictText(j, "name"), strictText(j, "description"),
            timeValue(j, "created_at"), timeValue(j, "updated_at"), objectList<CreationTrack>(j, "tracks", readTrack)};
}

CreationDomain readDomain(const Json& j)
{
    return {looseText(j, "id"), strictText(j, "name"), strictText(j, "description"), timeValue(j, "created_at"),
            timeValue(j, "updated_at"), objectList<CreationSubDomain>(j, "sub_domains", readSubDomain)};
}

template <typename T, typename Read>
Result<T> readObject(const char* record, const Json& json, Read read)
{
    return guarded<T>(record, [&] {
        if (!json.is_object())
            throw ReadFailure("not an object");
        return read(json);
    });
}

} // namespace

Result<VirtualHumanKeyEvent> VirtualHumanKeyEvent::fromJson(const Json& json)
{
    return guarded<VirtualHumanKeyEvent>("VirtualHumanKeyEvent", [&] { return readKeyEvent(json); });
}

Json VirtualHumanKeyEvent::toJson() const
{
    return {{"title", toStd(title)}, {"description", toStd(description)}, {"impact", toStd(impact)}, {"year", year}};
}

Result<VirtualHumanProperty> VirtualHumanProperty::fromJson(const Json& json)
{
    return guarded<VirtualHumanProperty>("VirtualHumanProperty", [&] { return readProperty(json); });
}

Json VirtualHumanProperty::toJson() const
{
    Json events = Json::array();
    for (const VirtualHumanKeyEvent& e : keyEvents)
        events.push_back(e.toJson());
    return {{"basic_info", writeBasicInfo(basicInfo)},
            {"appearance", writeAppearance(appearance)},
            {"family_background", writeFamily(familyBackground)},
            {"education", writeEducation(education)},
            {"career", writeCareer(career)},
            {"personality", writePersonality(personality)},
            {"social_circle", writeSocial(socialCircle)},
            {"lifestyle", writeLifestyle(lifestyle)},
            {"inner_conflict", writeInnerConflict(innerConflict)},
            {"key_events", events},
            {"future_plans", texts(futurePlans)},
            {"extra_attributes", extraAttributes.is_object() ? extraAttributes : Json::object()}};
}

Result<VirtualHumanMemory> VirtualHumanMemory::fromJson(const Json& json)
{
    return readObject<VirtualHumanMemory>("VirtualHumanMemory", json, readMemory);
}

Json VirtualHumanMemory::toJson() const
{
    return {{"id", toStd(id)}, {"user_id", toStd(userId)}, {"virtual_human_id", toStd(virtualHumanId)},
            {"dataset_id", toStd(datasetId)}, {"created_at", timeJson(createdAt)}, {"updated_at", timeJson(updatedAt)}};
}

Result<CreationTrack> CreationTrack::fromJson(const Json& json)
{
    return readObject<CreationTrack>("CreationTrack", json, readTrack);
}

Json CreationTrack::toJson() const
{
    return {{"id", toStd(id)}, {"sub_domain_id", toStd(subDomainId)}, {"name", toStd(name)},
            {"description", toStd(description)}, {"example", toStd(example)}, {"created_at", timeJson(createdAt)},
            {"updated_at", timeJson(updatedAt)}};
}

Result<CreationSubDomain> CreationSubDomain::fromJson(const Json& json)
{
    return readObject<CreationSubDomain>("CreationSubDomain", json, readSubDomain);
}

Json CreationSubDomain::toJson() const
{
    Json list = Json::array();
    for (const CreationTrack& t : tracks)
        list.push_back(t.toJson());
    return {{"id", toStd(id)}, {"domain_id", toStd(domainId)}, {"name", toStd(name)}, {"description", toStd(description)},
            {"created_at", timeJson(createdAt)}, {"updated_at", timeJson(updatedAt)}, {"tracks", list}};
}

Result<CreationDomain> CreationDomain::fromJson(const Json& json)
{
    return readObject<CreationDomain>("CreationDomain", json, readDomain);
}

Json CreationDomain::toJson() const
{
    Json list = Json::array();
    for (const CreationSubDomain& s : subDomains)
        list.push_back(s.toJson());
    return {{"id", toStd(id)}, {"name", toStd(name)}, {"description", toStd(description)},
            {"created_at", timeJson(createdAt)}, {"updated_at", timeJson(updatedAt)}, {"sub_domains", list}};
}

Result<std::vector<CreationDomain>> creationDomainsFromJson(const Json& json)
{
    return guarded<std::vector<CreationDomain>>("CreationDomain list", [&] {
        if (!json.is_array())
            throw ReadFailure("not an array");
        return objectList<CreationDomain>(Json {{"domains", json}}, "domains", readDomain);
    });
}

Result<VirtualHuman> VirtualHuman::fromJson(const Json& json)
{
    return readObject<VirtualHuman>("VirtualHuman", json, [](const Json& j) {
        VirtualHuman v;
        v.id = strictText(j, "id");
        v.ownerId = strictText(j, "owner_id");
        v.width = strictInt(j, "width");
        v.height = strictInt(j, "height");
        v.name = strictText(j, "name");
        v.title = strictText(j, "title");
        v.hintText = strictText(j, "hint_text");
        v.animation = strictText(j, "animation");
        v.dialogue = strictText(j, "dialogue");
        v.personality = strictText(j, "personality");
        v.sex = strictText(j, "sex");
        v.age = strictInt(j, "age");
        Json decoded;
        if (const Json* property = objectOrText(j, "property", decoded))
            v.property = readProperty(*property);
        Json decodedMemory;
        if (const Json* memory = objectOrText(j, "memory", decodedMemory))
            v.memory = readMemory(*memory);
        v.domains = objectList<CreationDomain>(j, "domains", readDomain);
        return v;
    });
}

Json VirtualHuman::toJson() const
{
    Json domainList = Json::array();
    for (const CreationDomain& d : domains)
        domainList.push_back(d.toJson());
    return {{"id", toStd(id)},
            {"name", toStd(name)},
            {"title", toStd(title)},
            {"hint_text", toStd(hintText)},
            {"animation", toStd(animation)},
            {"dialogue", toStd(dialogue)},
            {"personality", toStd(personality)},
            {"property", property.toJson()},
            {"memory", memory ? memory->toJson() : Json(nullptr)},
            {"creation_domains", domainList}};
}

QString VirtualHuman::toString() const
{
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
        if (!one.ok())
            return one.error();
        out.push_back(std::make_shared<const VirtualHuman>(std::move(one).value()));
    }
    return out;
}

} // namespace ltt::virtual_humans
