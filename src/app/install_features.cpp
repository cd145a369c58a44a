#include "account/account.h"
#include "app/application.h"
#include "app/main_window_task.h"

namespace ltt {

void installFeatures()
{
    // Each feature's install function registers its services (ServiceRegistry::addRegistration)
    // and its start-up steps (StartupSteps::addFactory), for example:
    //   workspace::installWorkspace();
    account::installAccount();
    MainWindowTask::setWindowFactory(WindowMode::signIn, [](const StartupContext&) { return account::createSignInWindow(); });
}

} // namespace ltt
