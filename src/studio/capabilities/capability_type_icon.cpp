/*
 * Maps a type to its asset name; webSearch, like a value outside the listed cases, takes the final
 * return.
 */
#include "studio/capabilities/capability_type_icon.h"

namespace ltt::studio {

QString capabilityTypeIcon(SystemCapabilityType type)
{
    switch (type) {
    case SystemCapabilityType::webCrawl: return QStringLiteral("assets/icons/capabilities/web_crawl.svg");
    case SystemCapabilityType::webSearch: break;
    }
    return QStringLiteral("assets/icons/capabilities/web_search.svg");
}

} // namespace ltt::studio
