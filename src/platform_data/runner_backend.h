#pragma once

// The runners' three back-end calls. None looks at the answer: what the back end made of a
// report shows only there and in the debug line after it.

#include "platform_data/data_records.h"

#include <qcoro/qcorotask.h>

namespace ltt::data {

[[nodiscard]] QCoro::Task<> markCookieInvalid(qint64 platformId);
[[nodiscard]] QCoro::Task<> reportPlatformData(qint64 platformId, PlatformDataReport report);
[[nodiscard]] QCoro::Task<> reportContents(qint64 platformId, ContentsReport report);

} // namespace ltt::data
