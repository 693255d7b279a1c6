// Decode and encode of a library cache. The decode is timed against a floor
// measured in the same run, the least any decoder does: one pass over the
// bytes that finds every token and string, and one build of the track list
// from tracks already decoded ("x_floor" is the decode's time over it).
#include "bench_support.h"
#include "bench_data.h"
#include "library/library_cache_file.h"
#include "library/library_cache.h"
#include "platform/executor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

using namespace halvane;
using halvane::bench::generatedLibrary;

namespace {

const QByteArray& encoded(int trackCount)
{
    static QHash<int, QByteArray> cache;
    auto it = cache.find(trackCount);
    if (it == cache.end())
        it = cache.insert(trackCount, LibraryCacheFile::encode(generatedLibrary(trackCount)));
    return *it;
}

// The bytes read once: strings (with their escapes) told from structure.
qsizetype scanTokens(const QByteArray& json)
{
    qsizetype tokens = 0;
    bool inString = false;
    for (const char* p = json.constBegin(), *end = json.constEnd(); p != end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            ++tokens;
        } else if (c == ',' || c == ':' || c == '{' || c == '[') {
            ++tokens;
        }
    }
    return tokens;
}

void Decode(benchmark::State& state)
{
    const QByteArray& json = encoded(int(state.range(0)));
    const std::optional<PersistedLibraryPayload> decoded = LibraryCacheFile::decode(json);
    if (!decoded) {
        state.SkipWithError("decode failed");
        return;
    }
    bench::timeAgainstFloor(state, [&] {
        benchmark::DoNotOptimize(scanTokens(json));
        QList<LibraryTrack> tracks;
        tracks.reserve(decoded->tracks.size());
        for (const LibraryTrack& track : decoded->tracks)
            tracks.append(track);
        benchmark::DoNotOptimize(tracks);
    }, [&] {
        auto payload = LibraryCacheFile::decode(json);
        benchmark::DoNotOptimize(payload);
    });
    state.SetBytesProcessed(state.iterations() * json.size());
}

void Encode(benchmark::State& state)
{
    const PersistedLibraryPayload payload = generatedLibrary(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryCacheFile::encode(payload));
}

// A save as the store makes it: the time the GUI thread spends handing the
// payload to the cache writer, next to the encode and atomic write that a
// save on the GUI thread costs ("x_floor", measured in the same iterations;
// the writer's own write is waited for outside the timing).
void SaveOffGuiThread(benchmark::State& state)
{
    const PersistedLibraryPayload payload = generatedLibrary(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("local_library_cache_v1.json"));
    SerialExecutor writes;
    LibraryCache writer(&writes);
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> onGuiThread{0};
    std::chrono::duration<double> inline_{0};
    for (auto _ : state) {
        const auto handOff = Clock::now();
        writer.save(path, payload);
        onGuiThread += Clock::now() - handOff;
        state.PauseTiming();
        writer.waitForDone();
        const auto direct = Clock::now();
        LibraryCacheFile::write(payload, path);
        inline_ += Clock::now() - direct;
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = inline_.count() * 1000.0 / double(state.iterations());
    state.counters["x_floor"] = onGuiThread.count() / inline_.count();
}

} // namespace

// Each iteration waits for two whole writes outside its timing: a few will do.
BENCHMARK(SaveOffGuiThread)->Arg(50'000)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(Decode)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return halvane::bench::runWithCoreApplication(argc, argv);
}
