#pragma once

#include <QByteArray>

namespace halvane::test {

// The files mapped into this process (/proc/self/maps): which libraries and
// plugins a step has loaded.
class MappedFiles final {
public:
    // Whether the path of a mapped file holds `part` (say "/imageformats/"
    // for any image format plugin); false when the list cannot be read.
    static bool anyPathContains(const QByteArray& part);
};

} // namespace halvane::test
