#pragma once

// The records of the AI personas ("虚拟人") and of the creation-domain tree they write in, with
// their two JSON directions. Reading is strict: a value of another JSON type anywhere fails the
// whole read, so a caller never holds a half-read persona. The records carry no field-wise
// equality: lists hold them by shared pointer and compare by identity.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ltt::virtual_humans {

// The rules of the persona records: a missing or null key gives the member's initial value, a
// present value of another kind fails the whole read, named after the outermost record
// ("VirtualHuman: \"tags\" is not an array"); times are read as Qt reads ISO 8601 with
// milliseconds and kept in the zone they were sent in. The profile's own keys are looser: their
// texts take any value's text form and their numbers read another kind as 0.
struct VirtualHumanRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view typeName);
    static QDateTime time(std::string_view key, const Json& value);
};

struct VirtualHumanBasicInfo {
    QString name;
    QString fullName;
    qint64 age = 0;
    QString birthday;
    QString gender;
    QString nationality;
    QString ethnicity;
    QString birthplace;
    QString currentResidence;
    QStringList tags;

    LTT_RECORD_TABLE(VirtualHumanBasicInfo, VirtualHumanRules,
                     LTT_COLUMN(name, "name", record::anyValueAsText),
                     LTT_COLUMN(fullName, "full_name", record::anyValueAsText),
                     LTT_COLUMN(age, "age", record::otherKindAsDefault),
                     LTT_COLUMN(birthday, "birthday", record::anyValueAsText),
                     LTT_COLUMN(gender, "gender", record::anyValueAsText),
                     LTT_COLUMN(nationality, "nationality", record::anyValueAsText),
                     LTT_COLUMN(ethnicity, "ethnicity", record::anyValueAsText),
                     LTT_COLUMN(birthplace, "birthplace", record::anyValueAsText),
                     LTT_COLUMN(currentResidence, "current_residence", record::anyValueAsText),
                     LTT_COLUMN(tags, "tags", record::anyValueAsText))
};

struct VirtualHumanAppearance {
    double heightCm = 0.0;
    QString bodyType;
    QString hairStyle;
    QString dressStyle;
    QString facialFeatures;

    LTT_RECORD_TABLE(VirtualHumanAppearance, VirtualHumanRules,
                     LTT_COLUMN(heightCm, "height_cm", record::otherKindAsDefault),
                     LTT_COLUMN(bodyType, "body_type", record::anyValueAsText),
                     LTT_COLUMN(hairStyle, "hair_style", record::anyValueAsText),
                     LTT_COLUMN(dressStyle, "dress_style", record::anyValueAsText),
                     LTT_COLUMN(facialFeatures, "facial_features", record::anyValueAsText))
};

struct VirtualHumanFamilyBackground {
    QString fatherName;
    qint64 fatherAge = 0;
    QString fatherCareer;
    QString motherName;
    qint64 motherAge = 0;
    QString motherCareer;
    QStringList siblings;
    QString familyEthos;

    LTT_RECORD_TABLE(VirtualHumanFamilyBackground, VirtualHumanRules,
                     LTT_COLUMN(fatherName, "father_name", record::anyValueAsText),
                     LTT_COLUMN(fatherAge, "father_age", record::otherKindAsDefault),
                     LTT_COLUMN(fatherCareer, "father_career", record::anyValueAsText),
                     LTT_COLUMN(motherName, "mother_name", record::anyValueAsText),
                     LTT_COLUMN(motherAge, "mother_age", record::otherKindAsDefault),
                     LTT_COLUMN(motherCareer, "mother_career", record::anyValueAsText),
                     LTT_COLUMN(siblings, "siblings", record::anyValueAsText),
                     LTT_COLUMN(familyEthos, "family_ethos", record::anyValueAsText))
};

struct VirtualHumanEducation {
    QStringList schools;
    QStringList degrees;
    QString major;
    QStringList achievements;
    QStringList exchangeExperience;

    LTT_RECORD_TABLE(VirtualHumanEducation, VirtualHumanRules,
                     LTT_COLUMN(schools, "schools", record::anyValueAsText),
                     LTT_COLUMN(degrees, "degrees", record::anyValueAsText),
                     LTT_COLUMN(major, "major", record::anyValueAsText),
                     LTT_COLUMN(achievements, "achievements", record::anyValueAsText),
                     LTT_COLUMN(exchangeExperience, "exchange_experience", record::anyValueAsText))
};

struct VirtualHumanCareer {
    QStringList earlyJobs;
    QString currentJob;
    QString industry;
    QStringList keyProjects;

    LTT_RECORD_TABLE(VirtualHumanCareer, VirtualHumanRules,
                     LTT_COLUMN(earlyJobs, "early_jobs", record::anyValueAsText),
                     LTT_COLUMN(currentJob, "current_job", record::anyValueAsText),
                     LTT_COLUMN(industry, "industry", record::anyValueAsText),
                     LTT_COLUMN(keyProjects, "key_projects", record::anyValueAsText))
};

struct VirtualHumanPersonality {
    QStringList traits;
    QStringList coreValues;
    QStringList strengths;
    QStringList weaknesses;

    LTT_RECORD_TABLE(VirtualHumanPersonality, VirtualHumanRules,
                     LTT_COLUMN(traits, "traits", record::anyValueAsText),
                     LTT_COLUMN(coreValues, "core_values", record::anyValueAsText),
                     LTT_COLUMN(strengths, "strengths", record::anyValueAsText),
                     LTT_COLUMN(weaknesses, "weaknesses", record::anyValueAsText))
};

struct VirtualHumanSocialCircle {
    QStringList friends;
    QStringList mentors;
    QStringList networking;
    QStringList socialMedia;

    LTT_RECORD_TABLE(VirtualHumanSocialCircle, VirtualHumanRules,
                     LTT_COLUMN(friends, "friends", record::anyValueAsText),
                     LTT_COLUMN(mentors, "mentors", record::anyValueAsText),
                     LTT_COLUMN(networking, "networking", record::anyValueAsText),
                     LTT_COLUMN(socialMedia, "social_media", record::anyValueAsText))
};

struct VirtualHumanLifestyle {
    QStringList hobbies;
    QStringList dietPreferences;
    QString exerciseRoutine;
    QString financialHabits;
    QString livingCondition;

    LTT_RECORD_TABLE(VirtualHumanLifestyle, VirtualHumanRules,
                     LTT_COLUMN(hobbies, "hobbies", record::anyValueAsText),
                     LTT_COLUMN(dietPreferences, "diet_preferences", record::anyValueAsText),
                     LTT_COLUMN(exerciseRoutine, "exercise_routine", record::anyValueAsText),
                     LTT_COLUMN(financialHabits, "financial_habits", record::anyValueAsText),
                     LTT_COLUMN(livingCondition, "living_condition", record::anyValueAsText))
};

struct VirtualHumanInnerConflict {
    QString workLifeBalance;
    QStringList anxietyTriggers;
    QStringList ethicalDilemmas;

    LTT_RECORD_TABLE(VirtualHumanInnerConflict, VirtualHumanRules,
                     LTT_COLUMN(workLifeBalance, "work_life_balance", record::anyValueAsText),
                     LTT_COLUMN(anxietyTriggers, "anxiety_triggers", record::anyValueAsText),
                     LTT_COLUMN(ethicalDilemmas, "ethical_dilemmas", record::anyValueAsText))
};

struct VirtualHumanKeyEvent {
    QString title;
    QString description;
    QString impact;
    qint64 year = 0;

    // Null gives the empty event.
    static Result<VirtualHumanKeyEvent> fromJson(const Json& json);
    Json toJson() const;

    LTT_RECORD_TABLE(VirtualHumanKeyEvent, VirtualHumanRules,
                     LTT_COLUMN(title, "title", record::anyValueAsText),
                     LTT_COLUMN(description, "description", record::anyValueAsText),
                     LTT_COLUMN(impact, "impact", record::anyValueAsText),
                     LTT_COLUMN(year, "year", record::otherKindAsDefault))
};

// The profile: nine sections, key events, future plans and free extra attributes.
struct VirtualHumanProperty {
    VirtualHumanBasicInfo basicInfo;
    VirtualHumanAppearance appearance;
    VirtualHumanFamilyBackground familyBackground;
    VirtualHumanEducation education;
    VirtualHumanCareer career;
    VirtualHumanPersonality personality;
    VirtualHumanSocialCircle socialCircle;
    VirtualHumanLifestyle lifestyle;
    VirtualHumanInnerConflict innerConflict;
    std::vector<VirtualHumanKeyEvent> keyEvents;
    QStringList futurePlans;
    Json extraAttributes = Json::object(); // always an object, kept as it came

    static VirtualHumanProperty empty() { return {}; }
    // An object, or null/absent for the empty property; JSON text holding the object is the
    // caller's to decode (VirtualHuman::fromJson does).
    static Result<VirtualHumanProperty> fromJson(const Json& json);
    // All twelve keys, in their order.
    Json toJson() const;

    LTT_RECORD_TABLE(VirtualHumanProperty, VirtualHumanRules,
                     LTT_COLUMN(basicInfo, "basic_info"),
                     LTT_COLUMN(appearance, "appearance"),
                     LTT_COLUMN(familyBackground, "family_background"),
                     LTT_COLUMN(education, "education"),
                     LTT_COLUMN(career, "career"),
                     LTT_COLUMN(personality, "personality"),
                     LTT_COLUMN(socialCircle, "social_circle"),
                     LTT_COLUMN(lifestyle, "lifestyle"),
                     LTT_COLUMN(innerConflict, "inner_conflict"),
                     LTT_COLUMN(keyEvents, "key_events", record::nullItemAsDefault),
                     // A null plan is an empty one, unlike a null element of the sections' lists.
                     LTT_COLUMN(futurePlans, "future_plans", record::anyValueAsText, record::nullItemAsDefault),
                     LTT_COLUMN(extraAttributes, "extra_attributes", record::writtenAsObject))
};

// The link of a persona to its memory dataset.
struct VirtualHumanMemory {
    QString id;
    QString userId;
    QString virtualHumanId;
    QString datasetId;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Result<VirtualHumanMemory> fromJson(const Json& json);
    Json toJson() const;

    LTT_RECORD_TABLE(VirtualHumanMemory, VirtualHumanRules,
                     LTT_COLUMN(id, "id", record::anyValueAsText),
                     LTT_COLUMN(userId, "user_id", record::anyValueAsText),
                     LTT_COLUMN(virtualHumanId, "virtual_human_id", record::anyValueAsText),
                     LTT_COLUMN(datasetId, "dataset_id"),
                     LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
                     LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent))
};

struct CreationTrack {
    QString id;
    QString subDomainId;
    QString name;
    QString description;
    QString example;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Result<CreationTrack> fromJson(const Json& json);
    Json toJson() const;

    LTT_RECORD_TABLE(CreationTrack, VirtualHumanRules,
                     LTT_COLUMN(id, "id"),
                     LTT_COLUMN(subDomainId, "sub_domain_id"),
                     LTT_COLUMN(name, "name"),
                     LTT_COLUMN(description, "description"),
                     LTT_COLUMN(example, "example"),
                     LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
                     LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent))
};

struct CreationSubDomain {
    QString id;
    QString domainId;
    QString name;
    QString description;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::vector<CreationTrack> tracks;

    static Result<CreationSubDomain> fromJson(const Json& json);
    Json toJson() const;

    LTT_RECORD_TABLE(CreationSubDomain, VirtualHumanRules,
                     LTT_COLUMN(id, "id", record::anyValueAsText),
                     LTT_COLUMN(domainId, "domain_id", record::anyValueAsText),
                     LTT_COLUMN(name, "name"),
                     LTT_COLUMN(description, "description"),
                     LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
                     LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent),
                     LTT_COLUMN(tracks, "tracks"))
};

struct CreationDomain {
    QString id;
    QString name;
    QString description;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::vector<CreationSubDomain> subDomains;

    static Result<CreationDomain> fromJson(const Json& json);
    Json toJson() const;

    LTT_RECORD_TABLE(CreationDomain, VirtualHumanRules,
                     LTT_COLUMN(id, "id", record::anyValueAsText),
                     LTT_COLUMN(name, "name"),
                     LTT_COLUMN(description, "description"),
                     LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
                     LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent),
                     LTT_COLUMN(subDomains, "sub_domains"))
};

// A list of domains as GET "/api/v1/ai/get-all-creation-domains" answers it.
Result<std::vector<CreationDomain>> creationDomainsFromJson(const Json& json);

inline constexpr const char* kSystemOwnerId = "0";

struct VirtualHuman {
    QString id;
    QString ownerId;
    qint64 width = 0;
    qint64 height = 0;
    QString name;
    QString title;
    QString hintText;
    QString animation;
    QString dialogue;
    QString personality;
    QString sex;
    qint64 age = 0;
    VirtualHumanProperty property;
    std::optional<VirtualHumanMemory> memory;
    std::vector<CreationDomain> domains;

    static VirtualHuman empty() { return {}; }
    static Result<VirtualHuman> fromJson(const Json& json);
    // The ten keys the application writes back: id, name, title, hint_text, animation,
    // dialogue, personality, property, memory (null when none), creation_domains.
    Json toJson() const;

    // Built-in personas are neither editable nor deletable and have no memory documents.
    bool isSystem() const { return ownerId == QLatin1String(kSystemOwnerId); }
    // For log lines and state text forms.
    QString toString() const;

    // The back end sends the domains as "domains" and takes them back as "creation_domains"; the
    // owner, size, sex and age are its own and are not sent back. The property and memory may
    // arrive as JSON text holding the object.
    LTT_RECORD_TABLE(VirtualHuman, VirtualHumanRules,
                     LTT_COLUMN(id, "id"),
                     LTT_COLUMN(ownerId, "owner_id", record::notWritten),
                     LTT_COLUMN(width, "width", record::notWritten),
                     LTT_COLUMN(height, "height", record::notWritten),
                     LTT_COLUMN(name, "name"),
                     LTT_COLUMN(title, "title"),
                     LTT_COLUMN(hintText, "hint_text"),
                     LTT_COLUMN(animation, "animation"),
                     LTT_COLUMN(dialogue, "dialogue"),
                     LTT_COLUMN(personality, "personality"),
                     LTT_COLUMN(sex, "sex", record::notWritten),
                     LTT_COLUMN(age, "age", record::notWritten),
                     LTT_COLUMN(property, "property", record::objectOrJsonText),
                     LTT_COLUMN(memory, "memory", record::objectOrJsonText),
                     LTT_COLUMN(domains, "domains", record::notWritten),
                     LTT_COLUMN(domains, "creation_domains", record::notRead))
};

using VirtualHumanPtr = std::shared_ptr<const VirtualHuman>;
using VirtualHumanList = std::vector<VirtualHumanPtr>;

// Every element of an array read as a persona; anything unreadable fails the list.
Result<VirtualHumanList> virtualHumansFromJson(const Json& json);

} // namespace ltt::virtual_humans
