#include "platform/heap_retention.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace halvane {

bool HeapRetention::keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Setting the pad also fixes the size from which a block gets a mapping
    // of its own (glibc no longer raises it as large blocks are freed), and
    // every such block costs fresh pages each time it is made again.
    return ::mallopt(M_TOP_PAD, int(kTopPadBytes)) == 1
        && ::mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes)) == 1;
#else
    return false;
#endif
}

void HeapRetention::releaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace halvane
