#include "app/application.h"

namespace ltt {

void installFeatures()
{
    // Each feature's install function registers its services (ServiceRegistry::addRegistration)
    // and its start-up steps (StartupSteps::addFactory), for example:
    //   workspace::installWorkspace();
}

} // namespace ltt
