#include "Platform/core/ProcessMemory.h"

#include <malloc.h>

namespace Platform {

bool ReturnLargeBlocksToSystem()
{
    // Setting the threshold also fixes the trim threshold at its default, so
    // a freed top of an arena goes back too.
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(LargeBlockBytes)) == 1;
}

} // namespace Platform
