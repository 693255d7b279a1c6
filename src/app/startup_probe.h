#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace halvane {

// For measuring start-up only, and only when the environment variable
// HALVANE_STARTUP_PROBE is set: once the first window has been painted,
// prints one line to standard output and quits the application.
// The line holds the wall-clock time of that paint (nanoseconds since 1970),
// the milliseconds from `mainEntered` to it, and the resident and peak
// resident memory in KiB. With the value "idle", the memory is read after
// kIdleWaitMs more, once the start-up work has settled. With the value
// "records", the paint that counts is the first one after recordsShelved().
// Once a window has said what its first frame must show (requireShown), a
// paint of that window counts only when it shows it.
class StartupProbe final : public QObject {
public:
    static constexpr const char* kVariable = "HALVANE_STARTUP_PROBE";
    static constexpr int kIdleWaitMs = 2500;

    // Installs the probe on the application when the variable is set; the
    // probe lives as long as the application.
    static void installIfAsked(std::chrono::steady_clock::time_point mainEntered);
    // A "records" probe is installed: the caller tells it when the stage
    // first holds records.
    static bool waitsForRecords();
    // The shelf holds records now; the next paint is the one a "records"
    // probe reports.
    static void recordsShelved();
    // Paints of the window that holds `view` count only while `shows()`
    // holds (say, while the window's frame and controls are all in place);
    // paints of other windows are passed over from then on. Does nothing
    // without an installed probe.
    static void requireShown(QWidget* view, std::function<bool()> shows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupProbe(std::chrono::steady_clock::time_point mainEntered, bool waitForIdle, bool waitForRecords);
    void report();
    bool countsPaintOf(QWidget* window) const;

    static inline StartupProbe* s_installed = nullptr;

    std::chrono::steady_clock::time_point m_mainEntered;
    bool m_waitForIdle;
    bool m_waitForRecords;
    bool m_armed;
    QPointer<QWidget> m_requiredView;
    std::function<bool()> m_requiredShown;
    bool m_painted = false;
    qint64 m_paintEpochNs = 0;
    double m_mainToPaintMs = 0;
};

} // namespace halvane
