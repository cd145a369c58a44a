/*
 * Checks the rules behind the market's home grid, and the lookup of a card's bundled icon, by
 * calling free functions directly, with no window or back end. Each test feeds literal values to
 * one or two functions and compares the results, so the rows read as a table of the rules. The
 * tests share no state, and only the icon test touches the disk, through a temporary folder.
 */
#include "market/page/agent_icon.h"
#include "market/page/market_home_model.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace ltt::market {
namespace {

// Fills just the three cost fields and leaves the rest of the card at its defaults; std::nullopt
// stands for a field the card lacks.
AICard costCard(std::optional<QString> payMode, std::optional<double> payPower, std::optional<qint64> unitChars)
{
    AICard card;
    card.payMode = std::move(payMode);
    card.payPower = payPower;
    card.unitChars = unitChars;
    return card;
}

TEST(MarketHomeModel, costTextFollowsThePayModeAndRoundsHalvesUp)
{
    struct Row {
        AICard card;
        const char* text;
    };
    // A missing mode with 500 characters per unit gives the same form as "chars", while "fixed"
    // shows points alone. 2.5 has to become 3 and 2.4 become 2; rounding halves to even would give
    // 2 for both.
    const Row rows[] = {
        {costCard(QStringLiteral("fixed"), 5, std::nullopt), "5 积分"},
        {costCard(QStringLiteral("chars"), 5, 1000), "1000 字 / 5 积分"},
        {costCard(std::nullopt, 2.5, 500), "500 字 / 3 积分"},
        {costCard(QStringLiteral("fixed"), 2.5, std::nullopt), "3 积分"},
        {costCard(QStringLiteral("fixed"), 2.4, std::nullopt), "2 积分"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cardCostText(row.card), QString::fromUtf8(row.text));
}

TEST(MarketHomeModel, gridFitsWhole260PixelColumnsAndAtLeastOne)
{
    // The count is width / 260 rounded down, with a floor of one: 519 gives 1, 520 gives 2, and a
    // width of 0 still gives one column.
    const std::pair<int, int> rows[] = {{0, 1}, {259, 1}, {260, 1}, {519, 1}, {520, 2}, {780, 3}, {1300, 5}};
    for (const auto& [width, columns] : rows)
        EXPECT_EQ(cardGridColumns(width), columns) << width;
}

TEST(MarketHomeModel, tilesAreTheSearchHitsWhileSearchingElseEveryShownCard)
{
    AIMarketState state;
    AICategory first;
    AICard a;
    a.id = QStringLiteral("a");
    AICard b;
    b.id = QStringLiteral("b");
    first.aiCards = {a, b};
    AICategory second;
    AICard c;
    c.id = QStringLiteral("c");
    second.aiCards = {c};
    state.categories = {first, second};
    EXPECT_EQ(marketTileCards(state), (std::vector<AICard> {a, b, c}));
    // The flag switches the tiles to the hits, yet categoryCards still returns all three cards in
    // category order.
    state.isSearching = true;
    state.searchedResultCards = {c};
    EXPECT_EQ(marketTileCards(state), (std::vector<AICard> {c}));
    EXPECT_EQ(categoryCards(state), (std::vector<AICard> {a, b, c}));
}

TEST(MarketHomeModel, typewriterTypesThenBlinksThenStandsWithoutCursor)
{
    const QString text = QStringLiteral("ABCD"); // 4 characters + 8 steps = 1800 ms
    EXPECT_EQ(typewriterRunMs(text), 1800);
    EXPECT_EQ(typewriterFrame(text, 0), TypewriterFrame {});
    // The eased run starts slowly: early on nothing or the first character shows.
    EXPECT_TRUE(typewriterFrame(text, 150).shown.isEmpty());
    // Half way the eased progress is a half: step 6 of 12, past the text, cursor on (6 - 4 even).
    EXPECT_EQ(typewriterFrame(text, 900), (TypewriterFrame {text, true}));
    bool sawPartial = false;
    bool sawHiddenCursor = false;
    // Strides of 10 ms are far shorter than the average step of 150 ms (1800 / 12), so the loop
    // meets partial text as well as both blink phases. The cursor may be hidden only once the full
    // text stands.
    for (qint64 ms = 0; ms < 1800; ms += 10) {
        const TypewriterFrame frame = typewriterFrame(text, ms);
        EXPECT_TRUE(text.startsWith(frame.shown));
        if (!frame.shown.isEmpty() && frame.shown.size() < text.size()) {
            sawPartial = true;
            EXPECT_TRUE(frame.cursorVisible);
        }
        if (frame.shown == text && !frame.cursorVisible)
            sawHiddenCursor = true;
    }
    EXPECT_TRUE(sawPartial);
    EXPECT_TRUE(sawHiddenCursor);
    EXPECT_EQ(typewriterFrame(text, 1800), (TypewriterFrame {text, false}));
    EXPECT_EQ(typewriterFrame(text, 60000), (TypewriterFrame {text, false}));
}

TEST(MarketHomeModel, onlyCompiledInPicturesCountAsACardsLocalIcon)
{
    QTemporaryDir folder;
    // This file really exists, so its refusal below cannot be put down to a missing path.
    const QString file = folder.filePath(QStringLiteral("agent-icon.png"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not really a picture");
    out.close();
    EXPECT_TRUE(agentIconResource(QStringLiteral("assets/icons/24x/ai_icon.svg")).has_value());
    EXPECT_TRUE(agentIconResource(QStringLiteral(":/assets/icons/24x/ai_icon.svg")).has_value());
    for (const QString& icon : {file, QStringLiteral("/etc/hostname"), QStringLiteral("assets/../etc/hostname"),
                                QStringLiteral("assets/icons/24x/missing.svg"), QString()})
        EXPECT_FALSE(agentIconResource(icon).has_value()) << icon.toStdString();
}

} // namespace
} // namespace ltt::market
