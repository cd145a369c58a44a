#pragma once

// The ability records: an ability (a prompt template one virtual human owns) and its mount in a
// studio, shared by the abilities screens, their client and the studios. Reading is lenient about
// missing keys (each has a default) and strict about kinds: a present value of another JSON kind
// fails the whole record, so a caller never holds a half-read one.

#include "models/api_result.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ltt {

LTT_ENUM(CapabilityStatus, active, inactive)

// "启用", "禁用".
QString capabilityStatusLabel(CapabilityStatus status);
// An unknown or missing wire text reads as active.
CapabilityStatus capabilityStatusFromWire(const QString& text);

struct SoftCapability {
    QString id;
    QString virtualHumanId;
    QString name;
    QString description;
    QString prompt;
    QStringList variables;
    QString category = QStringLiteral("general");
    QStringList tags;
    CapabilityStatus status = CapabilityStatus::active;
    Json ioContract = Json::object();
    QDateTime createdAt;
    QDateTime updatedAt;

    // Missing dates are the time of reading.
    static Result<SoftCapability> fromJson(const Json& json);
    // All twelve keys in their order; a time read with a zone is written in UTC with "Z".
    Json toJson() const;

    LTT_FIELDS(SoftCapability, id, virtualHumanId, name, description, prompt, variables, category, tags, status,
               ioContract, createdAt, updatedAt)
    friend bool operator==(const SoftCapability&, const SoftCapability&) = default;
};

struct SoftCapabilityEnable {
    QString id;
    QString studioId;
    QString virtualHumanId;
    QString softCapabilityId;
    bool isEnabled = true;
    qint64 priority = 0;
    std::optional<QString> customPrompt;
    Json customConfig = Json::object();
    Json usageLimits = Json::object();
    CapabilityStatus status = CapabilityStatus::active;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<SoftCapability> softCapability;

    static Result<SoftCapabilityEnable> fromJson(const Json& json);
    // "custom_prompt" always (null when absent); "soft_capability" last, only with an ability.
    Json toJson() const;

    LTT_FIELDS(SoftCapabilityEnable, id, studioId, virtualHumanId, softCapabilityId, isEnabled, priority, customPrompt,
               customConfig, usageLimits, status, createdAt, updatedAt, softCapability)
    friend bool operator==(const SoftCapabilityEnable&, const SoftCapabilityEnable&) = default;
};

} // namespace ltt
