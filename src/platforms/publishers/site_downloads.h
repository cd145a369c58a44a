#pragma once

// A GET of an absolute address that a pending post names (a cover picture on the web), through
// the creator-site layer so that CREATOR_SITES_URL reaches it too; no headers of its own.

#include "platforms/site_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

[[nodiscard]] QCoro::Task<platforms::SiteResponse> getSiteAddress(QString address);

} // namespace ltt::publishers
