/*
 * Hands the route table two factories; nothing is built here, and each call of a factory makes a
 * fresh page.
 */
#include "platforms/ui/platform_accounts_install.h"

#include "platforms/ui/data_overview_card.h"
#include "platforms/ui/platform_accounts_page.h"
#include "shell/route_table.h"

namespace ltt::platforms {

void installPlatformAccountPages()
{
    routePages().accounts = [] { return new PlatformAccountsPage(); };
    routePages().platformData = [] { return new DataOverviewCard(); };
}

} // namespace ltt::platforms
