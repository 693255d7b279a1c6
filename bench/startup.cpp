// Start-up of the application to its first painted shop window, next to a
// one-window program on the same libraries (bench_bare_window, the floor: a
// process that starts Qt and paints Chinese and Latin text and one card),
// launched one after the other in every iteration on the same platform
// plugin. Homes: no library, a 20,000-track and a 100,000-track library
// cache, and the 20,000 tracks with a lyrics cache of 20,000 keys x 40 lines
// (about 50 MB); and, as a first import leaves a home, 20,000 and 100,000
// tracks with a generated cover on every record and no lyrics looked up.
//
// Counters: "paint_<size>_x_floor" is launch-to-first-paint time at each
// library size over that of the floor launched next to it (before it in
// one round, after it in the next), as the
// median of the rounds' ratios with "_lo" and "_hi" (the app's probe times
// the first frame that shows the shop's frame: its bars around the shelf,
// the transport's buttons drawn, or the onboarding without a shelf);
// "paint_<size>_x_tracks_floor" is the same first frame over the records
// frame of bench_records_floor (below), a floor that holds the same decoded
// tracks;
// "records_<size>_x_floor" is
// launch to the first paint with records on the stage (probe "records", 20,000
// and 100,000 tracks: the first frame that draws a card not wholly
// transparent, its entrance begun) over the same for bench_records_floor, the floor's
// window painting the records a thread started in its main() decodes and
// shelves from the same cache file, as the median of the rounds' ratios
// (launched back to back in each round), with the least and the greatest as
// "_lo" and "_hi"; "records_x_shelf_floor" compares the 20,000-track records
// paint with launch to done of bench_shelf_floor, which decodes and shelves
// the same file without a window. "tracks_x_bare" is the 20,000-track paint ratio,
// "x_bare_main" the same from main(); "x_no_lyrics" compares the lyrics home
// with the plain 20,000-track one.
// Memory is read 2.5 s after the paint. "idle_<size>_x_floor" is the app's
// resident memory at 20,000 and 100,000 tracks over bench_library_floor's,
// the floor's window holding the same library decoded and shelved, texts
// shared where equal (median of three launches each);
// "settled_covered_<size>_x_floor" is the same in the homes with covers,
// read 20 s after the paint (the lyrics prefetch, 3 s after start-up, is
// under way by then), the floor read as long after. Read once per home:
// "rss_budget" is the resident memory over 1.5 x the bare program's plus 2 x
// the library cache file (at most 1 meets the goal); "lyrics_peak_x_file" is the peak memory
// the lyrics cache adds, over its file size (at most 3 meets the goal).
//
// The application runs with HALVANE_STARTUP_PROBE, with every web service
// pointed at a closed local port and no tools or scripts: on the X server of
// the benchmark's DISPLAY when it has one ("on_x" 1), where app and floors
// alike are timed on the frame as the X server has received it, else
// offscreen. HALVANE_BENCH_ROUNDS sets the rounds (21 by default).
#include "bench_app_home.h"
#include "bench_support.h"
#include "app/startup_probe.h"
#include "bench_data.h"
#include "media/generated_cover_painter.h"
#include "media/lyrics_cache_file.h"
#include "media/online_cover_lookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace halvane;

namespace {

constexpr int kTrackCount = 20'000;
constexpr int kLargeTrackCount = 100'000;
constexpr int kLyricsKeys = 20'000;
constexpr int kLinesPerKey = 40;

// --- the measuring side -----------------------------------------------------

bool onX()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

// Rounds of launches: HALVANE_BENCH_ROUNDS when set (for a quick look),
// else 21.
int rounds()
{
    const int asked = qEnvironmentVariableIntValue("HALVANE_BENCH_ROUNDS");
    return asked > 0 ? asked : 21;
}

struct Report {
    double launchToPaintMs = 0;
    double mainToPaintMs = 0;
    double rssMiB = 0;
    double peakMiB = 0;
};

// A home for one kind of launch, with what was written into it.
struct Home : bench::AppHome {
    qint64 libraryBytes = 0;
    QString libraryFile;
    qint64 lyricsBytes = 0;

    QProcessEnvironment environment(const QByteArray& probe) const
    {
        // On the X server of the bench's own display when it has one (the
        // frames are then timed as that server receives them), else offscreen.
        QProcessEnvironment env = AppHome::environment(onX());
        env.insert(QString::fromLatin1(StartupProbe::kVariable), QString::fromLatin1(probe));
        return env;
    }
};

// Gives every record of `library` a generated cover in the home's local
// covers folder, as the first import's cover run leaves them: each track's
// cover address is the file of its record. The pictures are drawn by the
// application's painter; records share kDrawnCovers of them through hard
// links, so that a large library is quick to make.
constexpr int kDrawnCovers = 12;

void coverEveryRecord(const Home& home, PersistedLibraryPayload& library)
{
    const QString folder = home.path(QStringLiteral("cache/Halvane/") + QString::fromUtf16(OnlineCoverLookup::kLocalCoversFolder));
    QDir().mkpath(folder);
    QStringList drawn;
    for (int i = 0; i < kDrawnCovers; ++i) {
        drawn.append(folder + QStringLiteral("/drawn-%1.jpg").arg(i));
        GeneratedCoverPainter::render(QStringLiteral("Album %1").arg(i), QStringLiteral("Artist %1/逃跑计划").arg(i))
            .save(drawn.last(), "JPG", OnlineCoverLookup::kGeneratedJpegQuality);
    }
    QHash<QString, QString> addresses;
    for (LibraryTrack& track : library.tracks) {
        const QString key = albumKey(track);
        auto address = addresses.find(key);
        if (address == addresses.end()) {
            const QString file = folder + u'/' + OnlineCoverLookup::generatedFileName(key);
            ::link(QFile::encodeName(drawn.at(addresses.size() % kDrawnCovers)).constData(),
                   QFile::encodeName(file).constData());
            address = addresses.insert(key, QUrl::fromLocalFile(file).toString());
        }
        track.coverURL = *address;
    }
}

// `covered`: a home as a first import leaves it, a generated cover on every
// record (and, as there, no lyrics looked up yet).
std::unique_ptr<Home> makeHome(int trackCount, bool withLyrics, bool covered = false)
{
    auto home = std::make_unique<Home>();
    if (trackCount > 0) {
        PersistedLibraryPayload library = bench::generatedLibrary(trackCount);
        if (covered)
            coverEveryRecord(*home, library);
        home->libraryFile = home->writeLocalLibrary(library);
        home->libraryBytes = QFileInfo(home->libraryFile).size();
    }
    if (withLyrics) {
        LyricsDiskPayload lyrics;
        for (int k = 0; k < kLyricsKeys; ++k) {
            QList<LyricLine> lines;
            for (int j = 0; j < kLinesPerKey; ++j)
                lines.append({j, j * 4.25 + 0.01 * (k % 100), QStringLiteral("夜空中最亮的星 照亮我前行 %1").arg(j)});
            lyrics.lyrics.insert(QStringLiteral("歌曲 %1::歌手 %2").arg(k).arg(k % 300), lines);
        }
        const QString file = home->path("data/Halvane/lyrics_cache_v1.json");
        LyricsCacheFile::write(file, lyrics);
        home->lyricsBytes = QFileInfo(file).size();
    }
    return home;
}

std::optional<Report> launch(const QString& program, const QStringList& arguments, const Home& home,
                             const QByteArray& probe)
{
    QProcess process;
    process.setProcessEnvironment(home.environment(probe));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 launchedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
    process.start(program, arguments);
    if (!process.waitForFinished(60'000))
        return std::nullopt;
    Report report;
    qint64 paintNs = 0;
    for (const QByteArray& field : process.readAllStandardOutput().trimmed().split(' ')) {
        const QList<QByteArray> pair = field.split('=');
        if (pair.size() != 2)
            continue;
        if (pair[0] == "first-paint-epoch-ns")
            paintNs = pair[1].toLongLong();
        else if (pair[0] == "main-to-paint-ms")
            report.mainToPaintMs = pair[1].toDouble();
        else if (pair[0] == "rss-kib")
            report.rssMiB = pair[1].toDouble() / 1024.0;
        else if (pair[0] == "peak-rss-kib")
            report.peakMiB = pair[1].toDouble() / 1024.0;
    }
    if (paintNs == 0)
        return std::nullopt;
    report.launchToPaintMs = double(paintNs - launchedNs) / 1e6;
    return report;
}

std::optional<Report> launchBare(const Home& home, const QByteArray& probe)
{
    return launch(QStringLiteral(BARE_WINDOW_EXECUTABLE), {}, home, probe);
}

std::optional<Report> launchApp(const Home& home, const QByteArray& probe)
{
    return launch(QStringLiteral(HALVANE_EXECUTABLE), {}, home, probe);
}

std::optional<Report> launchRecordsFloor(const Home& home)
{
    return launch(QStringLiteral(RECORDS_FLOOR_EXECUTABLE), {home.libraryFile}, home, "records");
}

// A floor's launch and the app's, back to back: which goes first alternates
// from round to round, so that neither always follows the same launch.
template <typename Floor, typename App>
std::pair<std::optional<Report>, std::optional<Report>> launchPair(bool floorFirst, Floor floor, App app)
{
    if (floorFirst) {
        std::optional<Report> floorReport = floor();
        return {floorReport, app()};
    }
    std::optional<Report> appReport = app();
    return {floor(), appReport};
}

// The median, least and greatest of paired rounds' ratios as "<name>",
// "<name>_lo" and "<name>_hi".
void countRatios(benchmark::State& state, const std::string& name, std::vector<double> ratios)
{
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    state.counters[name] = ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    state.counters[name + "_lo"] = ratios.front();
    state.counters[name + "_hi"] = ratios.back();
}

std::optional<Report> launchShelfFloor(const Home& home)
{
    return launch(QStringLiteral(SHELF_FLOOR_EXECUTABLE), {home.libraryFile}, home, "paint");
}

// Idle memory on a library: the app's, and that of bench_library_floor, the
// floor's window holding the same cache file's tracks and records as decoded
// and shelved (texts shared where equal). Each is the median of
// kIdleRounds launches: "idle_<size>_mib", "idle_floor_<size>_mib" and
// their ratio "idle_<size>_x_floor". False when a launch gave no report.
constexpr int kIdleRounds = 3;

std::optional<double> medianIdleMiB(const QString& program, const QStringList& arguments, const Home& home,
                                    const QByteArray& probe)
{
    std::vector<double> rss;
    for (int round = 0; round < kIdleRounds; ++round) {
        const auto report = launch(program, arguments, home, probe);
        if (!report)
            return std::nullopt;
        rss.push_back(report->rssMiB);
    }
    std::sort(rss.begin(), rss.end());
    return rss[rss.size() / 2];
}

// `name`: "idle" (read 2.5 s after the first frame) or "settled" (20 s
// after, the lyrics prefetch begun), also the start-up probe's value.
bool countIdleMemory(benchmark::State& state, const Home& home, const std::string& size,
                     const std::string& name = "idle")
{
    const QByteArray probe = QByteArray::fromStdString(name);
    const auto app = medianIdleMiB(QStringLiteral(HALVANE_EXECUTABLE), {}, home, probe);
    const auto floor = medianIdleMiB(QStringLiteral(LIBRARY_FLOOR_EXECUTABLE), {home.libraryFile}, home, probe);
    if (!app || !floor)
        return false;
    state.counters[name + "_" + size + "_mib"] = *app;
    state.counters[name + "_floor_" + size + "_mib"] = *floor;
    state.counters[name + "_" + size + "_x_floor"] = *app / *floor;
    return true;
}

void Startup(benchmark::State& state)
{
    const auto bareHome = makeHome(0, false);
    const auto libraryHome = makeHome(kTrackCount, false);
    const auto largeHome = makeHome(kLargeTrackCount, false);
    const auto lyricsHome = makeHome(kTrackCount, true);
    const auto coveredHome = makeHome(kTrackCount, false, true);
    const auto coveredLargeHome = makeHome(kLargeTrackCount, false, true);
    Report bare, empty, library, large, lyrics, records, shelfFloor;
    std::vector<double> paint0Ratios, paint20kRatios, paint100kRatios, records20kRatios, records100kRatios;
    std::vector<double> paint20kTracksRatios, paint100kTracksRatios;
    int runs = 0;
    for (auto _ : state) {
        // Each first paint is paired with a floor launched next to it.
        const bool floorFirst = runs % 2 == 0;
        const auto bare0 = [&] { return launchBare(*bareHome, "paint"); };
        const auto [b, e] = launchPair(floorFirst, bare0, [&] { return launchApp(*bareHome, "paint"); });
        const auto [b20k, l] = launchPair(floorFirst, bare0, [&] { return launchApp(*libraryHome, "paint"); });
        const auto [b100k, g] = launchPair(floorFirst, bare0, [&] { return launchApp(*largeHome, "paint"); });
        const auto y = launchApp(*lyricsHome, "paint");
        const auto [w, r] = launchPair(floorFirst, [&] { return launchRecordsFloor(*libraryHome); },
                                       [&] { return launchApp(*libraryHome, "records"); });
        const auto [wl, rl] = launchPair(floorFirst, [&] { return launchRecordsFloor(*largeHome); },
                                         [&] { return launchApp(*largeHome, "records"); });
        const auto f = launchShelfFloor(*libraryHome);
        if (!b || !e || !b20k || !l || !b100k || !g || !y || !r || !w || !rl || !wl || !f) {
            state.SkipWithError("a launch gave no report");
            return;
        }
        for (auto [sum, one] : {std::pair{&bare, &*b}, std::pair{&empty, &*e}, std::pair{&library, &*l},
                                std::pair{&large, &*g}, std::pair{&lyrics, &*y}, std::pair{&records, &*r},
                                std::pair{&shelfFloor, &*f}}) {
            sum->launchToPaintMs += one->launchToPaintMs;
            sum->mainToPaintMs += one->mainToPaintMs;
            sum->peakMiB = std::max(sum->peakMiB, one->peakMiB);
        }
        paint0Ratios.push_back(e->launchToPaintMs / b->launchToPaintMs);
        paint20kRatios.push_back(l->launchToPaintMs / b20k->launchToPaintMs);
        paint100kRatios.push_back(g->launchToPaintMs / b100k->launchToPaintMs);
        paint20kTracksRatios.push_back(l->launchToPaintMs / w->launchToPaintMs);
        paint100kTracksRatios.push_back(g->launchToPaintMs / wl->launchToPaintMs);
        records20kRatios.push_back(r->launchToPaintMs / w->launchToPaintMs);
        records100kRatios.push_back(rl->launchToPaintMs / wl->launchToPaintMs);
        ++runs;
    }
    const auto bareIdle = launchBare(*bareHome, "idle");
    const auto libraryIdle = launchApp(*libraryHome, "idle");
    const auto lyricsIdle = launchApp(*lyricsHome, "idle");
    if (!bareIdle || !libraryIdle || !lyricsIdle || !countIdleMemory(state, *libraryHome, "20k")
        || !countIdleMemory(state, *largeHome, "100k")
        || !countIdleMemory(state, *coveredHome, "covered_20k", "settled")
        || !countIdleMemory(state, *coveredLargeHome, "covered_100k", "settled")) {
        state.SkipWithError("an idle launch gave no report");
        return;
    }
    auto& c = state.counters;
    c["on_x"] = onX() ? 1 : 0;
    c["bare_ms"] = bare.launchToPaintMs / runs;
    c["paint_0_ms"] = empty.launchToPaintMs / runs;
    c["paint_20k_ms"] = library.launchToPaintMs / runs;
    c["paint_100k_ms"] = large.launchToPaintMs / runs;
    countRatios(state, "paint_0_x_floor", paint0Ratios);
    countRatios(state, "paint_20k_x_floor", paint20kRatios);
    countRatios(state, "paint_100k_x_floor", paint100kRatios);
    countRatios(state, "paint_20k_x_tracks_floor", paint20kTracksRatios);
    countRatios(state, "paint_100k_x_tracks_floor", paint100kTracksRatios);
    c["records_20k_ms"] = records.launchToPaintMs / runs;
    c["shelf_floor_ms"] = shelfFloor.launchToPaintMs / runs;
    c["records_x_shelf_floor"] = records.launchToPaintMs / shelfFloor.launchToPaintMs;
    countRatios(state, "records_20k_x_floor", records20kRatios);
    countRatios(state, "records_100k_x_floor", records100kRatios);
    c["tracks_ms"] = library.launchToPaintMs / runs;
    c["lyrics_ms"] = lyrics.launchToPaintMs / runs;
    c["tracks_x_bare"] = library.launchToPaintMs / bare.launchToPaintMs;
    c["lyrics_x_bare"] = lyrics.launchToPaintMs / bare.launchToPaintMs;
    c["tracks_x_bare_main"] = library.mainToPaintMs / bare.mainToPaintMs;
    c["lyrics_x_bare_main"] = lyrics.mainToPaintMs / bare.mainToPaintMs;
    c["lyrics_x_no_lyrics"] = lyrics.launchToPaintMs / library.launchToPaintMs;
    c["bare_rss_mib"] = bareIdle->rssMiB;
    c["tracks_rss_mib"] = libraryIdle->rssMiB;
    c["tracks_x_bare_rss"] = libraryIdle->rssMiB / bareIdle->rssMiB;
    const double libraryMiB = double(libraryHome->libraryBytes) / (1024.0 * 1024.0);
    c["rss_budget"] = libraryIdle->rssMiB / (1.5 * bareIdle->rssMiB + 2 * libraryMiB);
    const double lyricsMiB = double(lyricsHome->lyricsBytes) / (1024.0 * 1024.0);
    c["lyrics_file_mib"] = lyricsMiB;
    c["lyrics_peak_mib"] = lyricsIdle->peakMiB;
    c["lyrics_rss_mib"] = lyricsIdle->rssMiB;
    c["lyrics_peak_x_file"] = (lyricsIdle->peakMiB - libraryIdle->peakMiB) / lyricsMiB;
    c["lyrics_rss_x_file"] = (lyricsIdle->rssMiB - libraryIdle->rssMiB) / lyricsMiB;
}

} // namespace

BENCHMARK(Startup)->Unit(benchmark::kMillisecond)->Iterations(rounds())->UseRealTime();

int main(int argc, char** argv)
{
    // A GUI application: the generated covers are drawn with their fonts.
    return halvane::bench::runWithGuiApplication(argc, argv);
}
