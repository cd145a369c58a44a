#pragma once

// The emoji picker's data: the categories with their icons, the eight built-in tables (compiled in
// from assets/data/emoji_tables.tsv), the user's most used emoji and the search over all of them.
// The tables and the recent list are kept in the key-value store, so a picker reads what an
// earlier one wrote.

#include "editor/editor_extensions.h"

#include <QString>

#include <vector>

namespace ltt {
class KeyValueStorage;
}

namespace ltt::editor {

using Emoji = EmojiChoice;

enum class EmojiCategory { SEARCH, RECENT, SMILEYS, ANIMALS, FOODS, ACTIVITIES, TRAVEL, OBJECTS, SYMBOLS, FLAGS };

// "EmojiCategory.SMILEYS".
[[nodiscard]] QString emojiCategoryText(EmojiCategory category);
// The category's Material Icons code point; any other value throws UnsupportedError
// "Unsupported EmojiCategory".
[[nodiscard]] int emojiCategoryIcon(EmojiCategory category);
// The icon-table asset drawn for a category's code point.
[[nodiscard]] QString emojiCategoryIconPath(EmojiCategory category);
// The key-value store key of a table ("smileys", …); empty for SEARCH and RECENT.
[[nodiscard]] QString emojiCategoryStorageKey(EmojiCategory category);
// SMILEYS … FLAGS, in tab order.
[[nodiscard]] const std::vector<EmojiCategory>& emojiTableCategories();

// The built-in table of a category, in display order; empty for SEARCH and RECENT.
[[nodiscard]] const std::vector<Emoji>& builtInEmojiTable(EmojiCategory category);

struct RecentEmoji {
    Emoji emoji;
    int counter = 1;
    friend bool operator==(const RecentEmoji&, const RecentEmoji&) = default;
};
inline constexpr int kRecentEmojiLimit = 28;

struct CategoryEmoji {
    EmojiCategory category = EmojiCategory::RECENT;
    std::vector<Emoji> emojis;
};

struct LoadedEmoji {
    std::vector<RecentEmoji> recent;
    // RECENT (the recent list's emoji), then the eight tables.
    std::vector<CategoryEmoji> categories;
};

// Reads "recent" and the eight stored tables; a table not stored yet is the built-in one, which
// is then written under its key. Unreadable stored text counts as absent.
[[nodiscard]] LoadedEmoji loadEmojiCategories(KeyValueStorage& storage);

// Counts one more use of `emoji` (a new one enters last with 1), sorts by counter keeping the
// order among equal counters, keeps the first 28 and stores the list under "recent".
void addRecentEmoji(std::vector<RecentEmoji>& recent, const Emoji& emoji, KeyValueStorage& storage);

// Every emoji, category by category, whose lower-case name contains the lower-case query; empty
// for an empty query.
[[nodiscard]] std::vector<Emoji> searchEmojis(const std::vector<CategoryEmoji>& categories, const QString& query);

} // namespace ltt::editor
