/*
 * Supplies the emoji picker's data: category names and icons, the emoji tables, the recently used
 * list and a name search. Loading puts the recent category first and then one table per category,
 * taken from storage when a usable copy exists and otherwise from the resource built into the
 * program, which is then stored. The recent list is owned by the caller; addRecentEmoji() changes
 * it in place and writes it back at each use. Storage failures are logged and do not stop the
 * caller.
 */
#include "editor/emoji_catalogue.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "models/errors.h"
#include "models/json.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>

namespace ltt::editor {
namespace {

struct CategoryInfo {
    EmojiCategory category;
    const char* name;
    int codePoint;
    const char* storageKey;
};

// The one place that ties a category to its name, icon code and storage key. The storage keys also
// select the rows of the built-in table, so the two have to agree.
constexpr std::array<CategoryInfo, 10> kCategories = {{
    {EmojiCategory::SEARCH, "SEARCH", 0xE567, ""},
    {EmojiCategory::RECENT, "RECENT", 0xE03A, ""},
    {EmojiCategory::SMILEYS, "SMILEYS", 0xE641, "smileys"},
    {EmojiCategory::ANIMALS, "ANIMALS", 0xE4A1, "animals"},
    {EmojiCategory::FOODS, "FOODS", 0xE25A, "foods"},
    {EmojiCategory::ACTIVITIES, "ACTIVITIES", 0xE1DC, "activities"},
    {EmojiCategory::TRAVEL, "TRAVEL", 0xE3A8, "travel"},
    {EmojiCategory::OBJECTS, "OBJECTS", 0xE37C, "objects"},
    {EmojiCategory::SYMBOLS, "SYMBOLS", 0xE232, "symbols"},
    {EmojiCategory::FLAGS, "FLAGS", 0xE28E, "flags"},
}};

// Returns a pointer into the constant table, valid for the program's lifetime, or null for a value
// without a row. The callers differ in how they treat null.
const CategoryInfo* categoryInfo(EmojiCategory category)
{
    for (const CategoryInfo& info : kCategories) {
        if (info.category == category)
            return &info;
    }
    return nullptr;
}

// Parses the resource once, at the first call, and keeps the result. If it cannot be opened, the
// tables stay empty for the rest of the run.
const QHash<QString, std::vector<Emoji>>& builtInTables()
{
    static const QHash<QString, std::vector<Emoji>> tables = [] {
        QHash<QString, std::vector<Emoji>> result;
        QFile file(QStringLiteral(":/ltt/editor/emoji_tables.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1Char('#')))
                continue;
            // A line holds the category's storage key, the name and the emoji, separated by tabs.
            // Lines with any other number of fields are skipped.
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() == 3)
                result[fields[0]].push_back(Emoji {fields[1], fields[2]});
        }
        return result;
    }();
    return tables;
}

Json recentToJson(const std::vector<RecentEmoji>& recent)
{
    // Starting from an explicit array makes an empty list serialise as [] and not as null.
    Json list = Json::array();
    // One entry has the form {"emoji": {"name": ..., "emoji": ...}, "counter": 3}, which
    // recentFromJson() reads back.
    for (const RecentEmoji& entry : recent)
        list.push_back({{"emoji", {{"name", entry.emoji.name.toStdString()}, {"emoji", entry.emoji.emoji.toStdString()}}},
                        {"counter", entry.counter}});
    return list;
}

// Skips entries of the wrong shape instead of rejecting the whole list. A missing counter counts
// as one use, and an entry without emoji text is dropped.
std::vector<RecentEmoji> recentFromJson(const Json& list)
{
    std::vector<RecentEmoji> recent;
    if (!list.is_array())
        return recent;
    for (const Json& item : list) {
        if (!item.is_object() || !item.contains("emoji") || !item["emoji"].is_object())
            continue;
        const Json& emoji = item["emoji"];
        RecentEmoji entry;
        entry.emoji.name = toQString(emoji.value("name", std::string()));
        entry.emoji.emoji = toQString(emoji.value("emoji", std::string()));
        entry.counter = item.value("counter", 1);
        if (!entry.emoji.emoji.isEmpty())
            recent.push_back(entry);
    }
    return recent;
}

} // namespace

// A category without a row is reported as SEARCH here, while emojiCategoryIcon() throws for it.
QString emojiCategoryText(EmojiCategory category)
{
    const CategoryInfo* info = categoryInfo(category);
    return QStringLiteral("EmojiCategory.") + QLatin1String(info ? info->name : "SEARCH");
}

int emojiCategoryIcon(EmojiCategory category)
{
    if (const CategoryInfo* info = categoryInfo(category))
        return info->codePoint;
    throw UnsupportedError(QStringLiteral("Unsupported EmojiCategory"));
}

QString emojiCategoryIconPath(EmojiCategory category)
{
    // The code is written in base 16 with lower-case digits: 0xE641 gives
    // assets/icons/material/e641.svg. An unsupported category throws through emojiCategoryIcon().
    return QStringLiteral("assets/icons/material/%1.svg").arg(emojiCategoryIcon(category), 0, 16);
}

QString emojiCategoryStorageKey(EmojiCategory category)
{
    const CategoryInfo* info = categoryInfo(category);
    return info ? QString::fromLatin1(info->storageKey) : QString();
}

// The order here is the order in which loadEmojiCategories() appends the tables. SEARCH and RECENT
// are left out because they have no fixed table.
const std::vector<EmojiCategory>& emojiTableCategories()
{
    static const std::vector<EmojiCategory> categories = {
        EmojiCategory::SMILEYS, EmojiCategory::ANIMALS, EmojiCategory::FOODS,   EmojiCategory::ACTIVITIES,
        EmojiCategory::TRAVEL,  EmojiCategory::OBJECTS, EmojiCategory::SYMBOLS, EmojiCategory::FLAGS};
    return categories;
}

// Returns a reference to static data, so it stays valid; a category without a table gets the
// shared empty list.
const std::vector<Emoji>& builtInEmojiTable(EmojiCategory category)
{
    static const std::vector<Emoji> none;
    const auto& tables = builtInTables();
    const auto it = tables.constFind(emojiCategoryStorageKey(category));
    return it == tables.constEnd() ? none : *it;
}

namespace {

void storeEmojiList(KeyValueStorage& storage, const QString& key, const QString& text)
{
    const Status stored = storage.set(key, text);
    if (!stored.ok())
        logWarn(QStringLiteral("[Emoji] the emoji list \"%1\" could not be stored: %2").arg(key, stored.error().message));
}

} // namespace

// Reading can also write: a category without a usable stored table has its built-in one saved
// during the load.
LoadedEmoji loadEmojiCategories(KeyValueStorage& storage)
{
    LoadedEmoji loaded;
    // Text that does not parse leaves the recent list empty, yet the recent category is still
    // added, so it is the first element in either case.
    if (const auto stored = parseJson(storage.value(QStringLiteral("recent"))))
        loaded.recent = recentFromJson(*stored);
    CategoryEmoji recent {EmojiCategory::RECENT, {}};
    for (const RecentEmoji& entry : loaded.recent)
        recent.emojis.push_back(entry.emoji);
    loaded.categories.push_back(std::move(recent));
    for (EmojiCategory category : emojiTableCategories()) {
        const QString key = emojiCategoryStorageKey(category);
        CategoryEmoji table {category, {}};
        const auto stored = parseJson(storage.value(key));
        // An empty object is treated like a missing one. If the built-in table was empty when it
        // was stored, the next load tries the resource again.
        if (stored && stored->is_object() && !stored->empty()) {
            for (const auto& [name, emoji] : stored->items()) {
                // Values that are not strings are skipped, and the rest of the stored table is
                // still used.
                if (emoji.is_string())
                    table.emojis.push_back(Emoji {toQString(name), toQString(emoji.get<std::string>())});
            }
        } else {
            table.emojis = builtInEmojiTable(category);
            // The object is keyed by name, so the stored form holds one emoji per name.
            Json object = Json::object();
            for (const Emoji& emoji : table.emojis)
                object[emoji.name.toStdString()] = emoji.emoji.toStdString();
            // Unstored, the table is the built-in one again at the next load.
            storeEmojiList(storage, key, toQString(object.dump()));
        }
        loaded.categories.push_back(std::move(table));
    }
    return loaded;
}

// Entries are matched by the emoji itself, not by its name, so a known emoji under another name
// raises the existing counter and keeps the old name.
void addRecentEmoji(std::vector<RecentEmoji>& recent, const Emoji& emoji, KeyValueStorage& storage)
{
    const auto found = std::find_if(recent.begin(), recent.end(),
                                    [&](const RecentEmoji& entry) { return entry.emoji.emoji == emoji.emoji; });
    if (found == recent.end())
        recent.push_back(RecentEmoji {emoji, 1});
    else
        ++found->counter;
    // Highest counter first; the stable sort keeps equal counters in their present order. With
    // counters 3, 1, 1, a use of the last entry makes it 2 and moves it to second place: 3, 2, 1.
    std::stable_sort(recent.begin(), recent.end(),
                     [](const RecentEmoji& a, const RecentEmoji& b) { return a.counter > b.counter; });
    // Cutting after the sort removes the entries at the low end of the order.
    if (recent.size() > std::size_t(kRecentEmojiLimit))
        recent.resize(std::size_t(kRecentEmojiLimit));
    // Unstored, the list still holds for this session.
    storeEmojiList(storage, QStringLiteral("recent"), toQString(recentToJson(recent).dump()));
}

// Matches a case-insensitive part of the name and returns hits in category order. Duplicates are
// not removed, so an emoji found in two of the given categories appears twice.
std::vector<Emoji> searchEmojis(const std::vector<CategoryEmoji>& categories, const QString& query)
{
    std::vector<Emoji> results;
    const QString needle = query.toLower();
    // Without this return an empty query would match every emoji, since any string contains the
    // empty one.
    if (needle.isEmpty())
        return results;
    for (const CategoryEmoji& category : categories) {
        for (const Emoji& emoji : category.emojis) {
            if (emoji.name.toLower().contains(needle))
                results.push_back(emoji);
        }
    }
    return results;
}

} // namespace ltt::editor
