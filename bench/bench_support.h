#pragma once

#include "platform/heap_retention.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <sys/resource.h>
#include <time.h>

namespace halvane::bench {

// A square picture with a diagonal gradient, standing in for a cover.
inline QImage gradientImage(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(230, 90, 80));
    gradient.setColorAt(1, QColor(30, 40, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// CPU time of the whole process so far, every thread counted (work that Qt
// hands to its thread pools included), in seconds.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Context switches of the whole process so far, every thread counted.
inline double processContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_nvcsw) + double(usage.ru_nivcsw);
}

// The voluntary ones alone: a thread waiting (say, on helper threads), not
// one that other load on the machine took the processor from.
inline double processWaits()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_nvcsw);
}

// Times `subject` against `floor`, the least work that gives the same answer,
// one after the other in every iteration, so both see the same machine load.
// Only the subject counts as the benchmark's time; the counters "floor_ms"
// (mean floor time) and "x_floor" (subject time over floor time) report the
// ratio in the same run, "floor_cpu_ms" and "cpu_x_floor" the same for the
// CPU time of all the process's threads, and "switches", "floor_switches"
// and "switches_x_floor" for their context switches (the subject's and the
// floor's per iteration; the ratio counts a floor under one an iteration as
// one an iteration), and "waits", "floor_waits" and "waits_x_floor" the same
// for the voluntary ones. `setUp`, when given, runs untimed before the
// subject.
template <typename Floor, typename Subject, typename SetUp = void (*)()>
void timeAgainstFloor(benchmark::State& state, Floor floor, Subject subject, SetUp setUp = [] {})
{
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> floorTime{0};
    std::chrono::duration<double> subjectTime{0};
    double floorCpu = 0;
    double subjectCpu = 0;
    double floorSwitches = 0;
    double subjectSwitches = 0;
    double floorWaits = 0;
    double subjectWaits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double floorSwitchesStart = processContextSwitches();
        const double floorWaitsStart = processWaits();
        const double floorCpuStart = processCpuSeconds();
        const auto floorStart = Clock::now();
        floor();
        floorTime += Clock::now() - floorStart;
        floorCpu += processCpuSeconds() - floorCpuStart;
        floorSwitches += processContextSwitches() - floorSwitchesStart;
        floorWaits += processWaits() - floorWaitsStart;
        setUp();
        state.ResumeTiming();
        const double subjectSwitchesStart = processContextSwitches();
        const double subjectWaitsStart = processWaits();
        const double subjectCpuStart = processCpuSeconds();
        const auto subjectStart = Clock::now();
        subject();
        subjectTime += Clock::now() - subjectStart;
        subjectCpu += processCpuSeconds() - subjectCpuStart;
        subjectSwitches += processContextSwitches() - subjectSwitchesStart;
        subjectWaits += processWaits() - subjectWaitsStart;
    }
    const double iterations = double(state.iterations());
    state.counters["floor_ms"] = floorTime.count() * 1000.0 / iterations;
    state.counters["x_floor"] = floorTime.count() > 0 ? subjectTime.count() / floorTime.count() : 0.0;
    state.counters["floor_cpu_ms"] = floorCpu * 1000.0 / iterations;
    state.counters["cpu_x_floor"] = floorCpu > 0 ? subjectCpu / floorCpu : 0.0;
    state.counters["switches"] = subjectSwitches / iterations;
    state.counters["floor_switches"] = floorSwitches / iterations;
    state.counters["switches_x_floor"] = subjectSwitches / std::max(iterations, floorSwitches);
    state.counters["waits"] = subjectWaits / iterations;
    state.counters["floor_waits"] = floorWaits / iterations;
    state.counters["waits_x_floor"] = subjectWaits / std::max(iterations, floorWaits);
}

// Runs the registered benchmarks with the C heap set up as the application
// sets it first thing in its main: freed memory kept for reuse.
inline int runKeepingFreedHeap(int argc, char** argv)
{
    HeapRetention::keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Runs the registered benchmarks inside a core application.
inline int runWithCoreApplication(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Runs the registered benchmarks inside an application of type App
// (QGuiApplication or QApplication), offscreen unless the caller chose a
// platform.
template <typename App>
int runWithApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int runWithGuiApplication(int argc, char** argv) { return runWithApplication<QGuiApplication>(argc, argv); }
inline int runWithWidgetsApplication(int argc, char** argv) { return runWithApplication<QApplication>(argc, argv); }

} // namespace halvane::bench
