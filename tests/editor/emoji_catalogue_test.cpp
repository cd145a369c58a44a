// The emoji picker's data: the eight tables, the category icons, the recent list and the search.

#include "app/log_capture.h"
#include "core/key_value_storage.h"
#include "editor/emoji_catalogue.h"
#include "models/errors.h"
#include "models/json.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

// Checks the emoji data in three stages: the built-in tables on their own, the same tables after a
// trip through a key-value store, and the recent list and search that work on the loaded result.
// Each fixture test has its own settings file in a temporary folder, so its first load finds
// nothing stored and later loads read what was written before. The caller owns the recent list:
// addRecentEmoji changes it in place and stores it, and loadEmojiCategories brings it back both as
// a list with use counts and as the first category.
const Emoji kGrinning {QStringLiteral("Grinning Face"), QStringLiteral("😀")};
const Emoji kDog {QStringLiteral("Dog Face"), QStringLiteral("🐶")};

class EmojiCatalogueTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Declared after m_dir because members are built in order and the path needs the folder.
    // Destruction runs the other way, so the store goes before its folder is deleted.
    KeyValueStorage m_store {m_dir.filePath(QStringLiteral("settings.ini"))};
};

TEST(EmojiTablesTest, tablesHoldTheirCountsAndFirstEntries)
{
    struct Row {
        EmojiCategory category;
        std::size_t count;
        const char* firstName;
        const char* firstEmoji;
    };
    const Row rows[] = {
        {EmojiCategory::SMILEYS, 360, "Grinning Face", "😀"},      {EmojiCategory::ANIMALS, 181, "Dog Face", "🐶"},
        {EmojiCategory::FOODS, 105, "Grapes", "🍇"},               {EmojiCategory::ACTIVITIES, 92, "Man in Suit Levitating", "🕴"},
        {EmojiCategory::TRAVEL, 125, "Person Rowing Boat", "🚣"}, {EmojiCategory::OBJECTS, 198, "Love Letter", "💌"},
        {EmojiCategory::SYMBOLS, 259, "Heart With Arrow", "💘"},   {EmojiCategory::FLAGS, 265, "Chequered Flag", "🏁"},
    };
    std::size_t total = 0;
    for (const Row& row : rows) {
        const auto& table = builtInEmojiTable(row.category);
        SCOPED_TRACE(emojiCategoryText(row.category).toStdString());
        // Stops the test on a wrong count, which also keeps front() below from being called on an
        // empty table.
        ASSERT_EQ(table.size(), row.count);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(table.front(), (Emoji {QString::fromUtf8(row.firstName), QString::fromUtf8(row.firstEmoji)}));
        // A set drops repeated names, so the sizes agree only when no two entries share one. The
        // store depends on this, as it writes a table as a JSON object with the names as keys.
        QSet<QString> names;
        for (const Emoji& emoji : table)
            names.insert(emoji.name);
        EXPECT_EQ(std::size_t(names.size()), table.size()) << "names are unique within a table";
        total += table.size();
    }
    // 360 + 181 + 105 + 92 + 125 + 198 + 259 + 265 = 1585, so a change to one table means changing
    // both its row and this sum.
    EXPECT_EQ(total, 1585u);
    EXPECT_TRUE(builtInEmojiTable(EmojiCategory::RECENT).empty());
}

TEST(EmojiTablesTest, namesFollowTheTablesForms)
{
    const auto& flags = builtInEmojiTable(EmojiCategory::FLAGS);
    int ampersands = 0;
    int regions = 0;
    for (const Emoji& flag : flags) {
        // The names hold the HTML-escaped ampersand as literal text, so a lookup by a name with a
        // plain one fails.
        ampersands += flag.name.contains(QStringLiteral("&amp;")) ? 1 : 0;
        regions += flag.name.startsWith(QStringLiteral("Flag: ")) ? 1 : 0;
    }
    EXPECT_EQ(ampersands, 13);
    EXPECT_EQ(regions, 258);
    // The first seven entries are the ones without the prefix: 7 + 258 = 265, the whole table.
    EXPECT_TRUE(std::all_of(flags.begin() + 7, flags.end(), [](const Emoji& e) { return e.name.startsWith("Flag: "); }));

    // Compares names exactly, letter case included, and returns an empty string when the name is
    // absent, which the last check relies on.
    auto find = [](EmojiCategory category, const char* name) -> QString {
        for (const Emoji& emoji : builtInEmojiTable(category)) {
            if (emoji.name == QString::fromUtf8(name))
                return emoji.emoji;
        }
        return {};
    };
    struct Row {
        EmojiCategory category;
        const char* name;
        const char* emoji;
    };
    // These forms are easily lost when names are tidied: a lower-case region, an escaped
    // ampersand, and two names sharing one emoji. Only names are unique within a table, not the
    // emoji.
    const Row rows[] = {
        {EmojiCategory::FLAGS, "Flag: argentina", "🇦🇷"},
        {EmojiCategory::FLAGS, "Flag: Antigua &amp; Barbuda", "🇦🇬"},
        {EmojiCategory::SMILEYS, "Man Frowning", "🙍"},
        {EmojiCategory::SMILEYS, "Woman Frowning", "🙍"},
        {EmojiCategory::ACTIVITIES, "Woman Climbing", "🧗"},
        {EmojiCategory::TRAVEL, "Snow-Capped Mountain", "🏔"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(find(row.category, row.name), QString::fromUtf8(row.emoji)) << row.name;
    EXPECT_TRUE(find(EmojiCategory::FLAGS, "Flag: Argentina").isEmpty());
}

TEST(EmojiTablesTest, everyCategoryButUnknownOnesHasAnIcon)
{
    EXPECT_EQ(emojiCategoryIcon(EmojiCategory::SEARCH), 0xE567);
    EXPECT_EQ(emojiCategoryIcon(EmojiCategory::FLAGS), 0xE28E);
    EXPECT_EQ(emojiCategoryText(EmojiCategory::SMILEYS), QStringLiteral("EmojiCategory.SMILEYS"));
    // A value outside the enumeration has to throw and not return some default icon. FAIL() is
    // reached only when nothing was thrown.
    try {
        (void)emojiCategoryIcon(static_cast<EmojiCategory>(42));
        FAIL() << "an unknown category has no icon";
    } catch (const UnsupportedError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unsupported EmojiCategory"));
    }
}

TEST_F(EmojiCatalogueTest, firstLoadWritesTheBuiltInTablesAndLaterLoadsReadThem)
{
    LoadedEmoji first = loadEmojiCategories(m_store);
    ASSERT_EQ(first.categories.size(), 9u);
    EXPECT_EQ(first.categories.front().category, EmojiCategory::RECENT);
    EXPECT_TRUE(first.categories.front().emojis.empty());
    // Nobody asked for a save: loading from an empty store must itself have written the table
    // under this key.
    const auto stored = parseJson(m_store.value(QStringLiteral("foods")));
    ASSERT_TRUE(stored && stored->is_object());
    EXPECT_EQ(stored->size(), 105u);
    EXPECT_EQ(stored->begin().key(), "Grapes");

    // Melon stands before Grapes, so sorted keys would swap them, and ignoring the store would
    // give the 105 built-in entries. The second load must return just these two in this order.
    ASSERT_TRUE(m_store.set(QStringLiteral("foods"), QStringLiteral(R"({"Melon": "🍈", "Grapes": "🍇"})")).ok());
    LoadedEmoji second = loadEmojiCategories(m_store);
    // Index 3 is foods: recent is 0, smileys 1, animals 2.
    EXPECT_EQ(second.categories[3].emojis,
              (std::vector<Emoji> {{QStringLiteral("Melon"), QStringLiteral("🍈")}, {QStringLiteral("Grapes"), QStringLiteral("🍇")}}));
}

TEST_F(EmojiCatalogueTest, recentListSortsByUseKeepsTiesAndHoldsTwentyEight)
{
    std::vector<RecentEmoji> recent;
    addRecentEmoji(recent, kDog, m_store);
    // Repeated use raises the count of the one entry, and 3 uses move it ahead of the dog, which
    // was added earlier but used once.
    for (int i = 0; i < 3; ++i)
        addRecentEmoji(recent, kGrinning, m_store);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0], (RecentEmoji {kGrinning, 3}));
    EXPECT_EQ(recent[1], (RecentEmoji {kDog, 1}));
    EXPECT_EQ(loadEmojiCategories(m_store).recent, recent) << "the list is stored under \"recent\"";

    const auto& smileys = builtInEmojiTable(EmojiCategory::SMILEYS);
    // Starts at 1 because entry 0 is the grinning face, already listed. Two uses each put all 26
    // above the dog's single use, and 2 + 26 fills the list to its limit of 28.
    for (int i = 1; i <= 26; ++i) {
        addRecentEmoji(recent, smileys[std::size_t(i)], m_store);
        addRecentEmoji(recent, smileys[std::size_t(i)], m_store);
    }
    ASSERT_EQ(recent.size(), 28u);
    // The newcomer has one use, as the dog has. A tie leaves the older entry ahead, so the
    // newcomer would be number 29 and is cut.
    addRecentEmoji(recent, smileys[100], m_store);
    EXPECT_EQ(recent.size(), 28u);
    EXPECT_TRUE(std::none_of(recent.begin(), recent.end(), [&](const RecentEmoji& r) { return r.emoji == smileys[100]; }))
        << "a new entry sorts last and drops out of a full list";
    EXPECT_EQ(recent.back().emoji, kDog);
}

TEST(EmojiStoreTest, aStoreThatCannotBeWrittenKeepsTheListsAndSaysSoInTheLog)
{
    test::LogCapture log;
    QTemporaryDir dir;
    // A folder where the settings file should be: every write fails.
    QDir().mkpath(dir.filePath(QStringLiteral("settings.ini")));
    KeyValueStorage store(dir.filePath(QStringLiteral("settings.ini")));

    const LoadedEmoji loaded = loadEmojiCategories(store);
    // A failed write must not cost the user any data: the load still returns the built-in table.
    EXPECT_EQ(loaded.categories.at(3).emojis, builtInEmojiTable(EmojiCategory::FOODS));
    std::vector<RecentEmoji> recent;
    addRecentEmoji(recent, kDog, store);
    EXPECT_EQ(recent, (std::vector<RecentEmoji> {{kDog, 1}}));
    const QString lines = log.text();
    EXPECT_TRUE(lines.contains(QStringLiteral("\"foods\" could not be stored"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("\"recent\" could not be stored"))) << lines.toStdString();
}

TEST_F(EmojiCatalogueTest, searchListsMatchesOfEveryCategoryRecentIncluded)
{
    std::vector<RecentEmoji> recent;
    const Emoji redHeart {QStringLiteral("Red Heart"), QStringLiteral("❤")};
    // Has to come before the load, which takes the recent page from the store.
    addRecentEmoji(recent, redHeart, m_store);
    const LoadedEmoji loaded = loadEmojiCategories(m_store);
    const auto results = searchEmojis(loaded.categories, QStringLiteral("HEART"));
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front(), redHeart);
    // Found once on the recent page and once in its own table: the search keeps duplicates. The
    // recent copy leads because results follow the order of the categories.
    EXPECT_EQ(std::count(results.begin(), results.end(), redHeart), 2);
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const Emoji& e) { return e.name.toLower().contains("heart"); }));
    // Letter case never matters, neither in the query nor in the names.
    const auto lower = searchEmojis(loaded.categories, QStringLiteral("smile"));
    ASSERT_FALSE(lower.empty());
    for (const QString& query : {QStringLiteral("SMILE"), QStringLiteral("Smile"), QStringLiteral("sMiLe")})
        EXPECT_EQ(searchEmojis(loaded.categories, query), lower) << query.toStdString();
    EXPECT_TRUE(searchEmojis(loaded.categories, QStringLiteral("zzqq")).empty());
    // An empty query gives no results, although every name contains the empty string.
    EXPECT_TRUE(searchEmojis(loaded.categories, QString()).empty());
}

} // namespace
} // namespace ltt::editor
