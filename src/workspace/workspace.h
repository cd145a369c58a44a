#pragma once

// What the rest of the application uses of the workspace documents: the document service,
// the view list holder and its records, the push, and the install function the application's
// composition root calls once per process.

#include "workspace/document_push.h"
#include "workspace/document_service.h"
#include "workspace/editor_document_json.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_date_grouping.h"
#include "workspace/view_entity.h"
#include "workspace/view_list_bloc.h"
#include "workspace/view_title_committer.h"

namespace ltt::workspace {

// Registers the workspace's services with every launch (UserDatabaseRegistry as a singleton)
// and the five-second document push in its start-up slot.
void installWorkspace();

} // namespace ltt::workspace
