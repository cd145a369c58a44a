/*
 * Gives the route table a factory that creates a new, parentless PublishHistoryPage on each call.
 */
#include "publish/publish_history_install.h"

#include "publish/publish_history_page.h"
#include "shell/route_table.h"

namespace ltt::publish {

void installPublishHistory()
{
    routePages().publishHistory = [] { return new PublishHistoryPage; };
}

} // namespace ltt::publish
