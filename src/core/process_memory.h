#pragma once

namespace ltt {

// Makes every thread allocate from one malloc arena. Called first thing in main, before any thread
// starts. With glibc's arena per thread, the text of a document read on the database worker is
// allocated in the worker's arena and released on the UI thread, which decodes it; the two heaps
// then fragment against each other in proportion to how much the store has moved (reopening a
// document cost half as much again at 1 000 stored documents as at 100, with the lookup itself on
// the primary key's index). The process has one busy thread at a time, so the shared arena's lock
// costs next to nothing.
void useOneMallocArena();

} // namespace ltt
