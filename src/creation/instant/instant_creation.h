#pragma once

// What the rest of the application uses of instant creation: the record, the page model with
// its run, the history holder and the output builder with the picture poller (the AI market's
// result views share them).

#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/creation_history.h"
#include "creation/instant/creation_output.h"
#include "creation/instant/creation_record.h"
#include "creation/instant/creation_run.h"
#include "creation/instant/image_status_poller.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/creation_document.h"
#include "creation/instant/search_crawl.h"
