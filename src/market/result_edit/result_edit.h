#pragma once

// What other features use of the shared result views: the action bar, the completion and
// long-text views, the output card of instant creation and its edit dialog.

#include "market/result_edit/completion_result_card.h"
#include "market/result_edit/long_text_output.h"
#include "market/result_edit/result_action_bar.h"
#include "market/result_edit/result_actions.h"
#include "market/result_edit/result_edit_dialog.h"
#include "market/result_edit/result_output_card.h"
#include "market/result_edit/result_text_views.h"
