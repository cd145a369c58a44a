#pragma once

// The crawl of a creation with web search: the back end sends the sources and a crawl request,
// the application reads the first pages as text through the reader service (READER_SERVICE_URL
// followed by the page address, unchanged) and posts the texts back under the request id.
// Nothing of it is shown; every failure ends in a log line.

#include "creation/instant/creation_record.h"

#include <QString>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::creation {

inline constexpr const char* kReceiveCrawlingResultsPath = "/api/v1/rag/receive-crawling-results";

// The sources as the page holds them now, or none once the page (or its run's view) is gone.
using SearchContextSource = std::function<std::optional<std::vector<SearchContext>>()>;

// Waits up to 3 s for sources, reads the first n at once and posts {"request_id", "data"}, the
// texts keyed by source index in the order they arrived. Never fails.
QCoro::Task<> crawlSearchContexts(SearchContextSource sources, qint64 n, QString requestId);

// The page's text, or none (logged) for an address that is no web address, a status other than
// 200, a time-out (8 s), a body that is not UTF-8 or any other error.
[[nodiscard]] QCoro::Task<std::optional<QString>> fetchPageTextViaReader(QString url);

} // namespace ltt::creation
