#pragma once

#include <QtGlobal>

namespace halvane::test {

// This process's resident memory, from /proc/self. The peak can be reset,
// so that a test measures the peak of its own step.
class ResidentMemory final {
public:
    // Resident bytes now, and the peak since the last reset (or the start).
    static qint64 current();
    static qint64 peak();
    // Starts a new peak from the present; false when the kernel refuses.
    static bool resetPeak();
    // Whether resident figures tell anything: false under the address
    // sanitizer, whose allocator keeps freed memory in quarantine.
    static bool isMeaningful();
};

} // namespace halvane::test
