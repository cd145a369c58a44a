#pragma once

// The memory of this process and of every process under it (the web engine's helpers), in MiB:
// what the memory soak prints after each round.

namespace ltt::bench {

struct Footprint {
    // Proportional set size: each shared page divided among the processes that map it.
    double pss = 0;
    // Anonymous pages: what the processes allocated themselves. Growth is read here: the
    // proportional and the private figures also count pages of the libraries and fonts, which turn
    // from shared to private and back as other programs on the machine map them or let them go.
    double anonymousMiB = 0;
    // Of the anonymous pages, those of the helper processes, and how many helpers there are.
    double helpersAnonymousMiB = 0;
    int helpers = 0;
    // What this process's allocator has handed out and not had back (mallinfo2, every arena): the
    // heap data of the application and of the web engine in it. Anonymous pages that climb while
    // this holds still are pages the allocator keeps because a few live blocks lie on each, not
    // data the process keeps.
    double mallocInUseMiB = 0;
};

Footprint footprint();
// The same once the allocator gave back the free pages it keeps (malloc_trim): what the process
// still holds. The plain figure swings by tens of megabytes from one round to the next with what
// the allocator happens to keep of the round's passing allocations.
Footprint keptFootprint();

} // namespace ltt::bench
