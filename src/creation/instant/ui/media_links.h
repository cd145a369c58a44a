#pragma once

// The ways the creation views open an address: strict (a source page: "无法打开链接: " + the
// address when it cannot be opened), the source chip's (the same) and the external one of the
// preview dialogs ("无法打开链接 " + the address). Only http and https addresses are handed to
// the system; anything else is refused. They are started from taps and not awaited, so a
// refusal is a log line and the status, never an exception left to the event loop.

#include "models/api_result.h"

#include <QString>

namespace ltt::creation {

[[nodiscard]] Status openLinkStrict(const QString& url);
[[nodiscard]] Status openSourceLink(const QString& url);
// The name says "throw" where the product throws; here the failure is the returned status.
[[nodiscard]] Status openLinkOrThrow(const QString& url);

} // namespace ltt::creation
