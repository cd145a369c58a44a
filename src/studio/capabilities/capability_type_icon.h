#pragma once

// The icon of a system capability's type, as an icon asset name of the kit (compiled in from the
// icon table), so that the views of several features draw the same glyph for one type.

#include "studio/studios/studio.h"

#include <QString>

namespace ltt::studio {

// A globe for web search, a page under a magnifier for web crawling.
QString capabilityTypeIcon(SystemCapabilityType type);

} // namespace ltt::studio
