#pragma once

// What other features use of publishing: the pending-post and job records, the publish state
// holder with its events, the publishers' interface and its registration hook, the grouping by
// platform, the document-to-text conversion, the validation rules with the login-check hook and
// the pieces of a publish run.

#include "publish/model/pending_post_records.h"
#include "publish/model/publish_job.h"
#include "publish/state/pending_post_loading.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/platform_publisher.h"
#include "publish/state/platform_text.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_event.h"
#include "publish/state/publish_history.h"
#include "publish/state/publish_run.h"
#include "publish/state/publish_state.h"
#include "publish/state/publish_validation.h"
