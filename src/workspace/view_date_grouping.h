#pragma once

// The sections of the views page: "今天", "过去7天", "过去30天", then older dates by month of this
// year ("yyyy-MM") or by year ("yyyy"), newest first.

#include "workspace/view_entity.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace ltt::workspace {

using ViewSections = std::vector<std::pair<QString, std::vector<ViewEntity>>>;

// Sections in display order, empty ones left out. An unreadable date goes to "今天"; a date
// after today goes by its year, or by its month when it is in this year.
ViewSections groupViewsByDate(const std::vector<ViewEntity>& views, const QDateTime& now = QDateTime::currentDateTime());

// The date as "yyyy/MM/dd", read from "yyyy/MM/dd" or "yyyy-MM-dd"; other text unchanged.
QString formatViewDate(const QString& text);

} // namespace ltt::workspace
