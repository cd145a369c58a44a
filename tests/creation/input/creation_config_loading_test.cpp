/*
 * Checks the rules that turn a card's configuration into input values and a price. Field
 * descriptions and fee rules are parsed from JSON text, then passed to the functions that fill
 * defaults, prune stale options and estimate points. The parameterised suites compare whole
 * results, so an extra key fails as surely as a missing one. The last test pins the names under
 * which choices are remembered.
 */
#include "creation/input/creation_fee_rule.h"
#include "creation/input/creation_option_defaults.h"
#include "creation/input/creation_panel_keys.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

Json jsonOf(const char* text)
{
    // value() expects a successful parse, so the texts passed here must be valid JSON.
    return parseJson(QByteArray(text)).value();
}

CreationConfigField fieldOf(const char* text)
{
    return CreationConfigField::fromJson(jsonOf(text)).value();
}

struct DefaultCase {
    // Options sit inside the field as a string that is itself JSON, hence the escaped quotes in
    // the cases.
    const char* field;
    const char* expected; // the options map after the defaults
    // Stays empty unless given; of the cases below, only the multi_tag ones record a category.
    const char* expectedCategories = "{}";
};

class OptionDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(OptionDefaults, fillTheFieldsWithoutAValue)
{
    Json options = Json::object();
    Json categories = Json::object();
    applyCreationOptionDefaults({fieldOf(GetParam().field)}, options, categories);
    EXPECT_EQ(options, jsonOf(GetParam().expected)) << GetParam().field;
    EXPECT_EQ(categories, jsonOf(GetParam().expectedCategories)) << GetParam().field;
}

// A default counts only if it is usable. For a dropdown, B is among the options and stays, while Z
// is not and gives way to the first, A. A slider that cannot read "abc" takes its min, 100.0, but
// without a min it gets no value even with a default of 800. A switch is on only for the exact
// text "true", so "TRUE" gives false. A multi_tag also records the category its value was found
// in: c lies under 短. An empty option list or an unhandled type such as rating adds nothing.
INSTANTIATE_TEST_SUITE_P(
    EachType, OptionDefaults,
    ::testing::Values(
        DefaultCase {R"({"title":"t","key":"k","type":"dropdown","options":"[\"A\",\"B\"]","default_value":"B"})", R"({"k":"B"})"},
        DefaultCase {R"({"title":"t","key":"k","type":"dropdown","options":"[\"A\",\"B\"]","default_value":"Z"})", R"({"k":"A"})"},
        DefaultCase {R"({"title":"t","key":"k","type":"tag","options":"[\"A\",\"B\"]"})", R"({"k":"A"})"},
        DefaultCase {R"({"title":"t","key":"k","type":"tag","options":"[]"})", R"({})"},
        DefaultCase {R"({"title":"t","key":"k","type":"slider","min":100,"default_value":"abc"})", R"({"k":100.0})"},
        DefaultCase {R"({"title":"t","key":"k","type":"slider","min":100,"default_value":"800"})", R"({"k":800.0})"},
        DefaultCase {R"({"title":"t","key":"k","type":"slider","default_value":"800"})", R"({})"},
        DefaultCase {R"({"title":"t","key":"k","type":"switch","default_value":"TRUE"})", R"({"k":false})"},
        DefaultCase {R"({"title":"t","key":"k","type":"switch","default_value":"true"})", R"({"k":true})"},
        DefaultCase {R"({"title":"t","key":"k","type":"switch"})", R"({"k":false})"},
        DefaultCase {R"({"title":"t","key":"k","type":"multi_tag","multi_options":"{\"长\":[\"a\",\"b\"],\"短\":[\"c\"]}"})",
                     R"({"k":"a"})", R"({"k":"长"})"},
        DefaultCase {R"({"title":"t","key":"k","type":"multi_tag","multi_options":"{\"长\":[\"a\"],\"短\":[\"b\",\"c\"]}","default_value":"c"})",
                     R"({"k":"c"})", R"({"k":"短"})"},
        DefaultCase {R"({"title":"t","key":"k","type":"rating","options":"[\"A\"]"})", R"({})"}));

// Defaults fill gaps only: a key that already has a value is not checked against the options, so
// "gone" survives although A is the sole choice.
TEST(OptionDefaults, aRestoredValueStaysEvenWhenItIsNoLongerAnOption)
{
    Json options = jsonOf(R"({"k":"gone"})");
    Json categories = Json::object();
    applyCreationOptionDefaults({fieldOf(R"({"title":"t","key":"k","type":"dropdown","options":"[\"A\"]"})")}, options, categories);
    EXPECT_EQ(options, jsonOf(R"({"k":"gone"})"));
}

// Pruning goes by key and not by value: "model" keeps A although its field lists no options, while
// "old" has no field and goes.
TEST(OptionDefaults, pruningDropsOnlyTheKeysOfFieldsTheCardNoLongerHas)
{
    const CreationConfigFields fields = {fieldOf(R"({"title":"t","key":"model","type":"dropdown"})")};
    EXPECT_EQ(pruneCreationOptions(fields, jsonOf(R"({"old":1,"model":"A"})")), jsonOf(R"({"model":"A"})"));
}

struct EstimateCase {
    const char* options;
    bool pro;
    int expected;
};

class PointsEstimate : public ::testing::TestWithParam<EstimateCase> {};

const CreationFeeRules& sampleRules()
{
    // Built once and shared by the cases. V3 has a different unit for each mode, and Z has a unit
    // of 0 to reach the fallback.
    static const CreationFeeRules rules = creationFeeRulesFromJson(jsonOf(
        R"([{"id":1,"card_id":9,"model":"V3","mode":"normal","unit_chars":1000},)"
        R"({"id":2,"card_id":9,"model":"V3","mode":"pro","unit_chars":500},)"
        R"({"id":3,"card_id":9,"model":"Z","mode":"normal","unit_chars":0}])")).value();
    return rules;
}

TEST_P(PointsEstimate, followsTheRuleOfTheModelAndMode)
{
    EXPECT_EQ(estimateCreationPoints(sampleRules(), jsonOf(GetParam().options), GetParam().pro), GetParam().expected)
        << GetParam().options;
}

// The estimate is the length divided by the rule's unit, rounded up: 2500 / 1000 gives 3, and in
// pro mode 2500 / 500 gives 5. The length is cut to a whole number first, so 2000.9 counts as 2000
// and costs 2, not 3. A numeric string is read as a number; other text counts as 0. When no rule
// matches, or the unit is 0 and cannot divide, the result is a flat 100.
INSTANTIATE_TEST_SUITE_P(
    Rules, PointsEstimate,
    ::testing::Values(EstimateCase {R"({"content_length":2500})", false, 100},          // no model
                      EstimateCase {R"({"model":"","content_length":2500})", false, 100}, // empty model
                      EstimateCase {R"({"model":"R1","content_length":2500})", false, 100}, // no rule
                      EstimateCase {R"({"model":"V3","content_length":2500})", false, 3},
                      EstimateCase {R"({"model":"V3","content_length":2000})", false, 2},
                      EstimateCase {R"({"model":"V3","content_length":2000.9})", false, 2},
                      EstimateCase {R"({"model":"V3","content_length":"2500"})", false, 3},
                      EstimateCase {R"({"model":"V3","content_length":"long"})", false, 0},
                      EstimateCase {R"({"model":"V3","content_length":2500})", true, 5}, // web search: "pro"
                      EstimateCase {R"({"model":"Z","content_length":2500})", false, 100})); // unit 0

// An empty rule list is different from a list without a match: it gives 0, not the flat 100.
TEST(PointsEstimate, isZeroWithoutFeeRules)
{
    EXPECT_EQ(estimateCreationPoints({}, jsonOf(R"({"model":"V3","content_length":2500})"), false), 0);
}

// The four texts lack the model, lack the mode, have a fractional unit, and hold an object where a
// list is expected. Each makes the parse fail as a whole instead of yielding a rule with gaps.
TEST(CreationFeeRule, aRuleWithoutItsModelModeOrWholeUnitIsUnreadable)
{
    for (const char* text : {R"([{"mode":"pro","unit_chars":1}])", R"([{"model":"V3","unit_chars":1}])",
                             R"([{"model":"V3","mode":"pro","unit_chars":1.5}])", R"({"model":"V3"})"})
        EXPECT_FALSE(creationFeeRulesFromJson(jsonOf(text)).ok()) << text;
    // The numeric id 7 is read as the string "7", and the rule is readable without a card_id.
    const CreationFeeRule rule = CreationFeeRule::fromJson(jsonOf(R"({"id":7,"model":"V3","mode":"pro","unit_chars":400})")).value();
    EXPECT_EQ(rule, (CreationFeeRule {QStringLiteral("7"), QStringLiteral("V3"), QStringLiteral("pro"), 400}));
}

// The id sits inside the key, so each one keeps its own choices. The literals are spelled out
// because a changed key would no longer find values saved under the old one.
TEST(CreationPanelKeys, namesTheLastChoicesOfOneVirtualHuman)
{
    EXPECT_EQ(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("qdwtopicvh_7_lastDomain"));
    EXPECT_EQ(lastSubDomainPrefKey(QStringLiteral("7")), QStringLiteral("qdwtopicvh_7_lastSubDomain"));
    EXPECT_EQ(lastTrackPrefKey(QStringLiteral("7")), QStringLiteral("qdwtopicvh_7_lastTrack"));
    EXPECT_EQ(lastTemplatePrefKey(QStringLiteral("7")), QStringLiteral("qdwtopicvh_7_lastTemplate"));
}

} // namespace
} // namespace ltt::creation
