#pragma once

// The WeChat Channels works lookup: the account's works page by page, read strictly, and the
// search for a new work by the key its cover carries.

#include "models/json.h"
#include "publishers/shipinhao_site.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

inline constexpr int kShipinhaoLookupPages = 9;

// One page of the account's works; raises on any failure, a member of another kind included.
[[nodiscard]] QCoro::Task<Json> fetchShipinhaoPostList(QString cookie, QString finderUsername, int page);
// Raises when a member of the list answer, its works or their media has another kind than the
// site's list gives it.
void readShipinhaoListResponse(const Json& answer);
// {"code", "msg", "publishId", "docId", "auditStatus", "create_time"} of the work whose thumbnail
// carries `publishId`; never raises.
[[nodiscard]] QCoro::Task<Json> findShipinhaoWork(QString cookie, QString publishId, QString finderUsername);

} // namespace ltt::publishers
