// The card form's rules without a window: the main field, the start values, the checks and
// their messages, the send button's state and press, the value tags and the submit.

#include "market_fixture.h"

#include "market/card_form_model.h"

#include <gtest/gtest.h>

namespace ltt::market::test {
namespace {

// The helper derives what the user sees from the key and the option value: key "t" gets the name
// "字段t" and value "x" the label "选项x". Expected messages and tags can so be spelled out from the
// arguments, and a label can't be mistaken for its value.
AIConfig field(const char* key, const char* type, bool required = false, qint64 min = 0, qint64 max = 100,
               std::vector<const char*> options = {})
{
    AIConfig c;
    c.configKey = QString::fromUtf8(key);
    c.configName = QStringLiteral("字段") + c.configKey;
    c.configType = QString::fromUtf8(type);
    c.required = required;
    c.min = min;
    c.max = max;
    for (const char* value : options) {
        AIConfigOption o;
        o.optionKey = QStringLiteral("选项") + QString::fromUtf8(value);
        o.optionValue = QString::fromUtf8(value);
        c.aiOptions.push_back(o);
    }
    return c;
}

TEST(CardFormRules, theMainFieldIsTheFirstRequiredInputThenAnyInputThenRichText)
{
    struct Case {
        std::vector<AIConfig> configs;
        std::optional<QString> main;
    };
    // The type weighs more than the required flag: the optional input a beats the required rich
    // text r, and a required number doesn't displace an optional rich text. Within a type the
    // required one wins over an earlier one, as b and s do. A number, a hidden field and an
    // unknown type together leave the form without a main field.
    const Case cases[] = {
        {{field("a", "input"), field("b", "input", true)}, QStringLiteral("b")},
        {{field("r", "rich_text", true), field("a", "input")}, QStringLiteral("a")},
        {{field("r", "rich_text"), field("s", "rich_text", true)}, QStringLiteral("s")},
        {{field("r", "rich_text"), field("n", "number", true)}, QStringLiteral("r")},
        {{field("n", "number", true), field("h", "hidden"), field("x", "colour", true)}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardFormModel(c.configs).mainFieldKey(), c.main) << (c.main ? c.main->toStdString() : "none");
}

TEST(CardFormRules, startValuesFollowTheFieldOrderAndTheirTypes)
{
    // The key n stands twice on purpose, first as a number from 3 and later as a slider from 7,
    // and e is a select without options.
    const CardFormModel model({field("t", "input", true), field("n", "number", false, 3, 9),
                               field("s", "slider", false, 2, 5), field("o", "single_select", true, 0, 0, {"x", "y"}),
                               field("e", "single_select", false, 0, 0), field("h", "hidden"), field("n", "slider", false, 7, 8),
                               field("u", "colour")});
    // Start values are strings, also for numbers. Number and slider start at their minimum, a
    // select at its first option and an unknown type at the empty string. For the doubled n the
    // first field decides, so it is "3" and not "7". The select e has nothing to start from and
    // gets no entry at all, not even an empty one.
    EXPECT_EQ(model.formValues().dump(), R"({"t":"","n":"3","s":"2","o":"x","h":"","u":""})");
    EXPECT_EQ(model.controllerText(QStringLiteral("n")), QStringLiteral("3"));
    EXPECT_EQ(model.controllerText(QStringLiteral("t")), QString());
    // No value differs from an empty one here: t has a text controller holding nothing, while the
    // slider has no controller.
    EXPECT_EQ(model.controllerText(QStringLiteral("s")), std::nullopt);
    // Eight fields minus t and h. The second n and the select without options still count, though
    // neither adds a value.
    EXPECT_EQ(model.advancedFields().size(), 6u); // all but the main one and the hidden one
}

TEST(CardFormRules, everyCheckWritesItsMessageAndTheLaterReplacesTheEarlier)
{
    // The limits of r are crossed, minimum 5 above maximum 3, so one text can break both checks.
    CardFormModel model({field("t", "input", true, 2, 5), field("r", "rich_text", false, 5, 3),
                         field("n", "number", false, 3, 9), field("s", "slider", true, 1, 5),
                         field("o", "single_select", false, 0, 0, {"x"}), field("h", "hidden", true),
                         field("q", "input", true)});
    struct Step {
        const char* key;
        const char* text;
        const char* message; // of that field afterwards; "" for none
    };
    // The steps run in order on one model, so a row also shows that a field's previous message is
    // replaced or removed. "abcd" has 4 characters, below 5 and above 3, and the maximum's message
    // is the one that stays. An empty t reports that it is required, not that it is too short, and
    // an empty optional r reports nothing despite its minimum.
    const Step steps[] = {
        {"t", "", "字段t 是必填项"},      {"t", "a", "字段t 最少需要 2 个字"}, {"t", "abcdef", "字段t 最多输入 5 个字"},
        {"t", "abc", ""},                  {"r", "abcd", "字段r 最多输入 3 个字"}, {"r", "", ""},
        {"n", "x1", "字段n 必须是有效数字"}, {"n", "2", "字段n 最小值是 3"},     {"n", "10", "字段n 最大值是 9"},
        {"s", "", "字段s 是必填项"},       {"s", "3", ""},                         {"o", "z", "字段o 选项无效"},
        {"o", "x", ""},
    };
    for (const Step& step : steps) {
        // The pointer goes into the model's own list. A step whose key isn't declared above would
        // leave it null, and the dereference below would crash.
        const AIConfig* config = nullptr;
        for (const AIConfig& c : model.configs())
            if (c.configKey == QString::fromUtf8(step.key))
                config = &c;
        model.fieldChanged(*config, QString::fromUtf8(step.text));
        EXPECT_EQ(model.errorOf(config->configKey).value_or(QString()), QString::fromUtf8(step.message))
            << step.key << " " << step.text;
    }
    // The hidden field is never checked, the other required one always.
    EXPECT_FALSE(model.errorOf(QStringLiteral("h")));
    // No step edits q, so its message can't come from a change to q itself: the checks cover the
    // whole form.
    EXPECT_EQ(model.errorOf(QStringLiteral("q")), QStringLiteral("字段q 是必填项"));
}

TEST(CardFormRules, anEmojiCountsTwiceOnTheCounterAndOnceInTheCheck)
{
    CardFormModel model({field("t", "input", true, 2, 3)});
    // Two code points, but four UTF-16 units, which is what QString::size() returns. The counter
    // therefore shows 4 of 3 and turns to overMax, while the check counts 2 and finds that within
    // 2 to 3.
    const QString twoEmoji = QString::fromUtf8("😀😀");
    model.mainInputChanged(twoEmoji);
    EXPECT_EQ(counterText(twoEmoji, 3), QStringLiteral("4/3"));
    EXPECT_EQ(counterTone(twoEmoji.size(), 2, 3, true), CounterTone::overMax);
    EXPECT_FALSE(model.errorOf(QStringLiteral("t")));
    EXPECT_TRUE(model.canSubmitForm());
    // One emoji is two units and would meet the minimum of 2 if units were counted; the check
    // counts one character and refuses it.
    model.mainInputChanged(QString::fromUtf8("😀"));
    EXPECT_EQ(model.errorOf(QStringLiteral("t")), QStringLiteral("字段t 最少需要 2 个字"));
    EXPECT_FALSE(model.canSubmitForm());
    // The last argument decides whether a count below the minimum is marked: 1 of at least 2 is
    // belowMin with true and neutral with false.
    EXPECT_EQ(counterTone(1, 2, 3, true), CounterTone::belowMin);
    EXPECT_EQ(counterTone(1, 2, 3, false), CounterTone::neutral);
}

TEST(CardFormRules, tagsOfTwelveUnitsStayWholeLongerOnesAreCut)
{
    AIConfig config = field("k", "input");
    config.configName = QStringLiteral("名称");
    // The limit covers the whole tag, name included: 2 units of name, 2 for the colon and space
    // and 8 of value make 12. One more digit makes 13, and the tag is cut to its first 10 units
    // plus three dots.
    EXPECT_EQ(valueTagText(config, QStringLiteral("12345678")), QStringLiteral("名称: 12345678"));
    EXPECT_EQ(valueTagText(config, QStringLiteral("123456789")), QStringLiteral("名称: 123456..."));
    AIConfig select = field("o", "single_select", false, 0, 0, {"x"});
    select.configName = QStringLiteral("语气");
    // A select's tag shows the label of the chosen option; a value that matches no option is shown
    // as it is.
    EXPECT_EQ(valueTagText(select, QStringLiteral("x")), QStringLiteral("语气: 选项x"));
    EXPECT_EQ(valueTagText(select, QStringLiteral("y")), QStringLiteral("语气: y"));

    CardFormModel model({field("t", "input", true), field("h", "hidden"), field("s", "slider", false, 4, 9)});
    model.mainInputChanged(QStringLiteral("abc"));
    // The slider appears with its start value 4 although nobody touched it, and the empty hidden
    // field gives no tag.
    EXPECT_EQ(model.valueTags(), (std::vector<QString> {QStringLiteral("字段t: abc"), QStringLiteral("字段s: 4")}));
}

TEST(CardFormRules, theSendButtonFollowsTheMainFieldAndTheRequiredOnes)
{
    struct Case {
        std::vector<AIConfig> configs;
        const char* mainText;
        bool generating;
        SendPress press;
    };
    // A required number doesn't block an empty optional main field, because its start value 1
    // already fills it. A required field of unknown type starts empty, so the press validates
    // instead of sending. Trouble in the main field itself, empty or 2 characters where 3 are
    // needed, makes the press do nothing.
    const Case cases[] = {
        {{field("t", "input", true)}, "", false, SendPress::nothing},
        {{field("t", "input", true)}, "hi", false, SendPress::submit},
        {{field("t", "input", true)}, "hi", true, SendPress::stop},
        {{field("t", "input"), field("q", "number", true, 1, 5)}, "", false, SendPress::submit},
        {{field("t", "input"), field("x", "colour", true)}, "", false, SendPress::validate},
        {{field("t", "input", true), field("x", "colour", true)}, "hi", false, SendPress::validate},
        {{field("t", "input", true, 3, 9)}, "hi", false, SendPress::nothing},
    };
    for (const Case& c : cases) {
        CardFormModel model(c.configs);
        model.mainInputChanged(QString::fromUtf8(c.mainText));
        EXPECT_EQ(model.sendPressOutcome(c.generating), c.press) << c.mainText << " " << c.generating;
    }
}

TEST(CardFormRules, aSubmitSendsTheFieldsInOrderAndEmptiesOnlyTheMainField)
{
    ConsoleLines console;
    CardFormModel model({field("n", "number", false, 2, 9), field("t", "input", true), field("r", "rich_text"),
                         field("h", "hidden"), field("o", "single_select", false, 0, 0, {"x", "y"}),
                         field("e", "single_select", false, 0, 0)});
    model.setShowAdvanced(true);
    // The indexes follow the list above: 2 is r and 4 is o. The edits are made in another order
    // than the fields, so the expected output shows that the field order decides.
    model.fieldChanged(model.configs()[2], QStringLiteral("提纲"));
    model.mainInputChanged(QStringLiteral("主题"));
    model.fieldChanged(model.configs()[4], QStringLiteral("y"));
    const std::optional<Json> inputs = model.submitForm();
    ASSERT_TRUE(inputs);
    // The hidden field is sent although it is empty, while the select without options has no value
    // and is left out.
    EXPECT_EQ(inputs->dump(), R"({"n":"2","t":"主题","r":"提纲","h":"","o":"y"})");
    EXPECT_TRUE(console.contains(QStringLiteral("提交表单数据: {n: 2, t: 主题, r: 提纲, h: , o: y}")));
    EXPECT_FALSE(model.showAdvanced());
    EXPECT_EQ(model.controllerText(QStringLiteral("t")), QString());
    EXPECT_EQ(model.formValue(QStringLiteral("t")), QString());
    EXPECT_EQ(model.controllerText(QStringLiteral("r")), QStringLiteral("提纲"));
    EXPECT_EQ(model.formValue(QStringLiteral("o")), QStringLiteral("y"));

    // Nothing is sent while a check fails, and the advanced options open to show why.
    EXPECT_FALSE(model.submitForm());
    EXPECT_TRUE(model.showAdvanced());
    // The first submit emptied t, which is required, so a second one straight after it fails on
    // that field.
    EXPECT_EQ(model.errorOf(QStringLiteral("t")), QStringLiteral("字段t 是必填项"));
}

TEST(CardFormRules, theNumberFieldKeepsDigitsWithinItsRange)
{
    struct Case {
        const char* typed;
        qint64 min;
        qint64 max;
        std::optional<QString> result;
    };
    // Non-digits are dropped before the range applies, so "-3" becomes 3 and not the minimum 1. An
    // empty text stays empty instead of jumping to the minimum. Twenty nines don't fit a qint64,
    // and the result is then no value rather than the maximum, unlike 999, which is brought down
    // to 100.
    const Case cases[] = {
        {"5", 10, 100, QStringLiteral("10")},    {"999", 1, 100, QStringLiteral("100")},
        {"12a", 1, 100, QStringLiteral("12")},   {"", 1, 100, QString()},
        {"-3", 1, 100, QStringLiteral("3")},     {"99999999999999999999", 1, 100, std::nullopt},
        {"42", 1, 100, QStringLiteral("42")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberFieldEdit(QString::fromUtf8(c.typed), c.min, c.max), c.result) << c.typed;
}

} // namespace
} // namespace ltt::market::test
