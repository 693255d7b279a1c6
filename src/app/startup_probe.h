#pragma once

#include <QObject>

#include <chrono>

namespace halvane {

// For measuring start-up only, and only when the environment variable
// HALVANE_STARTUP_PROBE is set: once the first window has been painted,
// prints one line to standard output and quits the application.
// The line holds the wall-clock time of that paint (nanoseconds since 1970),
// the milliseconds from `mainEntered` to it, and the resident and peak
// resident memory in KiB. With the value "idle", the memory is read after
// kIdleWaitMs more, once the start-up work has settled.
class StartupProbe final : public QObject {
public:
    static constexpr const char* kVariable = "HALVANE_STARTUP_PROBE";
    static constexpr int kIdleWaitMs = 2500;

    // Installs the probe on the application when the variable is set; the
    // probe lives as long as the application.
    static void installIfAsked(std::chrono::steady_clock::time_point mainEntered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupProbe(std::chrono::steady_clock::time_point mainEntered, bool waitForIdle);
    void report();

    std::chrono::steady_clock::time_point m_mainEntered;
    bool m_waitForIdle;
    bool m_painted = false;
    qint64 m_paintEpochNs = 0;
    double m_mainToPaintMs = 0;
};

} // namespace halvane
