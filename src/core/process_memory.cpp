/*
 * Limits glibc's malloc to a single arena for the whole process.
 */
#include "core/process_memory.h"

#include <malloc.h>

namespace ltt {

void useOneMallocArena()
{
    mallopt(M_ARENA_MAX, 1);
}

} // namespace ltt
