#pragma once

// The grouping of the history column: creations under "今天", "昨天", "<n>天前" or their date.

#include "creation/instant/creation_record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ltt::creation {

// Whole days between `createdAt` (ISO 8601, taken in local time) and `now`, cut toward zero:
// 0 "今天" (less than 24 hours, not the calendar day), 1 "昨天", 30 and more "yyyy-MM-dd",
// else "<days>天前". A creation without a time, or with one that cannot be read, is of today.
[[nodiscard]] QString historyDayLabel(const std::optional<QString>& createdAt, const QDateTime& now);

struct CreationDayGroup {
    QString label;
    std::vector<QdwIMAiRagCreation> creations;
};
// Groups in the order of their first member; members in list order.
[[nodiscard]] std::vector<CreationDayGroup> groupCreationsByDay(const std::vector<QdwIMAiRagCreation>& creations,
                                                                const QDateTime& now = QDateTime::currentDateTime());

} // namespace ltt::creation
