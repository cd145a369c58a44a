#pragma once

#include "models/api_result.h"
#include "models/json.h"
#include "models/value_record.h"

namespace ltt {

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

    LTT_FIELDS(PagedResponse, items, total, page, size, totalPages, maxPage, last, first, visible,
               error, errorMessage)
    friend bool operator==(const PagedResponse&, const PagedResponse&) = default;
};

} // namespace ltt
