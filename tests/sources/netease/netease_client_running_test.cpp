/*
 * Sends two tracks through one store and flips a fake process table between them, so the Linux
 * workspace answers differently each time. The table feeds the workspace, the workspace feeds the
 * store, and the outcome is read from what the now-playing target was shown and from the tool's
 * recorded runs.
 */
#include "library/record_library_store.h"
#include "platform/workspace.h"

#include "support/fake_now_playing_target.h"
#include "support/fake_process_table.h"
#include "support/fake_store_services.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

LibraryTrack netEaseTrack(const QString& id)
{
    LibraryTrack track;
    track.id = id;
    track.title = QStringLiteral("Title ") + id;
    return track;
}

} // namespace

// The store plays a NetEase track at once while the Linux client runs, and
// takes the launching path (its HUD, no playing state yet) while it does not.
TEST(NetEaseClientRunning, TheLinuxWorkspaceDecidesBetweenPlayingAndLaunching)
{
    TempHome home;
    ToolFolder tools{home};
    tools.addTool(QStringLiteral("ncm-cli"), "");
    FakeStoreServices services;
    FakeProcessTable processes;
    LinuxWorkspace workspace(processes);
    services.netEaseToolPath = tools.path() + QStringLiteral("/ncm-cli");   // the centre never sees it play
    FakeNowPlayingTarget target{services.nowPlaying};
    std::unique_ptr<RecordLibraryStore> store = services.makeStore(&workspace);
    store->setBackend(LibraryBackend::netease);

    processes.setRunning(QStringLiteral("netease-cloud-music"), true);
    store->dispatchPlayback(netEaseTrack(QStringLiteral("RUN")));
    EXPECT_TRUE(target.hudMessages.isEmpty());
    ASSERT_EQ(target.shown.size(), 1);
    EXPECT_TRUE(target.shown[0].isPlaying);
    // The play run is a separate process, so its record appears only after the event loop has
    // turned; the shown state above is checked without such a wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 1; }, 5000));

    processes.setRunning(QStringLiteral("netease-cloud-music"), false);
    // Time moves only by hand here, so the debounce interval of the first dispatch has to be
    // passed before the second one is sent.
    services.scheduler.advance(RecordLibraryStore::kDispatchDebounceMs);
    store->dispatchPlayback(netEaseTrack(QStringLiteral("LAUNCH")));
    EXPECT_EQ(target.hudMessages, QStringList{QString::fromUtf8("正在启动网易云并定位曲目...")});
    ASSERT_EQ(target.shown.size(), 2);
    EXPECT_FALSE(target.shown[1].isPlaying);
}
