#include "app/instant_creation_page_install.h"

#include "creation/instant/ui/instant_creation_page.h"
#include "shell/route_table.h"

namespace ltt {

void installInstantCreationPage()
{
    routePages().instantCreation = [](const QString& title) { return creation::makeInstantCreationPage(title); };
}

} // namespace ltt
