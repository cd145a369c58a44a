#include "virtual_humans/ui/virtual_humans_install.h"

#include "shell/route_table.h"
#include "virtual_humans/ui/memory_section.h"
#include "virtual_humans/ui/virtual_human_page.h"

namespace ltt::virtual_humans {

void installVirtualHumans()
{
    routePages().virtualHumans = [] { return new VirtualHumanPage; };
    virtualHumanPageParts().memorySection = [](const QString& id) { return new VirtualHumanMemorySection(id); };
}

} // namespace ltt::virtual_humans
