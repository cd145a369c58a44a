// The strict readers of the market records: exact types, integers cut toward zero, null as
// absent, one bad card failing the whole list, and the round trip through JSON text.

#include "local-backend/market_routes.h"
#include "market/card_form_model.h"
#include "market/market_records.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ltt::market {
namespace {

using backend::MarketRoutes;

// Reads the back end's card JSON into market records and writes it back, checking values, refusals
// and exact output. The cases draw on two sources: the demo categories, whose first card
// demoCard() hands out, and the literal kFullCard further down. A case changes its own copy of a
// source and then reads it, so no damage carries over to the next one. The byte and message checks
// at the end also fix the key order and the wording of the errors, so a change to either shows up
// here.
Json demoCard()
{
    return MarketRoutes::demoCategories()[0]["ai_cards"][0];
}

TEST(MarketRecords, theDemoCardsChoicesShowTheirLabelsAndStandForTheirValues)
{
    const AICard card = AICard::fromJson(demoCard());
    // The field is looked up by its type, so the demo card may reorder its fields. The two asserts
    // stop the test before a missing field or an empty option list is dereferenced.
    const auto tone = std::find_if(card.aiConfigs.begin(), card.aiConfigs.end(),
                                   [](const AIConfig& config) { return config.configType == u"single_select"; });
    ASSERT_NE(tone, card.aiConfigs.end());
    ASSERT_FALSE(tone->aiOptions.empty());
    EXPECT_EQ(tone->aiOptions.front().optionKey, QStringLiteral("轻松活泼"));
    EXPECT_EQ(tone->aiOptions.front().optionValue, QStringLiteral("casual"));
    // The tag starts from the stored value: casual matches an option's value, and that option's
    // key, 轻松活泼, is what follows the field name.
    EXPECT_EQ(valueTagText(*tone, QStringLiteral("casual")), QStringLiteral("语气: 轻松活泼"));
}

TEST(MarketRecords, numbersAreCutTowardZeroOrWidenedAndNullOptionalsAreAbsent)
{
    Json card = demoCard();
    // 12.0 is a whole number written as a fraction and reads as 12. 3.9 reads as 3, not 4, because
    // the cut does not round. The integer 5 goes the other way, into a field that holds fractions.
    card["generate_count"] = 12.0;
    card["like_count"] = 3.9;
    card["estimate_power"] = 5;
    // An optional can be absent in two ways, and both must read alike: remote_icon is present but
    // null, while greeting and pay_power have no key at all.
    card["remote_icon"] = nullptr;
    card.erase("greeting");
    card.erase("pay_power");
    const AICard read = AICard::fromJson(card);
    EXPECT_EQ(read.generateCount, 12);
    EXPECT_EQ(read.likeCount, 3);
    EXPECT_EQ(read.estimatePower, 5.0);
    EXPECT_FALSE(read.remoteIcon);
    EXPECT_FALSE(read.greeting);
    EXPECT_FALSE(read.payPower);
    // Only the start of the text is compared, enough to show that an absent optional prints as
    // null without fixing the fields after it.
    EXPECT_TRUE(textForm(read).startsWith(QStringLiteral("AICard(id: market-card-completion, icon: assets/icons/market/card_note.svg, remoteIcon: null")));
}

TEST(MarketRecords, aValueOfAnotherTypeOrAMissingKeyFailsTheWholeCategoryList)
{
    struct Case {
        const char* name;
        std::function<void(Json& card)> spoil;
    };
    // Each row breaks one thing. Nothing is converted to fit: the text "12" is no count and the
    // number 1 is no flag. Null is refused for created_at because that text is required, unlike
    // the optionals above. The option row relies on the demo card's second field having an option.
    const std::vector<Case> cases {
        {"no category", [](Json& c) { c.erase("category"); }},
        {"category is text", [](Json& c) { c["category"] = "写作"; }},
        {"title is a number", [](Json& c) { c["title"] = 7; }},
        {"count is text", [](Json& c) { c["generate_count"] = "12"; }},
        {"flag is a number", [](Json& c) { c["support_stop"] = 1; }},
        {"optional text is a number", [](Json& c) { c["greeting"] = 1; }},
        {"configs are no list", [](Json& c) { c["ai_configs"] = Json::object(); }},
        {"option without its value", [](Json& c) { c["ai_configs"][1]["ai_options"][0].erase("option_value"); }},
        {"null required text", [](Json& c) { c["created_at"] = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is built again for each row; otherwise the first spoiled key would make all
        // later rows throw whatever they changed.
        Json categories = MarketRoutes::demoCategories();
        c.spoil(categories[0]["ai_cards"][0]);
        EXPECT_THROW((void)categoriesFromJson(categories), MarketDecodeError);
    }
}

TEST(MarketRecords, anEmptyCardListReadsAndEveryRecordSurvivesTheRoundTrip)
{
    Json categories = MarketRoutes::demoCategories();
    // An empty list is a valid value, unlike the object in the "configs are no list" row, so the
    // category stays in the result with no cards.
    categories[1]["ai_cards"] = Json::array();
    const std::vector<AICategory> read = categoriesFromJson(categories);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[1].aiCards.empty());
    for (const AICategory& category : categoriesFromJson(MarketRoutes::demoCategories())) {
        // Going through text instead of handing the Json straight back also catches what writing
        // or parsing would lose. parseJson returns an optional, so unreadable text stops at the
        // assert.
        const std::optional<Json> again = parseJson(jsonText(category.toJson()));
        ASSERT_TRUE(again);
        EXPECT_EQ(AICategory::fromJson(*again), category);
        // The fields are compared once more on their own, so a mismatch points at the field and
        // not just at an unequal category.
        for (const AICard& card : category.aiCards)
            for (const AIConfig& config : card.aiConfigs)
                EXPECT_EQ(AIConfig::fromJson(config.toJson()), config);
    }
}

TEST(MarketRecords, theRenderModePicksCompletionLongTextOrElseWorkflow)
{
    // The match is exact, letter case included: "Completion" falls through to workflow just as an
    // absent mode does.
    const std::vector<std::pair<std::optional<QString>, MarketRenderMode>> cases {
        {QStringLiteral("completion"), MarketRenderMode::completion},
        {QStringLiteral("longtext"), MarketRenderMode::longtext},
        {QStringLiteral("workflow"), MarketRenderMode::workflow},
        {QStringLiteral("Completion"), MarketRenderMode::workflow},
        {std::nullopt, MarketRenderMode::workflow},
    };
    for (const auto& [mode, expected] : cases) {
        AICard card;
        card.renderMode = mode;
        EXPECT_EQ(renderModeOf(card), expected) << mode.value_or(QStringLiteral("absent")).toStdString();
    }
}

} // namespace
} // namespace ltt::market

namespace ltt::market {
namespace {

// Every key of a card, one form field with an option and the card's category summary, in the
// order the records write them.
constexpr const char* kFullCard =
    R"({"id":"c1","icon":"i.svg","remote_icon":"https://i/1.png","title":"写作","description":"描述",)"
    R"("generate_count":12,"estimate_power":1.5,"category_id":"k1","greeting":"你好","processing_hint_text":"稍等",)"
    R"("fast_options":"[]","render_mode":"completion","pay_mode":"power","pay_power":2.5,"unit_chars":100,)"
    R"("like_count":3,"is_vip_exclusive":false,"support_stop":true,"created_at":"2024-01-01","updated_at":"2024-01-02",)"
    R"("deleted_at":null,"ai_configs":[{"id":"f1","config_name":"语气","config_key":"tone","config_value":"",)"
    R"("required":true,"config_type":"single_select","description":"","min":0,"max":5,"max_lens":200,)"
    R"("ai_options":[{"id":"o1","config_id":"f1","option_key":"轻松","option_value":"casual"}]}],)"
    R"("category":{"id":"k1","name":"写作","icon":"k.svg","description":""}})";

TEST(MarketRecordBytes, aFullCardIsWrittenByteForByteAndAMinimalOneWritesNulls)
{
    // Output must equal the input to the byte, so the literal has no spaces between tokens and
    // spells out deleted_at as null. Moving a key in toJson() breaks this line.
    const AICard card = AICard::fromJson(Json::parse(kFullCard));
    EXPECT_EQ(jsonBytes(card.toJson()), QByteArray(kFullCard));

    Json minimal = Json::parse(kFullCard);
    // These are the optional keys. Once erased they come back written as null instead of being
    // left out, so the output has the same keys whether or not a value was there.
    for (const char* key : {"remote_icon", "greeting", "processing_hint_text", "fast_options", "render_mode", "pay_mode",
                            "pay_power", "unit_chars", "deleted_at"})
        minimal.erase(key);
    minimal["ai_configs"] = Json::array();
    EXPECT_EQ(jsonBytes(AICard::fromJson(minimal).toJson()),
              QByteArray(R"({"id":"c1","icon":"i.svg","remote_icon":null,"title":"写作","description":"描述",)"
                         R"("generate_count":12,"estimate_power":1.5,"category_id":"k1","greeting":null,)"
                         R"("processing_hint_text":null,"fast_options":null,"render_mode":null,"pay_mode":null,)"
                         R"("pay_power":null,"unit_chars":null,"like_count":3,"is_vip_exclusive":false,"support_stop":true,)"
                         R"("created_at":"2024-01-01","updated_at":"2024-01-02","deleted_at":null,"ai_configs":[],)"
                         R"("category":{"id":"k1","name":"写作","icon":"k.svg","description":""}})"));
}

TEST(MarketRecordBytes, aFailedReadNamesTheInnermostRecordAndTheKey)
{
    struct Row {
        std::function<void(Json&)> spoil;
        const char* message;
    };
    // A missing key gives the same message as a wrong type, as the title row shows. The record
    // named is the one that was being read: a bad option is reported by AIConfigOption, not by the
    // AICard around it. When the value is no object at all, there is no key to name.
    const std::vector<Row> rows {
        {[](Json& c) { c.erase("title"); }, R"(AICard: "title" is not a text)"},
        {[](Json& c) { c["support_stop"] = 1; }, R"(AICard: "support_stop" is not a flag)"},
        {[](Json& c) { c["like_count"] = "3"; }, R"(AICard: "like_count" is not a number)"},
        {[](Json& c) { c["pay_power"] = "2"; }, R"(AICard: "pay_power" is not a number)"},
        {[](Json& c) { c["greeting"] = 1; }, R"(AICard: "greeting" is not a text)"},
        {[](Json& c) { c["ai_configs"] = Json::object(); }, R"(AICard: "ai_configs" is not a list)"},
        {[](Json& c) { c["ai_configs"][0] = 1; }, "AIConfig is not an object"},
        {[](Json& c) { c["ai_configs"][0]["ai_options"][0].erase("option_value"); },
         R"(AIConfigOption: "option_value" is not a text)"},
        {[](Json& c) { c["category"] = "写作"; }, R"(AICard: "category" is not an object)"},
        {[](Json& c) { c["category"].erase("icon"); }, R"(QdwIMAICategory: "icon" is not a text)"},
        {[](Json& c) { c = Json::array(); }, "AICard is not an object"},
    };
    for (const Row& row : rows) {
        Json card = Json::parse(kFullCard);
        row.spoil(card);
        try {
            (void)AICard::fromJson(card);
            // Reached only when the read did not throw; without it a row that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << row.message;
        } catch (const MarketDecodeError& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
}

} // namespace
} // namespace ltt::market
