#pragma once

#include <QtGlobal>

namespace halvane::test {

// What this process has read so far.
class ProcessReads final {
public:
    // The bytes taken in through read() and its kin, sockets included
    // (`rchar` of /proc/self/io); -1 where the kernel does not say.
    static qint64 bytes();
    // The bytes given out through write() and its kin (`wchar`).
    static qint64 bytesWritten();
};

} // namespace halvane::test
