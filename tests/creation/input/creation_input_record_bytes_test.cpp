/*
 * Pins how fee rules and config fields are read from JSON, down to the exact text of each failure.
 * Tables of small JSON inputs go through the fromJson readers, and the outcome is compared with a
 * text form, a whole record or an error message. Together the rows separate three treatments: a
 * value converted to text, a value of the wrong kind dropped without complaint, and a value that
 * makes the whole record unreadable.
 */
#include "creation/input/creation_config_field.h"
#include "creation/input/creation_fee_rule.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

// Gives a table row one string to compare in both outcomes. A record that reads when it should not
// yields "read", which shows up as a plain mismatch instead of asking a good result for its error.
std::string readFailure(const Result<CreationFeeRule>& read)
{
    return read.ok() ? "read" : read.error().message.toStdString();
}

std::string readFailure(const Result<CreationConfigField>& read)
{
    return read.ok() ? "read" : read.error().message.toStdString();
}

TEST(CreationInputRecordBytes, aFeeRuleReadsItsThreeValuesAndAnIdOfAnyKind)
{
    // The id becomes text whatever its kind: 12 gives "12", an object gives its compact JSON, and
    // null or a missing id gives an empty text. The required values are checked for kind and not
    // for range, so empty texts, 0 and -1 pass. Keys the record does not know, such as card_id and
    // extra, are ignored.
    const struct {
        const char* text;
        const char* read;
    } rows[] = {
        {R"({"id":12,"card_id":3,"model":"deepseek","mode":"pro","unit_chars":50})",
         "CreationFeeRule(id: 12, model: deepseek, mode: pro, unitChars: 50)"},
        {R"({"model":"m","mode":"normal","unit_chars":-1})", "CreationFeeRule(id: , model: m, mode: normal, unitChars: -1)"},
        {R"({"id":null,"model":"","mode":"","unit_chars":0})", "CreationFeeRule(id: , model: , mode: , unitChars: 0)"},
        {R"({"id":"r-1","model":"m","mode":"x","unit_chars":7,"extra":[1]})", "CreationFeeRule(id: r-1, model: m, mode: x, unitChars: 7)"},
        {R"({"id":{"a":1},"model":"m","mode":"pro","unit_chars":7})", R"(CreationFeeRule(id: {"a":1}, model: m, mode: pro, unitChars: 7))"},
    };
    for (const auto& row : rows) {
        const Result<CreationFeeRule> rule = CreationFeeRule::fromJson(Json::parse(row.text));
        ASSERT_TRUE(rule.ok()) << row.text << ": " << rule.error().message.toStdString();
        EXPECT_EQ(textForm(rule.value()).toStdString(), row.read) << row.text;
    }
}

TEST(CreationInputRecordBytes, aFeeRuleWithoutItsThreeValuesSaysSoInOneMessage)
{
    // An input that is not an object has its own message; a missing value and one of the wrong
    // kind share the other. unit_chars has to be a whole JSON number, so 1.5 is not rounded and
    // "5" is not converted.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"([])", "a fee rule is not an object"},
        {R"("rule")", "a fee rule is not an object"},
        {R"({})", "a fee rule lacks its model, mode or unit_chars"},
        {R"({"mode":"pro","unit_chars":1})", "a fee rule lacks its model, mode or unit_chars"},
        {R"({"model":1,"mode":"pro","unit_chars":1})", "a fee rule lacks its model, mode or unit_chars"},
        {R"({"model":"m","mode":null,"unit_chars":1})", "a fee rule lacks its model, mode or unit_chars"},
        {R"({"model":"m","mode":"pro","unit_chars":1.5})", "a fee rule lacks its model, mode or unit_chars"},
        {R"({"model":"m","mode":"pro","unit_chars":"5"})", "a fee rule lacks its model, mode or unit_chars"},
    };
    for (const auto& [text, message] : rows)
        EXPECT_EQ(readFailure(CreationFeeRule::fromJson(Json::parse(text))), message) << text;
    // One bad rule fails the whole list, even though the first one is readable. The rule's message
    // is passed on unchanged, without its position in the list.
    const Result<CreationFeeRules> list = creationFeeRulesFromJson(Json::parse(R"([{"model":"m","mode":"pro","unit_chars":2},{}])"));
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error().message, QStringLiteral("a fee rule lacks its model, mode or unit_chars"));
    EXPECT_EQ(creationFeeRulesFromJson(Json::object()).error().message, QStringLiteral("fee_rate_rules: not a list"));
}

TEST(CreationInputRecordBytes, aConfigFieldDecodesItsTextHeldListsAndKeepsOnlyValuesOfTheirKind)
{
    // options and multi_options arrive as JSON inside a text and are decoded a second time, while
    // default_value may be a plain number and still ends up as text.
    const Result<CreationConfigField> full = CreationConfigField::fromJson(Json::parse(
        R"({"id":5,"title":"长度","key":"content_length","type":"slider","options":"[\"短\",2,null,{\"a\":1}]",)"
        R"("multi_options":"{\"语气\":[\"a\"],\"风格\":[]}","default_value":800,"min":100,"max":2000.5,"divisions":19.9})"));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    CreationConfigField expected;
    expected.id = QStringLiteral("5");
    expected.title = QStringLiteral("长度");
    expected.key = QStringLiteral("content_length");
    expected.type = QStringLiteral("slider");
    // Entries that are not texts are kept in their JSON form instead of being dropped, so null
    // becomes the four letters "null" and the list still has four entries.
    expected.options = QStringList {QStringLiteral("短"), QStringLiteral("2"), QStringLiteral("null"), QStringLiteral(R"({"a":1})")};
    expected.multiOptions = Json::parse(R"({"语气":["a"],"风格":[]})");
    expected.defaultValue = QStringLiteral("800");
    expected.min = 100.0;
    expected.max = 2000.5;
    // 19.9 loses its fraction and is not rounded up to 20, while max keeps its .5 above.
    expected.divisions = 19;
    EXPECT_EQ(full.value(), expected);
    // The bytes also pin the written form: Chinese characters stand as they are, not as escapes,
    // and no spaces are added.
    EXPECT_EQ(jsonBytes(*full.value().multiOptions), QByteArray(R"({"语气":["a"],"风格":[]})"));

    // An empty text counts as no value for options and default_value. Numbers held as text, such
    // as "1" for min, are dropped without an error. An empty title is accepted, since the key has
    // to be a text but may be blank.
    const Result<CreationConfigField> sparse = CreationConfigField::fromJson(Json::parse(
        R"({"id":null,"title":"","key":"k","type":"switch","options":"","multi_options":null,"default_value":"",)"
        R"("min":"1","max":null,"divisions":"3"})"));
    ASSERT_TRUE(sparse.ok()) << sparse.error().message.toStdString();
    CreationConfigField bare;
    bare.key = QStringLiteral("k");
    bare.type = QStringLiteral("switch");
    EXPECT_EQ(sparse.value(), bare);

    const Result<CreationConfigField> kinds = CreationConfigField::fromJson(Json::parse(
        R"({"title":"t","key":"k","type":"tag","options":"[]","multi_options":"{}","default_value":false,"min":-1,)"
        R"("max":true,"divisions":[1]})"));
    ASSERT_TRUE(kinds.ok()) << kinds.error().message.toStdString();
    // A text holding "[]" gives a list that is present and empty, unlike the empty text above,
    // which leaves the options unset. Code that tests for presence sees the two differently.
    EXPECT_EQ(kinds.value().options, QStringList());
    EXPECT_EQ(kinds.value().multiOptions, Json::object());
    EXPECT_EQ(kinds.value().defaultValue, QStringLiteral("false"));
    EXPECT_EQ(kinds.value().min, -1.0);
    // true is not taken as the number 1, nor is [1] unwrapped for divisions; both values stay
    // unset and the field still reads.
    EXPECT_EQ(kinds.value().max, std::nullopt);
    EXPECT_EQ(kinds.value().divisions, std::nullopt);
}

TEST(CreationInputRecordBytes, aConfigFieldThatCannotBeReadSaysWhichKeyAndWhy)
{
    // The rows also fix the order of the checks. Title, key and type come first, so a missing key
    // is reported even when options is broken too. options comes before multi_options, as the last
    // row shows with both wrong. Each list must be a text, must parse, and must then have the
    // right shape: "\"a\"" parses but is no list.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"([])", "a config field is not an object"},
        {R"({})", "a config field lacks its title, key or type"},
        {R"({"title":5,"key":"k","type":"tag"})", "a config field lacks its title, key or type"},
        {R"({"title":"t","key":"k","type":null})", "a config field lacks its title, key or type"},
        {R"({"title":"t","type":"tag","options":"{"})", "a config field lacks its title, key or type"},
        {R"({"title":"t","key":"k","type":"tag","options":["a"]})", R"("options" is not a text)"},
        {R"({"title":"t","key":"k","type":"tag","options":"{"})", R"("options" holds no JSON)"},
        {R"({"title":"t","key":"k","type":"tag","options":"{}"})", R"("options" is not a list)"},
        {R"({"title":"t","key":"k","type":"tag","options":"\"a\""})", R"("options" is not a list)"},
        {R"({"title":"t","key":"k","type":"tag","multi_options":{}})", R"("multi_options" is not a text)"},
        {R"({"title":"t","key":"k","type":"tag","multi_options":"x"})", R"("multi_options" holds no JSON)"},
        {R"({"title":"t","key":"k","type":"tag","multi_options":"[1]"})", R"("multi_options" is not an object)"},
        {R"({"title":"t","key":"k","type":"tag","options":"{}","multi_options":"x"})", R"("options" is not a list)"},
    };
    for (const auto& [text, message] : rows)
        EXPECT_EQ(readFailure(CreationConfigField::fromJson(Json::parse(text))), message) << text;
    EXPECT_EQ(creationConfigFieldsFromJson(Json::parse(R"([{"title":"t","key":"k","type":"tag"},[]])")).error().message,
              QStringLiteral("a config field is not an object"));
}

} // namespace
} // namespace ltt::creation
