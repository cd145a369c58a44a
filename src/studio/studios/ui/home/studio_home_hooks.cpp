/*
 * Keeps the program's single set of home hooks, created empty on first call.
 */
#include "studio/studios/ui/home/studio_home_hooks.h"

namespace ltt::studio {

StudioHomeHooks& studioHomeHooks()
{
    static StudioHomeHooks hooks;
    return hooks;
}

} // namespace ltt::studio
