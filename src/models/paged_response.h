#pragma once

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ltt {

// The rules of a page: every key but the error and its message must hold a value of its kind, any
// JSON number is taken as an integer cut toward zero, and one wording names the first key that
// does not fit, "PagedResponse: missing or invalid \"total\"".
struct PagedResponseRules : record::Strict {
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view typeName);
};

// A page of a list as the back end answers it. Lists that page by before_id answer
// {data, has_more} instead and are read by their own services.
struct PagedResponse {
    Json items = Json::array();
    qint64 total = 0;
    qint64 page = 0;
    qint64 size = 0;
    qint64 totalPages = 0;
    qint64 maxPage = 0;
    bool last = false;
    bool first = false;
    qint64 visible = 0;
    bool error = false;
    QString errorMessage;

    // A missing required key or a value of the wrong kind fails the reading.
    static Result<PagedResponse> fromJson(const Json& json);

    // The back end's pages name a wrong count before a wrong "last" or "first".
    LTT_RECORD(PagedResponse, PagedResponseRules,
               LTT_COLUMN(items, "items", record::listValue),
               LTT_COLUMN(total, "total"),
               LTT_COLUMN(page, "page"),
               LTT_COLUMN(size, "size"),
               LTT_COLUMN(totalPages, "total_pages"),
               LTT_COLUMN(maxPage, "max_page"),
               LTT_COLUMN(last, "last", record::readLast),
               LTT_COLUMN(first, "first", record::readLast),
               LTT_COLUMN(visible, "visible"),
               LTT_COLUMN(error, "error", record::keepDefault, record::otherKindAsDefault),
               LTT_COLUMN(errorMessage, "error_message", record::keepDefault, record::otherKindAsDefault))
    friend bool operator==(const PagedResponse&, const PagedResponse&) = default;
};

// The page to ask next of a list paged by number from which the application drops deleted
// entries itself, without a reload. Each deletion moves every later entry a place up on the
// server, so the page after the last one asked would skip the entries that crossed into the
// held pages. `page` is the page holding the first entry not held yet; its first `held`
// entries are held already.
struct NextPage {
    qint64 page = 0;
    qint64 held = 0;
};

// `removed` entries were deleted since `lastPage` arrived (a negative count: entries added at
// the head, which move the later ones a place down); pages count from `firstPage`.
[[nodiscard]] constexpr NextPage nextPageAfterRemovals(qint64 lastPage, qint64 pageSize, qint64 removed, qint64 firstPage = 0)
{
    if (pageSize <= 0)
        return {lastPage + 1, 0};
    qint64 nextEntry = (lastPage - firstPage + 1) * pageSize - removed;
    if (nextEntry < 0)
        nextEntry = 0;
    return {firstPage + nextEntry / pageSize, nextEntry % pageSize};
}

// Appends the entries of an answered page that are not held yet.
template <typename T>
void appendNotHeld(std::vector<T>& list, const std::vector<T>& page, const NextPage& asked)
{
    const auto from = page.begin() + std::ptrdiff_t(std::min<qint64>(asked.held, qint64(page.size())));
    list.insert(list.end(), from, page.end());
}

} // namespace ltt
