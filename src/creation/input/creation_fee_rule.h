#pragma once

// The price rules of the creation card and the points a creation is estimated to cost under
// them: one rule per model and creation mode, counting characters of content per point.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QString>

#include <vector>

namespace ltt::creation {

// A fee rule that lacks one of its three values, or holds one of another kind, fails whole in one
// message: the card cannot price a creation with it either way.
struct FeeRuleRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view readName);
};

struct CreationFeeRule {
    QString id;
    QString model;
    QString mode; // "normal" or "pro"
    qint64 unitChars = 0;

    // `model`, `mode` (texts) and `unit_chars` (an integer) are required; `card_id` is dropped.
    static Result<CreationFeeRule> fromJson(const Json& json);

    LTT_RECORD(CreationFeeRule, FeeRuleRules,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(model, "model", record::required),
               LTT_COLUMN(mode, "mode", record::required),
               LTT_COLUMN(unitChars, "unit_chars", record::required))
    friend bool operator==(const CreationFeeRule&, const CreationFeeRule&) = default;
};

using CreationFeeRules = std::vector<CreationFeeRule>;

// Every entry of a "fee_rate_rules" list; an unreadable entry fails the list.
Result<CreationFeeRules> creationFeeRulesFromJson(const Json& json);

// What a creation is expected to cost: 0 without rules; 100 without a "model" value or without
// a usable rule for the model and mode (a rule counting no characters per point is none);
// otherwise the "content_length" value (a number, or a text that reads as one; anything else
// counts as 0) cut to an integer, divided by the rule's characters per point, rounded up.
[[nodiscard]] int estimateCreationPoints(const CreationFeeRules& rules, const Json& options, bool proMode);

} // namespace ltt::creation
