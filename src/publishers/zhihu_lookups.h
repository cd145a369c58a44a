#pragma once

// The Zhihu settings panel's lookups: the questions an article may answer, on the main site
// through a Zhihu site client, and the topics it may be bound to, at the address the back end's
// configuration names ("%s" standing for the keyword).
//
// The topic address comes from outside, so the keyword goes into it percent-encoded (a raw "&"
// or "#" would change the query) and the account's cookies go only to an https address on the
// configured Zhihu sites; any other address is a failed search.

#include "models/json.h"
#include "publish/model/dropdown_item_model.h"
#include "publishers/zhihu_site.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

namespace ltt::publishers {

// "/api/v4/creators/search/query?no_draft=1&no_answer=1&query=<keyword>&offset=0&limit=20", the
// keyword percent-encoded.
[[nodiscard]] QString zhihuQuestionSearchPath(const QString& keyword);

// The answer's "data" entries; none for an empty keyword (no request), and for every failure,
// which is one debug line. Logs the path at info level first.
[[nodiscard]] QCoro::Task<std::optional<Json>> fetchZhihuQuestions(const ZhihuSiteClient& client, QString keyword, QString cookie);

// An entry's item: id and label the "id" and "title" of its "question", data the entry; none
// when either is no text.
[[nodiscard]] std::optional<publish::DropdownItemModel> zhihuQuestionItem(const Json& entry);
// The stored question of a pending post; none for an empty or unreadable `event`.
[[nodiscard]] std::optional<publish::DropdownItemModel> zhihuStoredQuestion(const std::optional<QString>& event);

// The topic search address for a keyword; none unless it is https on a configured Zhihu site.
[[nodiscard]] std::optional<QString> zhihuTopicSearchAddress(const QString& addressTemplate, const QString& keyword);

using ZhihuTopicList = std::vector<std::pair<QString, QString>>; // id to name, in the answer's order

// Empty for a status other than 200. Raises for an address that zhihuTopicSearchAddress refuses,
// an unreadable answer, an entry without "id" or "name", and the site layer's errors.
[[nodiscard]] QCoro::Task<ZhihuTopicList> searchZhihuTopics(QString addressTemplate, QString keyword, QString cookie);

} // namespace ltt::publishers
