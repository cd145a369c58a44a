#pragma once

// The records of the AI personas ("虚拟人") and of the creation-domain tree they write in, with
// their two JSON directions. Reading is strict: a value of another JSON type anywhere fails the
// whole read, so a caller never holds a half-read persona. The records carry no field-wise
// equality: lists hold them by shared pointer and compare by identity.

#include "models/api_result.h"
#include "models/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::virtual_humans {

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
};

struct VirtualHumanAppearance {
    double heightCm = 0.0;
    QString bodyType;
    QString hairStyle;
    QString dressStyle;
    QString facialFeatures;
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
};

struct VirtualHumanEducation {
    QStringList schools;
    QStringList degrees;
    QString major;
    QStringList achievements;
    QStringList exchangeExperience;
};

struct VirtualHumanCareer {
    QStringList earlyJobs;
    QString currentJob;
    QString industry;
    QStringList keyProjects;
};

struct VirtualHumanPersonality {
    QStringList traits;
    QStringList coreValues;
    QStringList strengths;
    QStringList weaknesses;
};

struct VirtualHumanSocialCircle {
    QStringList friends;
    QStringList mentors;
    QStringList networking;
    QStringList socialMedia;
};

struct VirtualHumanLifestyle {
    QStringList hobbies;
    QStringList dietPreferences;
    QString exerciseRoutine;
    QString financialHabits;
    QString livingCondition;
};

struct VirtualHumanInnerConflict {
    QString workLifeBalance;
    QStringList anxietyTriggers;
    QStringList ethicalDilemmas;
};

struct VirtualHumanKeyEvent {
    QString title;
    QString description;
    QString impact;
    qint64 year = 0;

    // Null gives the empty event.
    static Result<VirtualHumanKeyEvent> fromJson(const Json& json);
    Json toJson() const;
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
};

using VirtualHumanPtr = std::shared_ptr<const VirtualHuman>;
using VirtualHumanList = std::vector<VirtualHumanPtr>;

// Every element of an array read as a persona; anything unreadable fails the list.
Result<VirtualHumanList> virtualHumansFromJson(const Json& json);

} // namespace ltt::virtual_humans
