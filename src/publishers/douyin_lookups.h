#pragma once

// The Douyin creator-site lookups of the settings panels: the account's collections a page at a
// time, the location search, and the users and topics that "@" and "#" in the description
// suggest. Every query carries the browser's description (douyinQueryTail) and an empty
// "_signature"; every request the Cookie header of the account and the lookup bound.
//
// The searches raise SiteHttpError for an answer they cannot use and the site layer's errors for
// a failed request; the collection page catches and logs everything.

#include "models/json.h"
#include "publish/model/dropdown_item_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

// "&cookie_enabled=true&screen_width=1920&screen_height=1080&browser_language=" … "&aid=1128":
// language and platform of the browser fingerprint, its user agent percent-encoded.
[[nodiscard]] QString douyinQueryTail();

// One page of collections (12 at most) and the cursor of the next one: the "create_time" of the
// page's last entry, or the cursor asked with when the page is empty or failed. A refresh asks
// with 0.
struct DouyinCollectionPage {
    publish::DropdownItems items; // id "mix_id", label "mix_name", data the entry
    qint64 cursor = 0;
};
[[nodiscard]] QCoro::Task<DouyinCollectionPage> fetchDouyinCollections(QString cookie, qint64 cursor);

// Points of interest for the keyword; entries without "poi_id" or "poi_name" are left out.
[[nodiscard]] QCoro::Task<publish::DropdownItems> searchDouyinLocations(QString cookie, QString keyword);

// Mention suggestions: the recent contacts for an empty keyword, else the user search; each
// {"nickName", "headImgUrl", "secUid", "shortId", "uid", "uniqueId", "totalFavorited",
// "favoritingCount", "followerCount", "followingCount", "region", "awemeCount"}.
[[nodiscard]] QCoro::Task<Json> searchDouyinUsers(QString cookie, QString keyword);

// Topic suggestions {"chaName", "viewCount", "cid", "viewNumFormat"}; none when the site's
// "status_code" is not 0.
[[nodiscard]] QCoro::Task<Json> searchDouyinTopics(QString cookie, QString keyword);

// The suggestion of one user of the user search answer, which must be a readable user record.
[[nodiscard]] Json douyinUserSuggestion(const Json& user);

} // namespace ltt::publishers
