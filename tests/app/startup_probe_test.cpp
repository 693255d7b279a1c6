#include "app/startup_probe.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace halvane {
namespace {

// Runs the event loop until the probe has reported and ended the
// application; false when it has not within a generous limit.
bool runUntilTheProbeEnds()
{
    QEventLoop loop;
    bool limitReached = false;
    QTimer::singleShot(30'000, &loop, [&] {
        limitReached = true;
        loop.quit();
    });
    loop.exec();
    return !limitReached;
}

// In a child process of its own: the probe quits the application once it
// reports, which no later test of this program should see.
void probePassesOverPaintsUntilTheViewShowsItsFrame()
{
    qputenv(StartupProbe::kVariable, "paint");
    StartupProbe::installIfAsked(std::chrono::steady_clock::now());
    QWidget other;
    other.resize(80, 60);
    QWidget window;
    window.resize(120, 80);
    auto* view = new QWidget(&window);
    bool framed = false;
    StartupProbe::requireShown(view, [&] { return framed; });

    testing::internal::CaptureStdout();
    other.show();   // another window's paints never count
    window.show();
    QTest::qWait(200);
    const std::string unframed = testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    framed = true;
    window.update();
    const bool ended = runUntilTheProbeEnds();
    const std::string reported = testing::internal::GetCapturedStdout();
    const bool ok = ended && unframed.empty() && reported.find("main-to-paint-ms=") != std::string::npos;
    std::fprintf(stderr, "%s", ok ? "timed the framed paint" : ("wrong: [" + unframed + "] [" + reported + "]").c_str());
    std::exit(0);
}

TEST(StartupProbeTest, PaintsOfAWindowNotShowingItsFrameAreNotTimed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // the test program runs Qt's threads
    EXPECT_EXIT(probePassesOverPaintsUntilTheViewShowsItsFrame(), testing::ExitedWithCode(0), "timed the framed paint$");
}

// A "records" probe passes over the frames in which the records are not
// drawn yet (say, cards still transparent at the start of their entrance),
// judging each frame once it has been painted.
void recordsProbeWaitsForAFrameThatDrawsThem()
{
    qputenv(StartupProbe::kVariable, "records");
    StartupProbe::installIfAsked(std::chrono::steady_clock::now());
    QWidget window;
    window.resize(120, 80);
    int frames = 0;
    bool drawnInLastFrame = false;
    bool drawing = false;
    class Stage final : public QWidget {
    public:
        std::function<void()> onPaint;
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { onPaint(); }
    };
    auto* stage = new Stage(&window);
    stage->resize(120, 80);
    stage->onPaint = [&] {
        ++frames;
        drawnInLastFrame = drawing;
    };
    StartupProbe::requireShown(stage, [] { return true; });
    StartupProbe::requireRecordsDrawn([&] { return drawnInLastFrame; });

    testing::internal::CaptureStdout();
    window.show();
    QTest::qWait(200);
    window.update();
    QTest::qWait(200);
    const std::string transparent = testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    drawing = true;
    window.update();
    const bool ended = runUntilTheProbeEnds();
    const std::string reported = testing::internal::GetCapturedStdout();
    const bool ok = ended && frames >= 2 && transparent.empty() && reported.find("main-to-paint-ms=") != std::string::npos;
    std::fprintf(stderr, "%s", ok ? "timed the frame with records" : ("wrong: [" + transparent + "] [" + reported + "]").c_str());
    std::exit(0);
}

TEST(StartupProbeTest, RecordsAreTimedOnTheFirstFrameThatDrawsThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(recordsProbeWaitsForAFrameThatDrawsThem(), testing::ExitedWithCode(0), "timed the frame with records$");
}

} // namespace
} // namespace halvane
