#include "tasks/planned/planned_creation_install.h"

#include "shell/route_table.h"
#include "tasks/planned/planned_creation_page.h"

namespace ltt::tasks::planned {

void installPlannedCreationPage()
{
    routePages().plannedCreation = [](const std::optional<QVariantMap>& extra) { return new PlannedCreationPage(extra); };
}

} // namespace ltt::tasks::planned
