#include "platform/heap_retention.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace halvane {

bool HeapRetention::keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    return ::mallopt(M_TOP_PAD, int(kTopPadBytes)) == 1;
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
