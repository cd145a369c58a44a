#include "virtual_humans/ui/virtual_humans_install.h"

#include "shell/route_table.h"
#include "virtual_humans/ui/virtual_human_page.h"

namespace ltt::virtual_humans {

void installVirtualHumans()
{
    routePages().virtualHumans = [] { return new VirtualHumanPage; };
}

} // namespace ltt::virtual_humans
