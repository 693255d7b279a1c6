#include "app/composition_root.h"

#include "app/composition_root_objects.h"
#include "media/scaled_cover.h"
#include "platform/app_notifications.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/executor.h"
#include "platform/heap_retention.h"
#include "platform/installed.h"
#include "platform/media_player.h"
#include "platform/preferences.h"
#include "platform/scheduler.h"
#include "platform/website_page.h"
#include "sources/local/local_lyrics_reader.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/local/local_tag_reader.h"
#include "widget/qt_sound_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>

namespace halvane {

namespace {

// How long after the shelf last changed the memory freed meanwhile is
// handed back, and how long a stream of changes may put that off.
constexpr int kHeapSettleMs = 1000;
constexpr int kHeapSettleLongestMs = 5000;

LocalMusicLibraryProvider::Dependencies localMusicDependencies(FolderPicker& folderPicker)
{
    LocalMusicLibraryProvider::Dependencies dependencies;
    dependencies.readTrack = &LocalTagReader::readTrack;
    dependencies.readLyrics = &LocalLyricsReader::readEmbeddedLyrics;
    dependencies.makePlayer = &MediaPlayer::create;
    dependencies.folderPicker = &folderPicker;
    return dependencies;
}

QUrl releasesPage()
{
    return WebsitePage::configuredUrl(QString::fromLatin1(ReleasesPageUpdateController::kReleasesPath))
        .value_or(QUrl());
}

// The highest device pixel ratio of the screens (1 without any).
double highestPixelRatio()
{
    double ratio = 1;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return ratio;
}

template <typename T>
std::function<void()> installed(T& object)
{
    Installed<T>::install(&object);
    return [&object] { Installed<T>::uninstall(&object); };
}

} // namespace

CompositionRoot::Objects::Objects(std::shared_ptr<LibraryCacheHeadStart> cacheHeadStart)
    : heapSettle(Scheduler::system(), kHeapSettleMs, kHeapSettleLongestMs,
                 [] { Executor::background().post([] { HeapRetention::releaseFreedMemory(); }); })
    , telemetryPreferences(Preferences::open())
    , telemetry(*telemetryPreferences)
    , settingsPreferences(Preferences::open())
    , updater(releasesPage(), [this](const QUrl& url) { return workspace.openURL(url); })
    , lyrics(Scheduler::system(), Clock::system(), LyricsFetcher::defaultCacheFilePath(),
             LyricsFetcher::CacheLoad::inBackground)
    , covers(Clock::system(), AppPaths::cachesSubdir(QString::fromUtf16(CoverImageLoader::kCacheFolder)))
    , artwork(Clock::system())
    , scriptedMusicApp(musicAppCommands(scripts, workspace, playerCommands))
    , scriptedSpotifyApp(spotifyAppCommands(scripts, workspace, playerCommands))
    , musicApp(scripts, workspace)
    , appleMusic({musicLibrary, network, musicApp, Scheduler::system(), Clock::system()})
    , localPreferences(Preferences::open())
    , localMusic(*localPreferences, Scheduler::system(), localMusicDependencies(folderPicker))
    , spotifyPreferences(Preferences::open())
    , spotifyHost([this]() -> RecordLibraryStore& { return store; }, scriptedSpotifyApp)
    , spotify({*spotifyPreferences, secrets, workspace, Scheduler::system(), Clock::system(), scripts,
               Executor::background(), &spotifyHost})
    // The session bus is joined by the first poll, off the GUI thread: a bus
    // that does not answer never holds up the start.
    , mpris(MprisNowPlaying::sessionBus(QStringLiteral("halvane-mpris-%1").arg(quintptr(this), 0, 16)), Clock::system(),
            QCoreApplication::applicationPid())
    , systemMedia(mediaControl, mpris)
    , appleMusicSource(appleMusic, scripts, workspace)
    , localFilesSource(localMusic, Scheduler::system())
    , netEaseSource({nowPlaying, netease, neteaseClient, Scheduler::system(), workspace, &systemMedia,
                     [] { return NetEaseCliClient::locate(); }, Executor::background()})
    , spotifySource(spotify, nowPlaying, scriptedSpotifyApp, scripts, workspace)
    , sources(appleMusicSource, localFilesSource, netEaseSource, spotifySource)
    , storePreferences(Preferences::open())
    // The cache is decoded on a worker while the first frame paints (taken
    // from main()'s head start when it read the same file).
    , store({*storePreferences, Scheduler::system(), Clock::system(), sources, localFilesSource, lyrics, telemetry,
             workspace, nowPlaying, &Executor::background(), std::move(cacheHeadStart)})
    , appleMusicAccess(store)
    , settingsLibrary(store)
    , demo(Scheduler::system(), telemetry, &MediaPlayer::create)
    , shelf(store)
    , localPlaybackHost(store, nowPlaying)
    , nowPlayingArtwork(artwork, covers)
    , lyricsSource(lyrics)
    , netEasePlayer(netease, systemMedia)
    , musicAppPlayer(scriptedMusicApp)
    , spotifyAppPlayer(scriptedSpotifyApp)
    , localPlayer(localMusic)
    , systemMediaPlayer(systemMedia)
    , players({.demo = demoPlayer,
               .netease = netEasePlayer,
               .appleMusic = musicAppPlayer,
               .spotify = spotifyAppPlayer,
               .localFiles = localPlayer,
               .qqMusic = systemMediaPlayer,
               .systemMedia = systemMediaPlayer})
    , flipSounds(std::make_unique<QtSoundOutput>(), Scheduler::system(), Clock::system(),
                 {QDir(AppPaths::applicationSupportDir()).filePath(QStringLiteral("sounds")), {}})
{
    // Covers are kept at the pixels the screens draw them with.
    covers.setLargestSide(ScaledCover::sideFor(highestPixelRatio()));
    wire();
    install();
}

// What could not be handed over at construction: the objects that look at
// the store, which is made after the sources it syncs.
void CompositionRoot::Objects::wire()
{
    appleMusic.setStoreAccess(&appleMusicAccess);
    localMusic.setPlaybackHost(&localPlaybackHost);
    store.setPlaybackServices({[this] { demo.endPreview(); }});
    localFilesSource.importer().setCoverLookups(LocalCoverEnrichment::Lookups::standard(&covers, &coverDrawing));
    store.setCacheExecutor(&cacheWrites);
    // Each source follows its player only while it is the store's; the
    // network path's cost, which only the Apple Music source asks about, is
    // watched from the first time that source is the store's.
    const auto activate = [this] {
        sources.activate(store.backend());
        if (store.backend() == LibraryBackend::appleMusic)
            network.watch();
    };
    activate();
    QObject::connect(&store, &RecordLibraryStore::backendChanged, &quitContext, activate);
    // What the start-up load and the first frames freed, and what any later
    // rebuild of the shelf (a search as the user types, a sync) freed, goes
    // back to the system once the shelf has been still for a moment, or a
    // few seconds after it began to change when it keeps changing (a cover
    // run after a scan rebuilds it every fraction of a second). The trim
    // runs on a worker, away from the GUI thread's frames.
    const auto settleLater = [this] {
        if (!store.isLoading())
            heapSettle.changed();
    };
    QObject::connect(&store, &RecordLibraryStore::isLoadingChanged, &quitContext, settleLater);
    QObject::connect(&store, &RecordLibraryStore::displayItemsChanged, &quitContext, settleLater);
    // The last saves reach the disk before the application ends.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, &quitContext, [this] {
            store.waitForCacheWrites();
            lyrics.flushSaves();
        });
    }
}

// The objects reached through shared() accessors.
void CompositionRoot::Objects::install()
{
    m_uninstalls = {
        installed<Workspace>(workspace),
        installed<ScriptRunner>(scripts),
        installed<MusicLibraryFramework>(musicLibrary),
        installed<NetworkCostMonitor>(network),
        installed<Telemetry>(telemetry),
        installed<UpdateController>(updater),
        installed<LyricsFetcher>(lyrics),
        installed<CoverImageLoader>(covers),
        installed<ArtworkStore>(artwork),
        installed<ScriptRunnerMusicAppBridge>(musicApp),
        installed<AppleMusicLibraryProvider>(appleMusic),
        installed<LocalMusicLibraryProvider>(localMusic),
        installed<SpotifyLibraryProvider>(spotify),
        installed<NetEaseCLI>(netease),
        installed<RecordLibraryStore>(store),
        installed<DemoPreviewPlayer>(demo),
        installed<FlipSoundEngine>(flipSounds),
        installed<NotchIslandState>(notchIsland),
    };
}

CompositionRoot::Objects::~Objects()
{
    for (auto it = m_uninstalls.rbegin(); it != m_uninstalls.rend(); ++it)
        (*it)();
    // The providers and the store outlive the views of them they were handed.
    appleMusic.setStoreAccess(nullptr);
    localMusic.setPlaybackHost(nullptr);
    store.setPlaybackServices({});
}

CompositionRoot::CompositionRoot(std::shared_ptr<LibraryCacheHeadStart> cacheHeadStart)
    : m_objects(std::make_unique<Objects>(std::move(cacheHeadStart)))
{
}

CompositionRoot::~CompositionRoot()
{
    // Work still running on the worker threads may hold the objects: a scan
    // is cancelled, then every queue runs dry before anything is destroyed.
    m_objects->localMusic.cancelScan();
    m_objects->playerCommands.waitForDone();
    m_objects->store.waitForCacheWrites();
    QThreadPool::globalInstance()->waitForDone();
    m_objects.reset();
}

Telemetry& CompositionRoot::telemetry()
{
    return m_objects->telemetry;
}

NotchIslandState& CompositionRoot::notchIsland()
{
    return m_objects->notchIsland;
}

AppNotifications& CompositionRoot::notifications()
{
    return AppNotifications::shared();
}

} // namespace halvane
