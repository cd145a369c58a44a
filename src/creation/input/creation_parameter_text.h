#pragma once

// The words in which the creation screens write a chosen option and the inputs a creation was
// sent with: a switch as "是" or "否", a whole number without ".0", a virtual human by its
// name, a picture size by its label. Wire values (ids, true, null, 1500.0) never reach a user.

#include "creation/input/creation_config_field.h"

#include <functional>
#include <vector>

namespace ltt::creation {

// One value as the option form shows it: "是"/"否" for a boolean, the whole part of a slider's
// number, a whole number without decimals, a text unchanged; empty for a value never set
// (null or an empty text).
[[nodiscard]] QString creationOptionText(const Json& value, const CreationConfigField* field = nullptr);

struct CreationParameter {
    QString label; // empty when the input has no name on these screens
    QString value;

    [[nodiscard]] QString text() const;
    friend bool operator==(const CreationParameter&, const CreationParameter&) = default;
};

struct CreationParameterNames {
    CreationConfigFields fields;
    // The name of a virtual human or a template by its id; empty when it is not known.
    std::function<QString(const QString& id)> virtualHumanName;
    std::function<QString(const QString& id)> templateName;
};

// The inputs of a sent creation, in their order, as labelled values. Left out: the topic, the
// time, the mode, the ids a name already stands for, unset values and ids of unknown records.
[[nodiscard]] std::vector<CreationParameter> describeCreationParameters(const Json& inputs, const CreationParameterNames& names);

// The option fields the creation screens loaded last in this run; past creations are labelled
// with them.
void rememberCreationConfigFields(CreationConfigFields fields);
[[nodiscard]] const CreationConfigFields& rememberedCreationConfigFields();

} // namespace ltt::creation
