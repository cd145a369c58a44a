/*
 * Reads the price rules and estimates from them what a creation costs. The option map supplies
 * both the model, which together with the mode selects a rule, and the content length, which is
 * divided by the characters that the rule counts per point.
 */
#include "creation/input/creation_fee_rule.h"

#include "creation/input/creation_config_field.h"
#include "models/record_io.h"

#include <algorithm>
#include <cmath>

namespace ltt::creation {

namespace {

constexpr int kPointsWithoutRule = 100;

// A member holding null is treated like a missing one. The pointer leads into `object`, which has
// to outlive it.
const Json* feeRuleMember(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The option value as a whole number of characters.
qint64 contentLengthOf(const Json& options)
{
    const Json* value = options.is_object() ? feeRuleMember(options, "content_length") : nullptr;
    if (!value)
        return 0;
    if (value->is_number())
        return qint64(std::trunc(value->get<double>()));
    if (value->is_string()) {
        bool ok = false;
        const double number = toQString(value->get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? qint64(std::trunc(number)) : 0;
    }
    return 0;
}

} // namespace

std::string FeeRuleRules::failure(std::string_view, record::Expect, bool)
{
    return "a fee rule lacks its model, mode or unit_chars";
}

std::string FeeRuleRules::notAnObject(std::string_view)
{
    return "a fee rule is not an object";
}

Result<CreationFeeRule> CreationFeeRule::fromJson(const Json& json)
{
    return record::read<CreationFeeRule>(json);
}

Result<CreationFeeRules> creationFeeRulesFromJson(const Json& json)
{
    return recordsFromJsonList<CreationFeeRule>(json, "fee_rate_rules");
}

int estimateCreationPoints(const CreationFeeRules& rules, const Json& options, bool proMode)
{
    if (rules.empty())
        return 0;
    const Json* modelValue = options.is_object() ? feeRuleMember(options, "model") : nullptr;
    const QString model = modelValue ? valueText(*modelValue) : QString();
    if (model.isEmpty())
        return kPointsWithoutRule;
    const QString mode = proMode ? QStringLiteral("pro") : QStringLiteral("normal");
    // The first match wins if several rules share a model and mode.
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [&](const CreationFeeRule& r) { return r.model == model && r.mode == mode; });
    // The second test also keeps the division below from having a zero divisor.
    if (rule == rules.end() || rule->unitChars <= 0)
        return kPointsWithoutRule;
    // 1500 characters at 1000 per point are 1.5, rounded up to 2 points. Both sides are made
    // double because an integer division would already have cut the 1.5 to 1.
    return int(std::ceil(double(contentLengthOf(options)) / double(rule->unitChars)));
}

} // namespace ltt::creation
