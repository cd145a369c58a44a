// The card search: pinyin keys, the three passes and their order, the fallback to the custom
// writing cards, and the category filter it works within.

#include "market/card_search.h"
#include "market_fixture.h"

namespace ltt::market {
namespace {

// The title doubles as the id, so a test can name a card with one string; two cards given the same
// title would share an id.
AICard cardTitled(const QString& title)
{
    AICard card;
    card.id = title;
    card.title = title;
    return card;
}

AICategory categoryOf(const QString& id, std::vector<QString> titles)
{
    AICategory category;
    category.id = id;
    category.name = id;
    for (const QString& title : titles)
        category.aiCards.push_back(cardTitled(title));
    return category;
}

QStringList titlesOf(const std::vector<AICard>& cards)
{
    QStringList titles;
    for (const AICard& card : cards)
        titles << card.title;
    return titles;
}

TEST(CardSearch, pinyinKeysDropTonesAndSeparatorsAndWriteUmlautAsV)
{
    // The syllables of 写作 are joined without a space, and the ü of 绿 is written v, which gives
    // lvse. Latin text keeps its capitals and its own spaces, so in the mixed title the space
    // after AI stays.
    const std::vector<std::pair<QString, QString>> cases {
        {QStringLiteral("写作"), QStringLiteral("xiezuo")},
        {QStringLiteral("绿色"), QStringLiteral("lvse")},
        {QStringLiteral("AI 写作助手"), QStringLiteral("AI xiezuozhushou")},
        {QStringLiteral("Story Writer"), QStringLiteral("Story Writer")},
    };
    for (const auto& [title, key] : cases)
        EXPECT_EQ(pinyinKey(title), key) << title.toStdString();
}

TEST(CardSearch, passesComeExactFirstThenContainsThenSubsequence)
{
    const std::vector<AICategory> categories {
        categoryOf(QStringLiteral("one"), {QStringLiteral("A"), QStringLiteral("写作"), QStringLiteral("Story Writer"),
                                           QStringLiteral("Script Maker"), kCustomWritingTitle}),
        categoryOf(QStringLiteral("two"), {QStringLiteral("B"), QStringLiteral("Ab")}),
    };
    const std::vector<AICategory> withoutCustom {categoryOf(QStringLiteral("x"), {QStringLiteral("Alpha")})};
    struct Case {
        QString query;
        std::vector<AICategory> shown;
        QStringList expected;
    };
    // The first query is trimmed and compared without regard to case, so it equals the key xiezuo.
    // The letters s and w occur in that order in Story Writer, while Script Maker has no w.
    // Nothing matches zzz, so the custom writing card stands in, but just where the given
    // categories hold it; otherwise the result is empty.
    const std::vector<Case> cases {
        {QStringLiteral(" XieZuo"), categories, {QStringLiteral("写作")}},
        {QStringLiteral("sw"), categories, {QStringLiteral("Story Writer")}},
        {QStringLiteral("zzz"), categories, {kCustomWritingTitle}},
        {QStringLiteral("zzz"), withoutCustom, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titlesOf(onSearchCards(c.query, c.shown)), c.expected) << c.query.toStdString();

    // Exact matches are put in front one by one: B (second category) before A (first).
    const std::vector<AICategory> twoExact {categoryOf(QStringLiteral("one"), {QStringLiteral("x"), QStringLiteral("xa")}),
                                            categoryOf(QStringLiteral("two"), {QStringLiteral("X")})};
    // Both x and X equal the query once case is ignored. The later one goes in front of the
    // earlier, and xa, which merely contains the query, stays behind both.
    EXPECT_EQ(titlesOf(onSearchCards(QStringLiteral("x"), twoExact)),
              (QStringList {QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("xa")}));
    // Only spaces: every card, in order, by the contains pass.
    EXPECT_EQ(titlesOf(onSearchCards(QStringLiteral("   "), categories)),
              (QStringList {QStringLiteral("A"), QStringLiteral("写作"), QStringLiteral("Story Writer"),
                            QStringLiteral("Script Maker"), kCustomWritingTitle, QStringLiteral("B"), QStringLiteral("Ab")}));
}

TEST(CardSearch, subsequenceComparesCodeUnitsInOrder)
{
    // An empty query has no unit left to find, so it fits whatever text it is held against.
    EXPECT_TRUE(isSubsequence(QString(), QStringLiteral("abc")));
    EXPECT_TRUE(isSubsequence(QStringLiteral("ac"), QStringLiteral("abc")));
    EXPECT_FALSE(isSubsequence(QStringLiteral("ca"), QStringLiteral("abc")));
    // After a, b and c are matched the text is used up, so the d finds no partner.
    EXPECT_FALSE(isSubsequence(QStringLiteral("abcd"), QStringLiteral("abc")));
}

class MarketSearchTest : public test::MarketTest {};

TEST_F(MarketSearchTest, theSearchLooksOnlyAtTheFilteredCategoryAndAllShowsEverything)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    // An assertion, since the next line reads the category at index 1.
    ASSERT_EQ(state().originCategories.size(), 2u);
    const AICategory office = state().originCategories[1];
    bloc.send(ai_market_event::FilterByCategory {office});
    ASSERT_EQ(state().categories, std::vector<AICategory> {office});
    // The fallback is bound by the filter too: with just the office category shown, there is no
    // custom card to fall back to and the result stays empty.
    bloc.send(ai_market_event::SearchCards {QStringLiteral("撰写")});
    EXPECT_TRUE(state().isSearching);
    EXPECT_TRUE(state().searchedResultCards.empty()); // the custom card is in the other category

    // No loaded category has this id, yet filtering by it brings all the loaded ones back instead
    // of leaving an empty list.
    AICategory all;
    all.name = QStringLiteral("全部");
    all.id = QStringLiteral("no such id");
    bloc.send(ai_market_event::FilterByCategory {all});
    EXPECT_EQ(state().categories, state().originCategories);
    bloc.send(ai_market_event::SearchCards {QStringLiteral("zidingyi")});
    EXPECT_EQ(titlesOf(state().searchedResultCards), QStringList {kCustomWritingTitle});
    // Clearing resets the flag and the results together, so no cards of the last query linger.
    bloc.send(ai_market_event::ClearSearch {});
    EXPECT_FALSE(state().isSearching);
    EXPECT_TRUE(state().searchedResultCards.empty());
}

} // namespace
} // namespace ltt::market
