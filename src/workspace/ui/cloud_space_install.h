#pragma once

// What the application's composition root calls once per process: the cloud storage service
// of each launch (its notices shown as toasts), the page of "/files" and the toast that tells
// the user of a document the back end refused.

namespace ltt::workspace {

void installCloudSpace();

// Every avatar of the kit loads its picture through the image cache's bounded fetch, and stops
// it when the avatar goes (installCloudSpace calls it).
void installAvatarLoader();

// Shows an error toast naming the document whenever the push reports a refusal (once per
// process however often it is called).
void toastRefusedPushes();

} // namespace ltt::workspace
