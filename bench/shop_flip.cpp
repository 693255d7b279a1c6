// One step of the record shop's stage as the user sees it: the application
// on a shown window of an X server (DISPLAY; Xvfb will do, xdotool sends the
// keys), next to its floor, bench_flip_floor (the start-up floors' window at
// the shop's size, whose eleven cards a step moves with the same spring,
// drawn affine from pictures baked once). Each is launched on its own home
// (a cached local library of 2,400 tracks without cover addresses, their
// lyrics looked up; the flip sound as a user has it, on, or turned off for
// the second row), focused, with the pointer over the
// window (so the shop shows its arrows), left to settle, and then stepped as
// a user steps: kFlips presses of the right arrow key, sent through the X
// server, kPauseMs apart, and kTailMs after the last for the step to come to
// rest. Over that stretch the benchmark reads every thread of the process
// from /proc/<pid>/task (run time from schedstat, context switches from
// status), thread pool helpers that come and go included, and reports per
// step: "cpu_ms", "switches" (all), "waits" (voluntary: a thread waiting,
// say for a helper, or idle until the next event) and "preempted"
// (involuntary), the floor's with "floor_", and the app's over the floor's
// as "cpu_x_floor", "switches_x_floor" and "waits_x_floor" (sums over the
// rounds; the app goes first in every other round). HALVANE_FLIP_APP names
// another build of the app to measure against the same floor.
//
// The sound plays into a PulseAudio server of the benchmark's own whose one
// sink is a null sink (started for the run; the server's own work is not
// counted), so the app's stream, its thread and its wake-ups are measured
// as on a desktop; the row with the sound needs `pulseaudio`.
#include "bench_app_home.h"
#include "bench_data.h"
#include "bench_support.h"
#include "media/lyrics_cache_file.h"
#include "media/lyrics_fetcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>

using namespace halvane;

namespace {

constexpr int kTracks = 2'400;
constexpr int kFlips = 20;
constexpr int kPauseMs = 800;
constexpr int kTailMs = 2'000;
constexpr int kSettleMs = 4'000;
constexpr int kPollMs = 40;

// One thread's counts so far.
struct ThreadCounts {
    double runNs = 0;
    double waits = 0;
    double preempted = 0;
};

std::optional<ThreadCounts> readThread(const QString& taskDir)
{
    QFile schedstat(taskDir + QStringLiteral("/schedstat"));
    QFile status(taskDir + QStringLiteral("/status"));
    if (!schedstat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    ThreadCounts counts;
    counts.runNs = schedstat.readAll().split(' ').value(0).toDouble();
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            counts.waits = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        else if (line.startsWith("nonvoluntary_ctxt_switches:"))
            counts.preempted = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    return counts;
}

// Every thread of a process over a stretch of time: the counts at the start
// and the latest read of each thread, so a helper that ends within the
// stretch still counts up to the last read (reads come every kPollMs).
class ProcessThreads {
public:
    explicit ProcessThreads(qint64 pid) : m_dir(QStringLiteral("/proc/%1/task").arg(pid)) {}

    void start()
    {
        m_start.clear();
        m_latest.clear();
        read(m_start);
        m_latest = m_start;
    }
    void poll() { read(m_latest); }
    // Pauses `ms` milliseconds, reading the threads meanwhile.
    void pollFor(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            QThread::msleep(std::min<qint64>(kPollMs, ms - waited.elapsed()));
            poll();
        }
    }
    ThreadCounts total() const
    {
        ThreadCounts sum;
        for (const auto& [tid, latest] : m_latest) {
            const auto begun = m_start.find(tid);
            const ThreadCounts from = begun == m_start.end() ? ThreadCounts{} : begun->second;
            sum.runNs += latest.runNs - from.runNs;
            sum.waits += latest.waits - from.waits;
            sum.preempted += latest.preempted - from.preempted;
        }
        return sum;
    }

private:
    void read(std::map<int, ThreadCounts>& into) const
    {
        for (const QString& tid : QDir(m_dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (const auto counts = readThread(m_dir + u'/' + tid))
                into[tid.toInt()] = *counts;
        }
    }

    QString m_dir;
    std::map<int, ThreadCounts> m_start;
    std::map<int, ThreadCounts> m_latest;
};

QString xdotool(const QStringList& arguments, int timeoutMs = 30'000)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A PulseAudio server of our own with one null sink, for as long as it
// lives; `address()` is empty when none could be started.
class PrivatePulse {
public:
    PrivatePulse()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_dir.isValid())
            return;
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile config(m_dir.filePath(QStringLiteral("null.pa")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("load-module module-native-protocol-unix auth-anonymous=1\n"
                     "load-module module-null-sink sink_name=bench rate=48000\n"
                     "set-default-sink bench\n");
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_server.setProcessEnvironment(env);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(program, {QStringLiteral("-n"), QStringLiteral("-F"), config.fileName(),
                                 QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--daemonize=no")});
        const QString socket = runtime + QStringLiteral("/pulse/native");
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(socket) && m_server.state() != QProcess::NotRunning && waited.elapsed() < 15'000)
            m_server.waitForFinished(50);
        if (QFile::exists(socket))
            m_address = QStringLiteral("unix:") + socket;
    }
    ~PrivatePulse()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10'000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_address;
};

// A home with a cached local library; the flip sound as the user left it
// (on) or turned off.
struct Home : bench::AppHome {
    Home(bool sound, QString pulseServer) : m_pulseServer(std::move(pulseServer))
    {
        // Without cover addresses: the records show their drawn placeholders,
        // and no step starts a download.
        PersistedLibraryPayload library = bench::generatedLibrary(kTracks);
        // Every track's lyrics already looked up (and missed) today: no
        // background lookups while the steps are measured.
        LyricsDiskPayload lyrics;
        const double now = double(QDateTime::currentSecsSinceEpoch());
        for (LibraryTrack& track : library.tracks) {
            track.coverURL.reset();
            lyrics.misses.insert(LyricsFetcher::cacheKey(track.title, track.artist), now);
        }
        writeLocalLibrary(library);
        LyricsCacheFile::write(path(QStringLiteral("data/Halvane/")) + QLatin1String(LyricsCacheFile::kFileName), lyrics);
        if (!sound) {
            QSettings preferences(preferencesFile(), QSettings::IniFormat);
            preferences.setValue(QStringLiteral("sd.flipSound"), false);
            preferences.sync();
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = AppHome::environment(true);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (m_pulseServer.isEmpty())
            env.remove(QStringLiteral("PULSE_SERVER"));
        else
            env.insert(QStringLiteral("PULSE_SERVER"), m_pulseServer);
        return env;
    }

    QString m_pulseServer;
};

// Launches `program` on its own home, steps it kFlips times and returns the
// counts of all its threads over the steps, or nothing when its window did
// not show.
std::optional<ThreadCounts> flips(const QString& program, bool sound, const QString& pulseServer)
{
    const Home home(sound, pulseServer);
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted())
        return std::nullopt;
    const auto stop = qScopeGuard([&] {
        process.terminate();
        if (!process.waitForFinished(10'000)) {
            process.kill();
            process.waitForFinished();
        }
    });
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(process.processId())})
                               .split(u'\n')
                               .value(0);
    if (window.isEmpty())
        return std::nullopt;
    ProcessThreads threads(process.processId());
    threads.pollFor(kSettleMs);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    // The pointer rests over the window, below the cards.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("560"),
             QStringLiteral("560")});
    threads.pollFor(1'000);
    threads.start();
    for (int flip = 0; flip < kFlips; ++flip) {
        xdotool({QStringLiteral("key"), QStringLiteral("Right")});
        threads.pollFor(kPauseMs);
    }
    threads.pollFor(kTailMs);
    if (process.state() != QProcess::Running)
        return std::nullopt;
    return threads.total();
}

// The application measured: the one built with the benchmark, or another
// build of it named by HALVANE_FLIP_APP (to compare two builds against the
// same floor).
QString applicationPath()
{
    const QString other = qEnvironmentVariable("HALVANE_FLIP_APP");
    return other.isEmpty() ? QStringLiteral(HALVANE_EXECUTABLE) : other;
}

void ShopFlip(benchmark::State& state, bool sound)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display (DISPLAY), e.g. Xvfb :N -screen 0 1440x900x24");
        return;
    }
    const PrivatePulse pulse;
    if (sound && pulse.address().isEmpty()) {
        state.SkipWithError("needs pulseaudio, for the sound's own server");
        return;
    }
    ThreadCounts app;
    ThreadCounts floor;
    int round = 0;
    for (auto _ : state) {
        const bool appFirst = round++ % 2 == 0;
        std::optional<ThreadCounts> a, f;
        if (appFirst)
            a = flips(applicationPath(), sound, pulse.address());
        f = flips(QStringLiteral(FLIP_FLOOR_EXECUTABLE), sound, pulse.address());
        if (!appFirst)
            a = flips(applicationPath(), sound, pulse.address());
        if (!a || !f) {
            state.SkipWithError("a window did not show, or its program ended");
            return;
        }
        for (auto [sum, one] : {std::pair{&app, &*a}, std::pair{&floor, &*f}}) {
            sum->runNs += one->runNs;
            sum->waits += one->waits;
            sum->preempted += one->preempted;
        }
    }
    const double steps = double(kFlips) * double(state.iterations());
    auto& c = state.counters;
    c["cpu_ms"] = app.runNs / 1e6 / steps;
    c["floor_cpu_ms"] = floor.runNs / 1e6 / steps;
    c["cpu_x_floor"] = floor.runNs > 0 ? app.runNs / floor.runNs : 0.0;
    c["switches"] = (app.waits + app.preempted) / steps;
    c["floor_switches"] = (floor.waits + floor.preempted) / steps;
    c["switches_x_floor"] = (app.waits + app.preempted) / std::max(1.0, floor.waits + floor.preempted);
    c["waits"] = app.waits / steps;
    c["floor_waits"] = floor.waits / steps;
    c["waits_x_floor"] = app.waits / std::max(1.0, floor.waits);
    c["preempted"] = app.preempted / steps;
    c["floor_preempted"] = floor.preempted / steps;
}

} // namespace

BENCHMARK_CAPTURE(ShopFlip, default_sound, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(ShopFlip, sound_off, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) { return halvane::bench::runWithCoreApplication(argc, argv); }
