/*
 * Registers a factory with the route table that builds a new StudioDetailPage from the route's
 * arguments.
 */
#include "studio/studios/ui/detail/studio_detail_install.h"

#include "shell/route_table.h"
#include "studio/studios/ui/detail/studio_detail_page.h"

namespace ltt::studio {

void installStudioDetailPage()
{
    routePages().studioDetail = [](const StudioDetailArgs& args) { return new StudioDetailPage(args); };
}

} // namespace ltt::studio
