#pragma once

// What the abilities screens of a studio member need to know of the member and the studio. The
// studios' member detail maps its own member and studio records onto these, so the abilities do
// not depend on the studios.

#include "models/value_record.h"

#include <QString>

#include <optional>

namespace ltt::virtual_humans {

struct CapabilityMember {
    QString virtualHumanId;
    std::optional<QString> nickname;
    // The name of the persona embedded in the member record, when the record carries one.
    std::optional<QString> virtualHumanName;

    // The nickname, else the embedded persona's name, else "Unknown"; an empty nickname is still
    // a nickname.
    QString displayName() const;

    LTT_FIELDS(CapabilityMember, virtualHumanId, nickname, virtualHumanName)
    friend bool operator==(const CapabilityMember&, const CapabilityMember&) = default;
};

struct CapabilityStudio {
    QString id;
    QString name;

    LTT_FIELDS(CapabilityStudio, id, name)
    friend bool operator==(const CapabilityStudio&, const CapabilityStudio&) = default;
};

} // namespace ltt::virtual_humans
