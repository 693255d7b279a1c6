// The now-playing controller's hot paths: a step on a filled shelf (the
// rapid-flip path) beside a floor measured in the same run, one lookup of the
// playing record in the filtered shelf ("x_floor" is one step over one
// lookup), and showing a library track with a 600 × 600 and a 3000 × 3000
// cover held by the loader. Runs offscreen unless a platform is chosen.
#include "bench_support.h"
#include "platform/telemetry.h"
#include "library/record_library_store.h"
#include "media/lyrics_prefetcher.h"
#include "playback/store_library_shelf.h"
#include "library/library_sources.h"
#include "sources/apple_music/apple_music_library_source.h"
#include "sources/local/local_files_library_source.h"
#include "sources/netease/netease_library_source.h"
#include "sources/spotify/spotify_library_source.h"
#include "platform/clock.h"
#include "platform/workspace.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_music_source.h"
#include "sources/spotify/spotify_source.h"
#include "library/widget_settings.h"
#include "playback/library_shelf.h"
#include "playback/music_controller.h"
#include "playback/now_playing_artwork.h"
#include "playback/controller_fakes.h"
#include "playback/demo_player_commands.h"
#include "playback/player_commands_by_source.h"
#include "sources/spotify/spotify_app_commands.h"
#include "library/handed_now_playing_target.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "support/fake_script_runner.h"
#include "support/fake_process_table.h"
#include "support/inline_executor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

// Time stands still: the controller's timers never fire during a benchmark.
class StillScheduler final : public Scheduler {
public:
    // The callback is dropped, not stored, so work handed to this scheduler is never run. Ids come
    // from one counter shared with repeating(): the first is 1, the next 2, so a one-shot and a
    // repeating timer never get the same id.
    TimerId singleShot(int, QObject*, std::function<void()>) override { return ++m_next; }
    TimerId repeating(int, QObject*, std::function<void()>) override { return ++m_next; }
    void cancel(TimerId) override {}
    // False even for an id handed out a moment ago, which matches the dropped callbacks: nothing
    // is ever pending.
    bool isActive(TimerId) const override { return false; }

private:
    TimerId m_next = 0;
};

// Stands in for the cover loader. Its answers come from memory and ignore which track is asked
// about, so no file or network read enters the timing.
class HeldCover final : public NowPlayingArtwork {
public:
    QImage coverImage(const TrackInfo&) override { return {}; }
    QColor averageColor(const QImage&, const QColor& fallback) override { return fallback; }
    // Returns the held image whatever the arguments. QImage shares its pixels between copies, so
    // handing out a 3000 × 3000 cover costs no pixel copy here.
    std::optional<QImage> loadedCover(const QString&, const QString&) override { return cover; }
    // Unset means that no cover is loaded, which is how ShelfStep runs; ShowLibraryTrack fills it
    // before its loop.
    std::optional<QImage> cover;
};

// Paints a square test cover whose detail grows with its size. At 600 the circles have radii 40,
// 50 … 290, and at 3000 they have radii 200, 250 … 1450: 26 circles both times, so the two covers
// show the same picture at different resolutions.
QImage detailedCover(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, QColor(230, 90, 80));
    gradient.setColorAt(1, QColor(30, 40, 90));
    // The fill must come before the circles and cover the whole image, since a QImage made from a
    // size starts with uninitialised pixels.
    p.fillRect(image.rect(), gradient);
    // The lower bound of 3 on the step keeps the loop finite: below a size of 60, size / 60 is 0
    // and the radius would never grow.
    for (int r = size / 15; r < size / 2; r += qMax(3, size / 60))
        p.drawEllipse(QPoint(size / 2, size / 2), r, r);
    return image;
}

struct SilentTelemetry final : Telemetry {
    using Telemetry::Telemetry;
    void send(const QString&, const TelemetryPayload&) override {}
};

// Member order matters. The preferences file lies in the temporary folder, and telemetry and
// settings take references to what is declared above them. Destruction runs the other way, so
// QSettings writes out its file before the folder is deleted.
struct Environment {
    QTemporaryDir dir;
    QSettings preferences{dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat};
    SilentTelemetry telemetry{preferences};
    WidgetSettings settings{preferences, telemetry};
    StillScheduler scheduler;
    HeldCover artwork;

    // Switched off here, so the setting is in place before any controller is made from this
    // environment.
    Environment() { settings.setEnableFlipSound(false); }
};

// Builds a track wholly from its number, so equal numbers give equal tracks. Each number has its
// own album id, which gives one record per track, while artists repeat: tracks 0 and 97 are both
// by "Artist 0".
LibraryTrack sampleTrack(int i)
{
    LibraryTrack track;
    track.id = QStringLiteral("track-%1").arg(i);
    track.title = QStringLiteral("Song %1").arg(i);
    track.artist = QStringLiteral("Artist %1").arg(i % 97);
    track.albumId = QStringLiteral("album-%1").arg(i);
    track.albumName = QStringLiteral("Album %1").arg(i);
    track.duration = 200;
    track.coverURL = QStringLiteral("https://img.example/%1.jpg").arg(i);
    return track;
}

// Providers that do nothing: the benchmark measures the store and controller.
struct SilentAppleMusic final : AppleMusicSource {
    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override { co_return {}; }
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString>) override { co_return {}; }
    QCoro::Task<> playTrack(QString) override { co_return; }
    void pause() override {}
    QCoro::Task<> togglePlayPause() override { co_return; }
    void seek(double) override {}
    bool isPlaying() const override { return false; }
    bool isAuthorized() const override { return true; }
    std::optional<QString> lastError() const override { return std::nullopt; }
    QString currentSongTitle() const override { return {}; }
    QString currentArtistName() const override { return {}; }
    QString currentAlbumTitle() const override { return {}; }
    std::optional<QString> currentArtworkURL() const override { return std::nullopt; }
    double currentDuration() const override { return 0; }
    double currentTime() const override { return 0; }
};

struct SilentLocalMusic final : LocalMusicSource {
    QString coverCacheDir() const override { return {}; }
    bool chooseFolders(bool) override { return false; }
    void removeFolder(const QUrl&) override {}
    void resetLibrary() override {}
    // Finishes at once with a default-made result; the known tracks passed in are ignored and the
    // progress callback is never called.
    QCoro::Task<LocalLibraryScan> loadLibrary(QList<LibraryTrack>, std::function<void(LocalScanProgress)>) override
    {
        co_return {};
    }
    void cancelScan() override {}
    void play(const LibraryTrack&) override {}
    void pause() override {}
    void togglePlayPause() override {}
    void seek(double) override {}
    bool isPlaying() const override { return false; }
    QList<QUrl> folderURLs() const override { return {}; }
    int skippedUnsupportedCount() const override { return 0; }
    std::optional<QString> lastError() const override { return std::nullopt; }
    double currentTime() const override { return 0; }
    double currentDuration() const override { return 0; }
    QString currentSongTitle() const override { return {}; }
};

struct SilentSpotify final : SpotifySource {
    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override { co_return {}; }
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString>, std::function<void(QString)>) override
    {
        co_return {};
    }
    // Reports success although nothing plays; isPlaying() stays false afterwards.
    QCoro::Task<bool> playTrack(QString) override { co_return true; }
    bool playlistsLeftOut() const override { return false; }
    QCoro::Task<> togglePlayPause() override { co_return; }
    void seek(double) override {}
    void disconnect() override {}
    bool isPlaying() const override { return false; }
    void setIsPlaying(bool) override {}
    std::optional<QString> lastError() const override { return std::nullopt; }
    double currentTime() const override { return 0; }
    double currentDuration() const override { return 0; }
};

struct NoPrefetch final : LyricsPrefetcher {
    void prefetchLyrics(const QList<LibraryTrack>&) override {}
};

// A filled shelf of `count` one-track records on the local source, with the
// controller stepping through it.
struct FilledShelf {
    // Declared first because the sources, the store and the controller below hold on to its
    // scheduler, preferences or settings; it is therefore also destroyed last.
    Environment env;
    SilentAppleMusic appleMusic;
    SilentLocalMusic localMusic;
    SilentSpotify spotify;
    NoPrefetch prefetch;
    test::FakeProcessTable processes;   // nothing runs
    LinuxWorkspace workspace{processes};
    NetEaseCLI netease;
    NetEaseCliClient neteaseClient;
    // Breaks a cycle: the sources and the store need a now-playing target when they are built, but
    // the controller needs them first. The constructor hands the controller over at its end.
    HandedNowPlayingTarget nowPlaying;   // the controller, once made
    test::FakeScriptRunner runner;
    test::InlineExecutor inline_;
    AppleMusicLibrarySource appleMusicSource{appleMusic, runner, workspace};
    LocalFilesLibrarySource localFilesSource{localMusic, env.scheduler};
    NetEaseLibrarySource netEaseSource{
        {nowPlaying, netease, neteaseClient, env.scheduler, workspace, nullptr, {}, inline_}};
    ScriptedAppCommands spotifyApp = spotifyAppCommands(runner, workspace, inline_);
    SpotifyLibrarySource spotifySource{spotify, nowPlaying, spotifyApp, runner, workspace};
    LibrarySources sources{appleMusicSource, localFilesSource, netEaseSource, spotifySource};
    RecordLibraryStore store{{env.preferences, env.scheduler, Clock::system(), sources, localFilesSource, prefetch,
                              env.telemetry, workspace, nowPlaying}};
    StoreLibraryShelf shelf{store};
    // The players and the system now-playing centre stay out of the way.
    test::FakeLyrics lyrics;
    test::FakeCoverSearch coverSearch;
    test::FakeSystemMedia systemMedia;
    DemoPlayerCommands silent;
    // One silent object serves all seven players, so the choice of source makes no difference to
    // what a command costs.
    PlayerCommandsBySource players{{.demo = silent,
                                    .netease = silent,
                                    .appleMusic = silent,
                                    .spotify = silent,
                                    .localFiles = silent,
                                    .qqMusic = silent,
                                    .systemMedia = silent}};
    // Made in the constructor body, once the store is filled. Being the last member it is
    // destroyed first, while the services it was given pointers to still exist.
    std::unique_ptr<MusicController> controller;

    explicit FilledShelf(int count)
    {
        store.setBackend(LibraryBackend::localFiles);
        QList<LibraryTrack> tracks;
        for (int i = 0; i < count; ++i)
            tracks.append(sampleTrack(i));
        // The shelf is filled before the controller exists, so the controller starts on a full
        // shelf and the filling is not part of any timed step.
        store.setTracks(tracks);
        MusicControllerServices services;
        services.shelf = &shelf;
        services.artwork = &env.artwork;
        services.lyrics = &lyrics;
        services.coverSearch = &coverSearch;
        services.systemMedia = &systemMedia;
        services.players = &players;
        services.background = &inline_;
        services.sources = &sources;
        controller = std::make_unique<MusicController>(env.settings, env.scheduler, services);
        nowPlaying.hand(controller.get());
    }
};

// The floor: one lookup of the playing record's index in the filtered shelf.
void lookUpRecord(const FilledShelf& shelf, const QString& wanted)
{
    // Fetching the list is part of the floor, so its cost counts along with the search. The search
    // compares ids one by one from the front, and its time grows with the record's position.
    const QList<RecordAlbumItem> items = shelf.store.filteredItems();
    const auto it = std::find_if(items.begin(), items.end(), [&](const RecordAlbumItem& item) { return item.id == wanted; });
    benchmark::DoNotOptimize(it);
}

// Builds the shelf once, outside the timing, then times the lookup and the step against each
// other. The lookup keeps searching for the same record while the step moves the controller, so
// the floor does not change between iterations.
void ShelfStep(benchmark::State& state)
{
    FilledShelf shelf(int(state.range(0)));
    // Half-way along the shelf, so the record lookup walks 5,000 records.
    const QString wanted = shelf.store.filteredItems()[state.range(0) / 2].id;
    // Starting in the middle leaves neighbours on both sides: with 10,000 records the index is
    // 5,000, far from either end.
    shelf.store.setPlayingAlbumId(wanted);
    // One step per iteration, forward and back in turn: the same distance every time.
    int direction = 1;
    bench::timeAgainstFloor(state, [&] { lookUpRecord(shelf, wanted); }, [&] {
        shelf.controller->step(direction, true, true);
        // Steps of +1 and -1 cancel out, so the position does not drift towards an end however
        // many iterations run.
        direction = -direction;
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ShelfStep)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The shelf holds a single record, so the time goes to showing the track and its cover, not to
// searching. The cover is painted once before the loop and stays out of the timing.
void ShowLibraryTrack(benchmark::State& state)
{
    FilledShelf shelf(1);
    shelf.env.artwork.cover = detailedCover(int(state.range(0)));
    // Raised before each use, so the first track shown is number 1 while the shelf holds number 0.
    // No iteration repeats the track before it, so none can be skipped as already showing.
    // Building the sample track is inside the timing.
    int i = 0;
    for (auto _ : state)
        shelf.controller->showLibraryTrack(sampleTrack(++i), LibraryBackend::localFiles, true);
}
// The argument is the cover's side in pixels. The larger cover has 25 times the pixels of the
// smaller (9,000,000 against 360,000), so the two results show how the cost grows with cover size.
BENCHMARK(ShowLibraryTrack)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines only register functions before main starts. Shelves and images are made
// inside the benchmark bodies, so none of them exists before the application does.
int main(int argc, char** argv)
{
    return halvane::bench::runWithGuiApplication(argc, argv);
}
