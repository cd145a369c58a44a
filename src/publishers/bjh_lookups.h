#pragma once

// The Baijiahao category tree of the settings panel, from the creator site with the account's
// Cookie header, bounded like every lookup.

#include "publish/model/dropdown_item_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

// The category tree; empty when the site's "errno" is not 0. Raises SiteHttpError "Failed to
// load category list" for a status other than 200, and the site layer's errors.
[[nodiscard]] QCoro::Task<publish::SelectOptions> fetchBjhCategories(QString cookie);

// Option nodes of the answer's "data": {"label", "value", "children"} each.
[[nodiscard]] publish::SelectOptions bjhCategoryOptions(const Json& nodes);

} // namespace ltt::publishers
