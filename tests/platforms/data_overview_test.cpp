/*
 * Pins down the texts that the data overview shows for counts and statistics, then the cards built
 * from them. The unit words come from the translator, so expected texts are put together from
 * translated words. The later tests call formatCountWithUnit for their own expected values, so
 * they rely on the literal rows of the first test.
 */
#include "core/formatting.h"
#include "core/translator.h"
#include "platforms/data_overview.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

TEST(CountWithUnit, writesCountsInDecimalThenInTenThousandsAndHundredMillions)
{
    const QString wan = translate(QStringLiteral("numberUnit.tenThousand"));
    const QString yi = translate(QStringLiteral("numberUnit.hundredMillion"));
    // If the translator handed back the key itself, the rows below would compare key with key and
    // prove nothing about the unit word.
    ASSERT_NE(wan, QStringLiteral("numberUnit.tenThousand"));
    // An exact multiple of a unit has no decimal, other counts have one: 12345 / 10000 is 1.2345
    // and gives 1.2. A negative count gets no unit.
    const std::pair<qint64, QString> rows[] = {
        {9999, "9999"},
        {10000, "1" + wan},
        {15000, "1.5" + wan},
        {12345, "1.2" + wan},
        // Rounds up to a whole ten thousand but stays in that unit.
        {99999999, "10000.0" + wan},
        {100000000, "1" + yi},
        {123456789, "1.2" + yi},
        {-25000, "-25000"},
    };
    for (const auto& [count, text] : rows)
        EXPECT_EQ(formatCountWithUnit(count), text) << count;
}

TEST(StatValue, integersGetUnitsRealsTwoDecimalsAnythingElseDashes)
{
    // The JSON type picks the format, not the value: 2.0 is a real and keeps its two decimals
    // although it is whole.
    const std::pair<Json, QString> rows[] = {
        {Json(3.14159), "3.14"}, {Json(2.0), "2.00"},   {Json(12.5), "12.50"}, {Json(15000), formatCountWithUnit(15000)},
        {Json("12"), "--"},      {Json(nullptr), "--"}, {Json::array(), "--"},
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(formatStatValue(value), text) << value.dump();
}

TEST(OverviewStatCards, fiveStatisticsInOrderAndIncompleteOverviewsFail)
{
    const Json overview = Json::parse(R"({"accounts": {"total": 12, "active": 9, "inactive": 3},
        "fans": {"total": 15000, "yesterday": 20}, "contents": {"total": 7, "yesterday": null},
        "views": {"total": "many", "yesterday": 1}, "earnings": {"total": 2.0, "yesterday": 0.5}})");
    const Result<std::vector<StatCard>> cards = overviewStatCards(overview);
    ASSERT_TRUE(cards.ok());
    QStringList titles, values;
    for (const StatCard& card : cards.value()) {
        titles << card.title;
        values << card.value;
    }
    EXPECT_EQ(titles, (QStringList {"账号总数", "总粉丝数", "总作品数", "总阅读(播放)量", "总收益"}));
    EXPECT_EQ(values, (QStringList {"12", formatCountWithUnit(15000), "7", "--", "2.00"}));
    EXPECT_EQ(cards->front().kind, CardType::account);
    EXPECT_TRUE(cards->front().opensAccounts);
    EXPECT_EQ(cards->front().data, (Json {{"activeCount", 9}, {"inactiveCount", 3}}));
    EXPECT_EQ(cards->at(2).data, (Json {{"yesterday", nullptr}}));

    Json withoutEarnings = overview;
    withoutEarnings.erase("earnings");
    // A text in views.total above only turns into dashes, but a text in accounts.active fails the
    // whole call.
    Json textCounts = overview;
    textCounts["accounts"]["active"] = "9";
    EXPECT_FALSE(overviewStatCards(withoutEarnings).ok());
    EXPECT_FALSE(overviewStatCards(textCounts).ok());
}

} // namespace ltt::test
