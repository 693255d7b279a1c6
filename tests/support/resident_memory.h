#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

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

    // How far the resident memory rose above its level before `step`, at its
    // peak while `step` ran; none where the figures tell nothing.
    static std::optional<qint64> peakGrowthDuring(const std::function<void()>& step);
};

} // namespace halvane::test
