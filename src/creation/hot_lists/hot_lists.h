#pragma once

// What the rest of the application uses of the hot lists: the install function of the
// composition root, and the hand-off of a topic's title to a creation mode.

#include "creation/hot_lists/topic_hand_off.h"

namespace ltt::hotlists {

// Provides one IndexBloc per window (made on its first look-up, then sent init), sets the pages
// of "/my", "/my/paginated_list" and "/my/hot_detail", and makes the sidebar's "/my" entry send
// init before it navigates. Once per process.
void installHotLists();

} // namespace ltt::hotlists
