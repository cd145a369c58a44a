#pragma once

// The market's card search over the shown categories: by the lower-cased title and by its
// pinyin key, exact matches first, then those that contain the query, then those that hold its
// characters in order; when nothing matches, the cards titled "自定义撰写".

#include "market/market_records.h"

#include <QString>

#include <vector>

namespace ltt::market {

inline const QString kCustomWritingTitle = QStringLiteral("自定义撰写");

// The title in toneless pinyin without separators (ü as v, the first reading of a character),
// other characters as they are; a Chinese character the converter leaves is replaced by the
// whole title. Not lower-cased.
[[nodiscard]] QString pinyinKey(const QString& title);

// Whether the UTF-16 code units of `query` appear in `text` in order (an empty query always).
[[nodiscard]] bool isSubsequence(const QString& query, const QString& text);

[[nodiscard]] std::vector<AICard> onSearchCards(const QString& query, const std::vector<AICategory>& categories);

} // namespace ltt::market
