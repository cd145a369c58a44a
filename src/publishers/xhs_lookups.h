#pragma once

// The Xiaohongshu lookups that "@" and "#" in the note run, on the API host through a
// Xiaohongshu site client (xhsApiClientFor): the default headers with the account's Cookie
// header, a JSON body, the lookup bound.
//
// A status other than 200 gives none ("changes nothing"); a failed request raises.

#include "models/json.h"
#include "publish/model/dropdown_item_model.h"
#include "publishers/xhs_site.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ltt::publishers {

// Mention suggestions: per entry of "user_info_dtos" {"discovery_total", "fans_total",
// "fstatus", "user_base_dto": {…}, "name", "red_id", "user_id"}, each value from the entry or
// its "user_base_dto", else its default.
[[nodiscard]] QCoro::Task<std::optional<Json>> searchXhsUsers(const XhsSiteClient& apiClient, QString cookie, QString keyword);
// Topic suggestions for the note: the keyword, the post's name as title and the whole text as
// description; entries without "id", "name" or "link" are left out.
[[nodiscard]] QCoro::Task<std::optional<Json>> searchXhsTopics(const XhsSiteClient& apiClient, QString cookie, QString keyword,
                                                              QString description);

// The suggestion of one entry of each answer.
[[nodiscard]] Json xhsUserSuggestion(const Json& entry);
// None for an entry without "id", "name" or "link".
[[nodiscard]] std::optional<Json> xhsTopicSuggestion(const Json& entry);

inline constexpr const char* kXhsPoiSearchPath = "/web_api/sns/v5/creator/poi/search";

// The places of the settings panel, on the main site (xhsClientFor), unsigned: the account's
// Cookie header followed by the default headers, the body {"keyword"}. Empty for a status other
// than 200; raises when the answer is unreadable or its "data" is no list.
[[nodiscard]] QCoro::Task<publish::DropdownItems> searchXhsPois(const XhsSiteClient& mainClient, QString cookie, QString keyword);
// A place: id "poiOuterId", else "poiOid"; label "name"; data the entry as the site gave it. None
// without id or name, or without a "source" or "subname" (the site cannot publish at it then).
[[nodiscard]] std::optional<publish::DropdownItemModel> xhsPoiItem(const Json& entry);
// The stored place of a pending post; none for "{}", an unreadable text or one without a "name".
[[nodiscard]] std::optional<publish::DropdownItemModel> xhsStoredPoi(const std::optional<QString>& location);

} // namespace ltt::publishers
