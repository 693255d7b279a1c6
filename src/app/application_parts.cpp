/*
 * Supplies the builders and callbacks through which the application coordinator gets its real
 * controller, windows, store and quit behaviour. Small adapters put the application's shared
 * objects behind the coordinator's abstract parts. The Music that makeMusic returns comes back to
 * the window builders, which reach the MusicController inside it. The first call of
 * applicationStore() also wires the folder picker and the Apple Music access, so it has to come
 * before work that needs them; the coordinator's constructor sees to that by asking for the
 * backend.
 */
#include "app/application_parts.h"

#include "app/app_artwork.h"
#include "app/application_shop_services.h"
#include "app/application_shop_view_services.h"
#include "app/application_widget_services.h"
#include "widget/desktop_window_controller.h"
#include "app/file_dialog_folder_picker.h"
#include "app/quit_pause.h"
#include "shop/record_shop_selection_state.h"
#include "shop/record_shop_window_controller.h"
#include "app/services/telemetry.h"
#include "app/settings_window.h"
#include "app/store_settings_library.h"
#include "app/update_controller.h"
#include "library/record_library_store.h"
#include "library/widget_settings.h"
#include "media/artwork_store.h"
#include "media/cover_image_loader.h"
#include "playback/demo_preview_player.h"
#include "playback/music_controller.h"
#include "playback/music_controller_application.h"
#include "platform/clock.h"
#include "platform/scheduler.h"
#include "platform/script_runner.h"
#include "shop/monotonic_clock.h"
#include "shop/record_shop_view.h"
#include "shop/labs_page.h"
#include "shop/shop_bar_pieces.h"
#include "shop/shop_stage_pieces.h"
#include "onboarding/onboarding_pieces.h"
#include "sources/netease/netease_cli.h"
#include "platform/workspace.h"
#include "library/library_sources.h"
#include "sources/application_sources.h"
#include "sources/apple_music/apple_music_library_provider.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/apple_music/store_apple_music_access.h"
#include "sources/local/local_music_library_provider.h"
#include "sources/spotify/spotify_library_provider.h"
#include "sources/spotify/spotify_source.h"
#include "widget/flip_sound_engine.h"
#include "widget/notch_island_state.h"
#include "widget/widget_root_view.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>
#include <QThread>

namespace halvane {

namespace {

// Owns the now-playing controller. The widget panel and the shop window work on references to that
// controller, so this object has to outlive both; the coordinator declares m_music ahead of its
// windows, which destroys it after them.
class ApplicationMusic final : public AppCoordinatorParts::Music {
public:
    explicit ApplicationMusic(WidgetSettings& settings)
        : controller(makeApplicationMusicController(settings, FlipSoundEngine::shared()))
    {
    }
    bool isPlaying() const override { return controller->isPlaying(); }
    void togglePlayPause() override { controller->togglePlayPause(); }

    std::unique_ptr<MusicController> controller;
};

// The cast is unchecked: it holds only for a Music built by makeMusic below. Handing another
// implementation, such as a test's, to these window builders would be undefined behaviour.
MusicController& controllerOf(AppCoordinatorParts::Music& music)
{
    return *static_cast<ApplicationMusic&>(music).controller;
}

// Redraws `refresh` whenever the now-playing state changes.
template <typename Receiver>
void refreshOnNowPlaying(MusicController& music, Receiver* context, std::function<void()> refresh)
{
    for (const auto signal : {&MusicController::tracksChanged, &MusicController::currentIndexChanged,
                              &MusicController::isPlayingChanged, &MusicController::activeSourceChanged}) {
        QObject::connect(&music, signal, context, refresh);
    }
}

class ApplicationWidgetPanel final : public AppCoordinatorParts::WidgetPanel {
public:
    ApplicationWidgetPanel(MusicController& music, WidgetSettings& settings)
        : m_services({.music = music,
                      .store = RecordLibraryStore::shared(),
                      .sources = applicationLibrarySources(),
                      .appleMusic = AppleMusicSource::shared(),
                      .localMusic = LocalMusicLibraryProvider::shared(),
                      .spotify = SpotifySource::shared(),
                      .artwork = ArtworkStore::shared(),
                      .sounds = FlipSoundEngine::shared()})
        , m_controller(m_services, settings, Scheduler::system(), NotchIslandState::shared())
    {
    }
    void showAndFocus() override { m_controller.showAndFocus(); }
    void orderOut() override { m_controller.orderOut(); }
    void snapToAnchor(ScreenAnchor anchor) override { m_controller.snapToAnchor(anchor); }

private:
    // Declared ahead of m_controller because the controller is constructed from it; members are
    // built in this order and destroyed in reverse, so the services are still there while the
    // controller goes away.
    ApplicationWidgetServices m_services;
    DesktopWindowController m_controller;
};

// The empty stage's services on the application's shared objects.
OnboardingPieces::Services onboardingServices(WidgetSettings& settings)
{
    // The fields are filled by position, so this list has to keep the order in which
    // OnboardingPieces::Services declares them.
    return {RecordLibraryStore::shared(),
            DemoPreviewPlayer::shared(),
            settings,
            Telemetry::shared(),
            SpotifyLibraryProvider::shared(),
            Scheduler::system(),
            &NetEaseCLI::executablePath,
            [] { LabsPage::open(Workspace::shared()); },
            [](const QUrl& url) { QDesktopServices::openUrl(url); },
            [](bool rapid, float volume) { FlipSoundEngine::shared().playFlip(rapid, volume); },
            AppArtwork::appIconImage(AppArtwork::kViewIconSide)};
}

class ApplicationShopWindow final : public AppCoordinatorParts::ShopWindow {
public:
    ApplicationShopWindow(MusicController& music, WidgetSettings& settings, std::function<void()> onHideWidget,
                          std::function<void()> onShowWidget)
        : m_services(RecordLibraryStore::shared(), music, DemoPreviewPlayer::shared(), applicationLibrarySources())
        , m_viewServices({RecordLibraryStore::shared(), music, DemoPreviewPlayer::shared(),
                          AppleMusicSource::shared(), LocalMusicSource::shared(), SpotifySource::shared(),
                          CoverImageLoader::shared(), Telemetry::shared()})
        , m_controller(m_services, settings, m_selection, FlipSoundEngine::shared(), Scheduler::system(),
                       Clock::system(), std::move(onHideWidget), std::move(onShowWidget))
    {
        // Only stores the recipe for the view; the controller decides when to run it. The lambda
        // outlives this constructor and holds `this`, the settings and the controller by
        // reference, so all three must exist whenever a view is made. The captured references name
        // the objects themselves, not the constructor's parameters, and so stay valid after it
        // returns. Each run makes a bare view, installs the bar, stage and onboarding pieces on
        // it, and hands over the raw pointer without keeping it.
        m_controller.setViewFactory([this, &settings, &music](RecordShopView::Actions actions) {
            auto* view = new RecordShopView(m_viewServices, settings, m_selection, std::move(actions),
                                            {Scheduler::system(), Clock::system(), MonotonicClock::system()});
            ShopBarPieces::install(*view, {RecordLibraryStore::shared(), settings, LocalMusicSource::shared(),
                                           CoverImageLoader::shared(),
                                           [] { return SpotifyLibraryProvider::shared().isConnected(); }, {},
                                           AppArtwork::appIconImage(AppArtwork::kViewIconSide)});
            ShopStagePieces::install(*view, {RecordLibraryStore::shared(), music, applicationLibrarySources(), m_viewServices,
                                             m_selection, settings, Scheduler::system(), Clock::system()});
            OnboardingPieces::install(*view, onboardingServices(settings));
            return view;
        });
    }
    void show() override { m_controller.show(); }

private:
    // The order of these members matters. m_controller receives m_services and m_selection in its
    // constructor, and its view factory uses m_viewServices and m_selection, so it comes last:
    // built after them and destroyed before them.
    ApplicationShopServices m_services;
    ApplicationShopViewServices m_viewServices;
    RecordShopSelectionState m_selection;
    RecordShopWindowController m_controller;
};

// The store, with the local provider's folder dialog (its playback host is
// wired when the application's now-playing controller is made) and the Apple
// Music provider's view of it.
RecordLibraryStore& applicationStore()
{
    // A static local's initialiser runs once, on the first call, so the wiring is not repeated.
    // The picker and the Apple Music access are handed over by address; being static themselves,
    // they are still there after the lambda has returned.
    static RecordLibraryStore& store = [] () -> RecordLibraryStore& {
        RecordLibraryStore& made = RecordLibraryStore::shared();
        static FileDialogFolderPicker picker;
        LocalMusicLibraryProvider::shared().setFolderPicker(&picker);
        static StoreAppleMusicAccess appleMusicAccess(made);
        AppleMusicLibraryProvider::shared().setStoreAccess(&appleMusicAccess);
        return made;
    }();
    return store;
}

// Works in place and returns when the pause is done. The callbacks refer to the local script
// runner and to `music`, so they may be used only while QuitPause::run is going. The sleep blocks
// the calling thread on purpose: the main loop is about to end, so a timer could not be relied on
// to finish the job.
void pauseAtQuit(LibraryBackend backend, AppCoordinatorParts::Music& music)
{
    ProcessScriptRunner scripts(QuitPause::kScriptTimeLimitMs);
    QuitPause::run(applicationLibrarySources().of(backend),
                   {.musicIsPlaying = [&music] { return music.isPlaying(); },
                    .toggleMusic = [&music] { music.togglePlayPause(); },
                    .runScript = [&scripts](const QString& script) { scripts.run(script); },
                    .sleep = [](int ms) { QThread::msleep(ulong(ms)); }});
}

} // namespace

AppCoordinatorParts makeApplicationParts()
{
    // The coordinator calls makeSettings, currentBackend and the music and window builders without
    // testing them, so these must be set. It tests the other callbacks first, and skips one left
    // empty, as afterFirstFrame is here.
    AppCoordinatorParts parts;
    parts.makeSettings = [] { return std::make_unique<WidgetSettings>(); };
    // Goes through applicationStore(), not RecordLibraryStore::shared(), so that the coordinator's
    // first question about the backend also does the wiring, before a window is built.
    parts.currentBackend = [] { return applicationStore().backend(); };
    // The icon arrives as a QImage because it is drawn on a pool thread; a QPixmap belongs to the
    // GUI thread, so the conversion waits until here.
    parts.setApplicationIcon = [](const QImage& icon) { QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon))); };
    parts.makeMusic = [](WidgetSettings& settings) { return std::make_unique<ApplicationMusic>(settings); };
    parts.makeWidgetPanel = [](AppCoordinatorParts::Music& music, WidgetSettings& settings) {
        return std::make_unique<ApplicationWidgetPanel>(controllerOf(music), settings);
    };
    parts.makeShopWindow = [](AppCoordinatorParts::Music& music, WidgetSettings& settings,
                              std::function<void()> onHideWidget, std::function<void()> onShowWidget) {
        return std::make_unique<ApplicationShopWindow>(controllerOf(music), settings, std::move(onHideWidget),
                                                       std::move(onShowWidget));
    };
    // The controller is not needed, so the Music goes unnamed and is not cast; unlike the two
    // builders above, this one would accept any Music.
    parts.makeSettingsWindow = [](AppCoordinatorParts::Music&, WidgetSettings& settings,
                                  std::function<void(ScreenAnchor)> onSnap) {
        // Made on the first call and kept for the rest of the run, so the window can go on using
        // it after this builder returns.
        static StoreSettingsLibrary library(applicationStore());
        return std::make_unique<SettingsWindow>(SettingsView::Dependencies{
            settings, library, LocalMusicSource::shared(), SpotifySource::shared(), UpdateController::shared(),
            Telemetry::shared(), Scheduler::system(), Clock::system(),
            [](const QUrl& url) { return QDesktopServices::openUrl(url); },
            [](QWidget* parent, std::function<void()> onConnected) {
                return OnboardingPieces::makeSpotifySheet(SpotifyLibraryProvider::shared(), Scheduler::system(), parent,
                                                          std::move(onConnected));
            },
            std::move(onSnap),
            [](QWidget* parent) {
                return OnboardingPieces::makeSourceGuideSheet(
                    {applicationStore(), AppleMusicSource::shared(), &NetEaseCLI::executablePath,
                     [](const QUrl& url) { QDesktopServices::openUrl(url); }},
                    parent);
            }});
    };
    // Touching the shared controller is the whole of the start; the reference it returns is
    // dropped.
    parts.startUpdater = [] { UpdateController::shared(); };
    parts.pauseAtQuit = &pauseAtQuit;
    // exit() only tells the main loop to leave with code 0 and then returns to the caller.
    // AppCoordinator::quit() calls it after the pause, which needs the sources and the controller
    // still in place.
    parts.exitApplication = [] { QCoreApplication::exit(0); };
    return parts;
}

} // namespace halvane
