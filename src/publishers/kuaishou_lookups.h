#pragma once

// The Kuaishou creator-site lookups of the settings panels: the domain tree, the account's
// collections, the location search around the account's current city, and the friends and
// topics that "@" and "#" in the description suggest. Every request carries the account's
// Cookie header and the publish page as "Referer"; the POSTs carry the api_ph value
// (kuaishouApiPh) in their JSON body. All are bounded like every lookup.
//
// The current city is asked once per run and kept while it holds data; an answer without data
// is asked again by the next location lookup.

#include "models/json.h"
#include "publish/model/dropdown_item_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

// Two levels: one node per first domain (value and label its name), one child per second
// domain. Empty when the site refused or the request failed (one debug line).
[[nodiscard]] QCoro::Task<publish::SelectOptions> fetchKuaishouDomains(QString cookie);

// The account's collections, labelled "title (N个视频)"; empty unless the site's "result" is 1.
// Raises for a status other than 200.
[[nodiscard]] QCoro::Task<publish::DropdownItems> fetchKuaishouCollections(QString cookie);

// The places near the current city for an empty keyword ("lat,lng"), else the places of the
// keyword in that city; empty unless the site's "result" is 1. Raises for a failed request.
[[nodiscard]] QCoro::Task<publish::DropdownItems> searchKuaishouLocations(QString cookie, QString keyword);

// The location service's last answer about the account's city; {"result": -1} before the first.
[[nodiscard]] Json kuaishouCurrentCity();
void resetKuaishouCurrentCity();

// Mention suggestions {"userName", "userId", "fansCount", "headUrl"}: the friend list, which
// the site gives without a keyword. Raises for an answer it cannot read.
[[nodiscard]] QCoro::Task<Json> fetchKuaishouFriends(QString cookie);

// Topic suggestions: the tag ("id", "name", "data", "status") with "viewCount" as text. Raises
// for an answer it cannot read.
[[nodiscard]] QCoro::Task<Json> searchKuaishouTopics(QString cookie, QString keyword);

} // namespace ltt::publishers
