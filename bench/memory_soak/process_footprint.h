#pragma once

// The memory of this process and of every process under it (the web engine's helpers), in MiB:
// what the memory soak prints after each round.

namespace ltt::bench {

struct Footprint {
    // Proportional set size: each shared page divided among the processes that map it.
    double pss = 0;
    // Pages no other process maps. Growth is read here: a process of another program that maps
    // the same libraries moves the proportional figure without this program doing anything.
    double privateMiB = 0;
};

Footprint footprint();

} // namespace ltt::bench
