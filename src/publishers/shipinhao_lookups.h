#pragma once

// The WeChat Channels lookups of the settings panels, all requests of the assistant API with
// its envelope (appendShipinhaoEnvelope): the account's collections, the activity search, the
// location search and the finder-account search that "@" in the description runs. Each request
// carries the Cookie header built from the account's stored cookies and is bounded like every
// lookup (lookupRequestOptions).
//
// None raises: a failed request or an answer that is no JSON object is one debug line and an
// empty result.

#include "models/json.h"
#include "publish/model/dropdown_item_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

// The nine-digit "X-WECHAT-UIN" the activity search sends.
inline constexpr const char* kShipinhaoWechatUinSetting = "SHIPINHAO_WECHAT_UIN";
inline constexpr const char* kShipinhaoWechatUin = "208467193";

// The coordinates the location search always sends; the site ranks places by the query.
inline constexpr double kShipinhaoSearchLongitude = 116.16573333740234;
inline constexpr double kShipinhaoSearchLatitude = 23.297340393066406;

// Page `pageNum` (20 a page) of the collections of the finder user: the whole answer, an empty
// object on failure.
[[nodiscard]] QCoro::Task<Json> fetchShipinhaoCollections(QString cookie, QString finderUsername, int pageNum);
// The activities matching the query (white space at both ends removed): the whole answer.
[[nodiscard]] QCoro::Task<Json> searchShipinhaoEvents(QString cookie, QString query);
// The places matching the query as typed: the whole answer.
[[nodiscard]] QCoro::Task<Json> searchShipinhaoLocations(QString cookie, QString query);

// The finder accounts matching the keyword that can be mentioned: the answer's entries that
// have a "username", as they are. Empty when the site found none or the search failed, which
// leaves the shown suggestions as they were.
[[nodiscard]] QCoro::Task<Json> searchShipinhaoUsers(QString cookie, QString keyword);

// The collection selector's items of page `pageNum`: the account's finder user, then its
// collections (shipinhaoCollectionEntries); empty when either fails.
[[nodiscard]] QCoro::Task<publish::DropdownItems> loadShipinhaoCollectionItems(QString cookie, int pageNum);

} // namespace ltt::publishers
