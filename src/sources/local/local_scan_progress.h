#pragma once

#include <QString>

#include <functional>

namespace halvane {

// One progress report of a folder scan.
struct LocalScanProgress {
    QString phase;              // the phase title shown to the user
    int completed = 0;          // files finished so far in this phase
    int total = 0;              // files to read (0 while discovering)
    QString currentFileName;    // the file just finished, or empty

    bool operator==(const LocalScanProgress&) const = default;
};

// Receives the scan's progress reports on the scan's own thread.
using LocalScanProgressHandler = std::function<void(const LocalScanProgress&)>;

} // namespace halvane
