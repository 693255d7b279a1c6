#include "app/composition_root.h"
#include "app/composition_root_objects.h"

#include "app/settings_window.h"
#include "library/widget_settings.h"
#include "platform/installed.h"
#include "platform/workspace.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QTest>

#include <gtest/gtest.h>

namespace halvane {
namespace {

// The real objects, in a temporary home: every accessor hands out what the
// root built, the parts build on the same objects, and nothing stays
// installed once the root is gone.
TEST(CompositionRoot, AccessorsHandOutWhatTheRootBuiltUntilItIsDestroyed)
{
    test::TempHome home;
    {
        // The inner scope ends the root's life before the last checks, while the temporary home is
        // still there.
        CompositionRoot root;
        CompositionRoot::Objects& objects = root.objects();
        // Addresses are compared, not values: an equal but separate object would split the
        // application's state.
        EXPECT_EQ(&RecordLibraryStore::shared(), &objects.store);
        EXPECT_EQ(&Telemetry::shared(), &objects.telemetry);
        EXPECT_EQ(&root.telemetry(), &objects.telemetry);
        EXPECT_EQ(&AppleMusicSource::shared(), &objects.appleMusic);
        EXPECT_EQ(&LocalMusicSource::shared(), &objects.localMusic);
        EXPECT_EQ(&SpotifySource::shared(), &objects.spotify);
        EXPECT_EQ(&NetEaseCLI::shared(), &objects.netease);
        EXPECT_EQ(&LyricsFetcher::shared(), &objects.lyrics);
        EXPECT_EQ(&CoverImageLoader::shared(), &objects.covers);
        EXPECT_EQ(&ArtworkStore::shared(), &objects.artwork);
        EXPECT_EQ(&DemoPreviewPlayer::shared(), &objects.demo);
        EXPECT_EQ(&objects.players.of(MusicSource::spotify), &objects.spotifyAppPlayer);
        EXPECT_EQ(&ScriptRunnerMusicAppBridge::shared(), &objects.musicApp);
        EXPECT_EQ(&FlipSoundEngine::shared(), &objects.flipSounds);
        EXPECT_EQ(&NotchIslandState::shared(), &objects.notchIsland);
        EXPECT_EQ(&root.notchIsland(), &objects.notchIsland);
        EXPECT_EQ(&UpdateController::shared(), &objects.updater);
        EXPECT_EQ(&Workspace::shared(), &objects.workspace);
        EXPECT_EQ(&ScriptRunner::shared(), &objects.scripts);

        AppCoordinatorParts parts = root.coordinatorParts();
        EXPECT_EQ(parts.currentBackend(), objects.store.backend());
        // The music part is built on these settings, so they are declared first and outlive it.
        std::unique_ptr<WidgetSettings> settings = parts.makeSettings();
        std::unique_ptr<AppCoordinatorParts::Music> music = parts.makeMusic(*settings);
        EXPECT_FALSE(music->isPlaying());
        // The store and the sources reach the controller only while it lives.
        EXPECT_NE(objects.nowPlaying.handed(), nullptr);
        // Destroying the controller must withdraw what it handed over; otherwise the store and
        // sources would be left with a pointer to a dead object.
        music.reset();
        EXPECT_EQ(objects.nowPlaying.handed(), nullptr);
        // No value, rather than false: without a controller there is no answer to whether it is
        // playing.
        EXPECT_FALSE(objects.localPlaybackHost.nowPlayingIsPlaying().has_value());
    }
    // Asks for the installed pointer directly, since null is the expected answer here.
    EXPECT_EQ(Installed<RecordLibraryStore>::get(), nullptr);
    EXPECT_EQ(Installed<Telemetry>::get(), nullptr);
    EXPECT_EQ(Installed<SpotifyLibraryProvider>::get(), nullptr);
    EXPECT_EQ(Installed<Workspace>::get(), nullptr);
}

// Every web page the windows open goes through the one opener the user
// (or a test) names, under the workspace's one rule for addresses.
TEST(CompositionRoot, EveryWebPageGoesThroughTheNamedOpener)
{
    test::TempHome home;
    test::ToolFolder tools(home);
    tools.addTool(QStringLiteral("opener"), "");
    // Both variables are set before the root is built, so they are in place whenever its objects
    // read them.
    home.setEnv(LinuxWorkspace::kUrlOpenerVariable, (tools.path() + QStringLiteral("/opener")).toUtf8());
    // A local address keeps the test off the network and makes the expected pages predictable:
    // "/help" and "/labs/#spotify" are appended to it.
    home.setEnv("HALVANE_ENDPOINT_WEBSITE", "http://127.0.0.1:9");
    CompositionRoot root;
    AppCoordinatorParts parts = root.coordinatorParts();
    std::unique_ptr<WidgetSettings> settings = parts.makeSettings();
    std::unique_ptr<AppCoordinatorParts::Music> music = parts.makeMusic(*settings);
    std::unique_ptr<SettingsWindow> window = parts.makeSettingsWindow(*music, *settings, {});

    window->view().openHelp();
    window->view().openLabsGuide(QStringLiteral("spotify"));
    // Accounts for the third opener call. Its address is not compared; it counts towards the total
    // awaited below.
    root.objects().updater.checkForUpdates();
    const QStringList expected = {QStringLiteral("http://127.0.0.1:9/help"), QStringLiteral("http://127.0.0.1:9/labs/#spotify")};
    QStringList opened;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Each poll rebuilds the list from the recorded invocations, so earlier ones are not
        // counted twice.
        opened.clear();
        for (const QStringList& arguments : tools.invocations(QStringLiteral("opener")))
            opened.append(arguments.join(u' '));
        return opened.size() >= 3;
    }, 5000)) << opened.join(u',').toStdString();
    // Membership is checked instead of order, as separately started openers may record their calls
    // in a different order.
    for (const QString& address : expected)
        EXPECT_TRUE(opened.contains(address)) << address.toStdString();
}

} // namespace
} // namespace halvane
