#pragma once

// What the application's composition root calls once per process: the cloud storage service
// of each launch (its notices shown as toasts) and the page of "/files".

namespace ltt::workspace {

void installCloudSpace();

} // namespace ltt::workspace
