/*
 * Fills two global hooks, the route table's page maker for task knowledge and the dialog maker
 * that the page calls.
 */
#include "studio/knowledge/ui/task_knowledge_install.h"

#include "shell/route_table.h"
#include "studio/knowledge/ui/artifact_dialog.h"
#include "studio/knowledge/ui/task_knowledge_page.h"

namespace ltt::studio {

void installTaskKnowledgePage()
{
    routePages().taskKnowledge = [](const TaskKnowledgeArgs& args) { return new TaskKnowledgePage(args); };
    artifactDialogMaker() = &artifactDialogFor;
}

} // namespace ltt::studio
