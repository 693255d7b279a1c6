/*
 * Wires the application's long-lived objects into the table of functions that the coordinator
 * drives: settings, music, the windows, and the steps at the first frame and at quit. Filling the
 * table builds none of the parts; each factory builds its part when called. The settings come
 * first, since the other factories take them as an argument, then the music part, whose controller
 * the panel and the shop window are built on. The parts refer to the shared objects instead of
 * owning them, so those must outlive the table and whatever it made.
 */
#include "app/composition_root.h"

#include "app/app_artwork.h"
#include "app/application_shop_services.h"
#include "app/application_shop_view_services.h"
#include "app/application_widget_services.h"
#include "app/composition_root_objects.h"
#include "app/encoded_icon.h"
#include "app/now_playing_readers.h"
#include "app/quit_pause.h"
#include "app/settings_window.h"
#include "app/startup_probe.h"
#include "library/widget_settings.h"
#include "app/onboarding_pieces.h"
#include "playback/music_controller.h"
#include "platform/clock.h"
#include "platform/scheduler.h"
#include "shop/labs_page.h"
#include "shop/monotonic_clock.h"
#include "shop/record_shop_selection_state.h"
#include "shop/record_shop_view.h"
#include "shop/record_shop_window_controller.h"
#include "shop/record_stage_view.h"
#include "shop/shop_bar_pieces.h"
#include "shop/shop_stage_pieces.h"
#include "widget/desktop_window_controller.h"
#include "ui_kit/window_activation.h"
#include "widget/widget_root_view.h"

#include <QApplication>
#include <QIcon>
#include <QThread>

namespace halvane {

namespace {

// The now-playing controller, handed to the store, the sources and local
// playback for as long as it lives.
class ApplicationMusic final : public AppCoordinatorParts::Music {
public:
    ApplicationMusic(CompositionRoot::Objects& objects, WidgetSettings& settings)
        : controller(makeMusicController(objects, settings))
        , m_objects(objects)
        , m_readers(*controller, objects.netEaseSource, objects.spotifySource)
    {
        // Done last, so that the controller is handed out with its readers already registered at
        // their sources.
        objects.nowPlaying.hand(controller.get());
    }
    ~ApplicationMusic() override
    {
        // A destructor's body runs before its members go, so `nowPlaying` lets go of the
        // controller while it still exists. Then m_readers, destroyed first of the members,
        // withdraws from the sources, and the controller goes after it.
        m_objects.nowPlaying.hand(nullptr);
    }
    ApplicationMusic(const ApplicationMusic&) = delete;
    ApplicationMusic& operator=(const ApplicationMusic&) = delete;

    bool isPlaying() const override { return controller->isPlaying(); }
    void togglePlayPause() override { controller->togglePlayPause(); }

    // Must stay declared ahead of m_readers, which is constructed from the dereferenced pointer.
    std::unique_ptr<MusicController> controller;

private:
    CompositionRoot::Objects& m_objects;
    NowPlayingReaders m_readers;
};

// Gives the panel and shop factories the concrete controller behind the coordinator's interface.
// The cast is unchecked: `music` must be an object that makeMusic built, as another implementation
// of the interface would make this undefined behaviour. The reference is good only while that
// object lives.
MusicController& controllerOf(AppCoordinatorParts::Music& music)
{
    return *static_cast<ApplicationMusic&>(music).controller;
}

// Forwards the coordinator's panel calls to a window controller built on services that this object
// owns.
class ApplicationWidgetPanel final : public AppCoordinatorParts::WidgetPanel {
public:
    ApplicationWidgetPanel(CompositionRoot::Objects& objects, MusicController& music, WidgetSettings& settings)
        : m_services({.music = music,
                      .store = objects.store,
                      .sources = objects.sources,
                      .artwork = objects.artwork,
                      .sounds = objects.flipSounds})
        , m_controller(m_services, settings, Scheduler::system(), objects.notchIsland)
    {
    }
    void showAndFocus() override { m_controller.showAndFocus(); }
    void orderOut() override { m_controller.orderOut(); }
    void snapToAnchor(ScreenAnchor anchor) override { m_controller.snapToAnchor(anchor); }

private:
    // Declared before the controller, which is constructed from it and is destroyed before it.
    ApplicationWidgetServices m_services;
    DesktopWindowController m_controller;
};

// The empty stage's services on the application's objects.
OnboardingPieces::Services onboardingServices(CompositionRoot::Objects& objects, WidgetSettings& settings,
                                              const QImage& appIcon)
{
    // Filled by position, so the order must follow the fields of Services.
    // NetEaseCLI::executablePath goes in as a function, so the lookup happens whenever it is
    // called, while isAvailable() is asked once here and its answer stays fixed for this stage.
    // The lambdas keep a reference to `objects`.
    return {objects.store,
            objects.demo,
            settings,
            objects.telemetry,
            objects.spotify,
            Scheduler::system(),
            &NetEaseCLI::executablePath,
            [&objects] { LabsPage::open(objects.workspace); },
            [&objects](const QUrl& url) { objects.workspace.openURL(url); },
            [&objects](bool rapid, float volume) { objects.flipSounds.playFlip(rapid, volume); },
            appIcon,
            objects.appleMusic,
            objects.musicLibrary.isAvailable()};
}

class ApplicationShopWindow final : public AppCoordinatorParts::ShopWindow {
public:
    ApplicationShopWindow(CompositionRoot::Objects& objects, MusicController& music, WidgetSettings& settings,
                          std::function<void()> onHideWidget, std::function<void()> onShowWidget)
        : m_services(objects.store, music, objects.demo, objects.sources)
        , m_viewServices({objects.store, music, objects.demo, objects.sources, objects.covers, objects.telemetry,
                          objects.artwork})
        , m_controller(m_services, settings, m_selection, objects.flipSounds, Scheduler::system(), Clock::system(),
                       std::move(onHideWidget), std::move(onShowWidget))
    {
        // After the Spotify app took over a play (or a browser login ended),
        // the window the user last had in front comes back.
        QObject::connect(&objects.spotify, &SpotifyLibraryProvider::activationRequested, &m_activation,
                         &WindowActivation::bringLastActiveForward);
        // Runs when the controller asks for a view, which can be after this constructor has
        // returned, so what it captures by reference must still exist then. The view is made
        // first; the bars, the stage and the onboarding are then installed into it. The selection
        // and the services belong to this object and not to the view, so a further view would work
        // on the same selection.
        m_controller.setViewFactory([this, &objects, &settings, &music](RecordShopView::Actions actions) {
            auto* view = new RecordShopView(m_viewServices, settings, m_selection, std::move(actions),
                                            {Scheduler::system(), Clock::system(), MonotonicClock::system()});
            const QImage appIcon = AppArtwork::viewIcon();
            ShopBarPieces::install(*view, {objects.store, settings, objects.localMusic, objects.covers,
                                           [&objects] { return objects.spotify.isConnected(); }, {}, appIcon,
                                           OnboardingPieces::accessRequest(objects.appleMusic),
                                           objects.musicLibrary.isAvailable()});
            ShopStagePieces::install(*view, {objects.store, music, objects.sources, m_viewServices, m_selection,
                                             settings, Scheduler::system(), Clock::system()});
            OnboardingPieces::install(*view, onboardingServices(objects, settings, appIcon));
            // A start-up probe times the first frame that shows the shop's
            // frame: the bars around a shelf, the transport's buttons among
            // them, or the onboarding once the read found none; for records,
            // the first that also draws a card of the stage not wholly
            // transparent.
            StartupProbe::requireShown(view, [view, &store = objects.store] {
                // Holds in two cases: a shelf is loading, or nothing is loading any more. While
                // isLoading() is true and isLoadingShelf() is false, the frame does not count,
                // even with the shell shown.
                return view->showsShell() && (store.isLoadingShelf() || !store.isLoading());
            });
            // The guarded pointer turns null if the stage is destroyed before the probe asks; the
            // check then answers false instead of reaching into a deleted view.
            StartupProbe::requireRecordsDrawn([stage = QPointer<RecordStageView>(&view->stage())] {
                return stage && stage->isVisible() && stage->cardsLastDrawn() > 0;
            });
            return view;
        });
    }
    void show() override { m_controller.show(); }

private:
    // Members are built from top to bottom and destroyed from bottom to top. The controller takes
    // m_services and m_selection, and its view factory uses m_viewServices, so all three stand
    // above it.
    ApplicationShopServices m_services;
    ApplicationShopViewServices m_viewServices;
    RecordShopSelectionState m_selection;
    RecordShopWindowController m_controller;
    // Receives the Spotify provider's signal. As the last member it is destroyed first, which ends
    // that connection before the controller goes.
    WindowActivation m_activation;
};

// Returns when QuitPause::run() does. The callbacks refer to the local script runner and to
// `music`, so they must not be kept beyond the call, and the sleep between steps blocks the
// calling thread.
void pauseAtQuit(LibrarySources& sources, LibraryBackend backend, AppCoordinatorParts::Music& music)
{
    ProcessScriptRunner scripts(QuitPause::kScriptTimeLimitMs);
    QuitPause::run(sources.of(backend),
                   {.musicIsPlaying = [&music] { return music.isPlaying(); },
                    .toggleMusic = [&music] { music.togglePlayPause(); },
                    .runScript = [&scripts](const QString& script) { scripts.run(script); },
                    .sleep = [](int ms) { QThread::msleep(ulong(ms)); }});
}

} // namespace

AppCoordinatorParts CompositionRoot::coordinatorParts()
{
    // The lambdas below capture this reference and not `this`, so it is the Objects that must
    // still exist whenever one of them is called.
    Objects& objects = *m_objects;
    AppCoordinatorParts parts;
    parts.makeSettings = [&objects] {
        return std::make_unique<WidgetSettings>(*objects.settingsPreferences, objects.telemetry);
    };
    // Read from the store on each call, so a change of source since start-up is seen.
    parts.currentBackend = [&objects] { return objects.store.backend(); };
    // Kept encoded: the window system gets the pixels with each new window,
    // and between those times the large icon costs a few kilobytes.
    parts.setApplicationIcon = [](const QImage& icon) { QApplication::setWindowIcon(EncodedIcon::fromImage(icon)); };
    parts.makeMusic = [&objects](WidgetSettings& settings) {
        return std::make_unique<ApplicationMusic>(objects, settings);
    };
    // `music` must come from makeMusic (see controllerOf()) and must outlive the panel, which gets
    // its controller by reference.
    parts.makeWidgetPanel = [&objects](AppCoordinatorParts::Music& music, WidgetSettings& settings) {
        return std::make_unique<ApplicationWidgetPanel>(objects, controllerOf(music), settings);
    };
    parts.makeShopWindow = [&objects](AppCoordinatorParts::Music& music, WidgetSettings& settings,
                                      std::function<void()> onHideWidget, std::function<void()> onShowWidget) {
        return std::make_unique<ApplicationShopWindow>(objects, controllerOf(music), settings, std::move(onHideWidget),
                                                       std::move(onShowWidget));
    };
    // The music part is not needed here, so its parameter has no name. The dependencies are given
    // by position and must keep the order of the fields in SettingsView::Dependencies.
    parts.makeSettingsWindow = [&objects](AppCoordinatorParts::Music&, WidgetSettings& settings,
                                          std::function<void(ScreenAnchor)> onSnap) {
        return std::make_unique<SettingsWindow>(SettingsView::Dependencies{
            settings, objects.settingsLibrary, objects.localMusic, objects.spotify, objects.updater,
            objects.telemetry, Scheduler::system(), Clock::system(),
            [&objects](const QUrl& url) { return objects.workspace.openURL(url); },
            [&objects](QWidget* parent, std::function<void()> onConnected) {
                // The sheet comes back without being shown; presenting it is up to the caller of
                // this function.
                return OnboardingPieces::makeSpotifySheet(objects.spotify, Scheduler::system(), parent,
                                                          std::move(onConnected));
            },
            std::move(onSnap),
            [&objects](QWidget* parent) {
                return OnboardingPieces::makeSourceGuideSheet(
                    {objects.store, objects.appleMusic, &NetEaseCLI::executablePath,
                     [&objects](const QUrl& url) { objects.workspace.openURL(url); },
                     objects.musicLibrary.isAvailable()},
                    parent);
            },
            objects.musicLibrary.isAvailable()});
    };
    // The updater was made with the other objects; nothing more to start.
    parts.startUpdater = [] {};
    // The stored Spotify login is read from the secret service (a session
    // bus connection and the service's client libraries) only once the shop
    // is on screen, and only where the Spotify source is in use: shown by the
    // labs, active, or signed in before; otherwise when the labs are turned
    // on. A Spotify shelf asks for it at once when it syncs.
    parts.afterFirstFrame = [&objects](WidgetSettings& settings) {
        // Worked out anew on each call, because both inputs can change while the application runs.
        // With the labs off it is true if Spotify is the active source and false for another one,
        // which leaves an earlier sign-in as the remaining reason to load.
        const auto sourceShown = [&objects, &settings] {
            return settings.enableLabsMultiPlatform() || objects.store.backend() == LibraryBackend::spotify;
        };
        objects.spotify.loadStoredLoginIfInUse(sourceShown());
        // The signal also comes when the labs are turned off, and then passes false unless Spotify
        // is the active source. The copied sourceShown refers to the settings, which are the
        // sender, so the slot cannot run after they are gone.
        QObject::connect(&settings, &WidgetSettings::enableLabsMultiPlatformChanged, &objects.spotify,
                         [&objects, sourceShown] { objects.spotify.loadStoredLoginIfInUse(sourceShown()); });
    };
    parts.pauseAtQuit = [&objects](LibraryBackend backend, AppCoordinatorParts::Music& music) {
        pauseAtQuit(objects.sources, backend, music);
    };
    // Ends the event loop, so app.exec() in main returns 0. Without a running loop the call does
    // nothing.
    parts.exitApplication = [] { QCoreApplication::exit(0); };
    return parts;
}

} // namespace halvane
