#pragma once

// The Chinese labels of a persona's profile fields, by their English keys, and how the profile
// writes its values.

#include "models/json.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace ltt::virtual_humans {

// The 47 keys with their labels, in the order of the profile.
const std::vector<std::pair<QString, QString>>& profileFieldLabels();
// The label of `key`; a key without one shows itself.
QString profileFieldLabel(const QString& key);

// Lists joined with ", "; a real always with a fractional part (170 as "170.0"); an extra
// attribute's text as it is, a list of them joined, anything else as its JSON text.
QString profileListText(const QStringList& values);
QString profileRealText(double value);
QString extraAttributeText(const Json& value);

} // namespace ltt::virtual_humans
