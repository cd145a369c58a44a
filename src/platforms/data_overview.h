#pragma once

// The user's totals across the bound accounts as the back end's data overview gives them, and
// the five statistics the overview card shows of them.

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace ltt::platforms {

inline constexpr const char* kOverviewFailedMessage = "Failed to load overview data";

// GET "/api/v1/data-analytics/overview": the answer's data (an object, or null when the back end
// has none); a refused or unreadable answer fails with kOverviewFailedMessage.
[[nodiscard]] QCoro::Task<Result<Json>> fetchDataOverview();

// An integer through formatCountWithUnit, a real number with two decimals, anything else "--".
QString formatStatValue(const Json& value);

LTT_ENUM(CardType, account, data)

struct StatCard {
    QString title;
    QString value; // already formatted
    CardType kind = CardType::data;
    Json data = Json::object(); // "activeCount"/"inactiveCount", or "yesterday"
    bool opensAccounts = false;  // the tap opens the accounts page

    LTT_FIELDS(StatCard, title, value, kind, data, opensAccounts)
    friend bool operator==(const StatCard&, const StatCard&) = default;
};

// The five statistics in the card's order; fails when one of the five objects is missing or the
// accounts' "active" and "inactive" are not integers.
[[nodiscard]] Result<std::vector<StatCard>> overviewStatCards(const Json& overview);

} // namespace ltt::platforms
