#pragma once

// What the virtual-human page offers the application: its installation into the route table,
// and the seam where the making of personas and their memory documents hand in their parts.

#include "virtual_humans/ui/virtual_human_page_parts.h"

namespace ltt::virtual_humans {

// Hands the page of "/ai_virtual_human" to the route table. Once per process, before the first
// launch.
void installVirtualHumans();

} // namespace ltt::virtual_humans
