#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace halvane {

// For measuring start-up only, and only when the environment variable
// HALVANE_STARTUP_PROBE is set: once the first window frame that shows what
// is asked has reached the display, prints one line to standard output and
// quits the application.
// The line holds the wall-clock time of that frame (nanoseconds since 1970),
// the milliseconds from `mainEntered` to it, and the resident and peak
// resident memory in KiB. With the value "idle", the memory is read after
// kIdleWaitMs more, once the start-up work has settled; with "settled",
// after kSettledWaitMs, once the background work that waits a few seconds
// after start-up (the lyrics prefetch) has begun too. With the value
// "records", the frame that counts is the first one that draws records: the
// first after recordsShelved(), or the first after which the test given to
// requireRecordsDrawn() holds. Once a window has said what its first frame
// must show (requireShown), a frame of that window counts only when it
// shows it.
//
// A frame is judged once it has been painted and handed to the window
// system, from the event loop, ahead of other queued work. On X11 its time
// is taken once the X server has received it (after a round trip that the
// server answers only when it has handled every earlier request, the
// frame's image among them), so that a program and its floor are timed on
// the frame as the server shows it.
class StartupProbe final : public QObject {
public:
    static constexpr const char* kVariable = "HALVANE_STARTUP_PROBE";
    static constexpr int kIdleWaitMs = 2500;
    static constexpr int kSettledWaitMs = 20'000;

    // Installs the probe on the application when the variable is set; the
    // probe lives as long as the application.
    static void installIfAsked(std::chrono::steady_clock::time_point mainEntered);
    // Records are drawn from the next frame on (for a window that draws
    // them as soon as it has them).
    static void recordsShelved();
    // A frame counts for a "records" probe once `drawn()` holds after it
    // (say, a card of the stage drawn not wholly transparent).
    static void requireRecordsDrawn(std::function<bool()> drawn);
    // Frames of the window that holds `view` count only while `shows()`
    // holds after them (say, while the window's frame and controls are all
    // in place); frames of other windows are passed over from then on. Does
    // nothing without an installed probe.
    static void requireShown(QWidget* view, std::function<bool()> shows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    StartupProbe(std::chrono::steady_clock::time_point mainEntered, int reportDelayMs, bool waitForRecords);
    bool watchesFramesOf(QWidget* window) const;
    bool frameShowsWhatIsAsked() const;
    void frameDone();
    void report();

    static inline StartupProbe* s_installed = nullptr;

    std::chrono::steady_clock::time_point m_mainEntered;
    int m_reportDelayMs;   // from the frame to the report
    bool m_waitForRecords;
    bool m_recordsShelved = false;
    bool m_shelvedBeforeFrame = false;
    std::function<bool()> m_recordsDrawn;
    QPointer<QWidget> m_requiredView;
    std::function<bool()> m_requiredShown;
    bool m_frameCheckPosted = false;
    bool m_timed = false;
    qint64 m_paintEpochNs = 0;
    double m_mainToPaintMs = 0;
};

} // namespace halvane
