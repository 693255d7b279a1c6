/*
 * Walks the player commands through one long session and checks where each command goes: to the
 * now-playing centre or to the tool. The commands object remembers the last started id, and this
 * memory decides whether a toggle starts a record or resumes it. Messages to the centre can be
 * checked right after each step, whereas tool runs are detached and are therefore gathered and
 * compared at the end.
 */
#include "sources/netease/netease_player_commands.h"

#include "sources/netease/netease_cli.h"
#include "support/recording_now_playing_centre.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace halvane;
using namespace halvane::test;

namespace {

TrackInfo netEaseRecord(const QString& id, std::optional<QString> encryptedId)
{
    TrackInfo track;
    track.id = id;
    track.title = QStringLiteral("Song ") + id;
    track.source = MusicSource::netease;
    // Without an encrypted id the record cannot be started through the tool, which is the case of
    // `unknown` below.
    track.neteaseEncryptedId = std::move(encryptedId);
    return track;
}

class NetEasePlayerCommandsTest : public ::testing::Test {
protected:
    TempHome home;
    ToolFolder tools{home};
    NetEaseCLI cli;
    RecordingNowPlayingCentre centre;
    NetEasePlayerCommands commands{cli, centre};

    void SetUp() override { tools.addTool(QStringLiteral("ncm-cli"), ""); }

    // The tool's runs once `count` of them have landed (detached runs land
    // a little later, in any order), sorted.
    QList<QStringList> awaitRuns(qsizetype count) const
    {
        (void)QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() >= count; }, 5000);
        // The result of the wait is ignored on purpose: after a timeout the runs that did land are
        // returned, and the caller's comparison shows which are absent.
        QList<QStringList> runs = tools.invocations(QStringLiteral("ncm-cli"));
        std::sort(runs.begin(), runs.end());
        return runs;
    }
};

} // namespace

// A record is started once: the toggle that shows a record not yet started
// starts it; every later toggle pauses or resumes, through the system
// now-playing centre when its tool is installed, else through the tool.
TEST_F(NetEasePlayerCommandsTest, ATrackIsStartedOnceThenPausedAndResumed)
{
    const TrackInfo first = netEaseRecord(QStringLiteral("ncm-1"), QStringLiteral("enc1"));
    const TrackInfo second = netEaseRecord(QStringLiteral("ncm-2"), QStringLiteral("enc2"));
    const TrackInfo unknown = netEaseRecord(QStringLiteral("ncm-3"), std::nullopt);
    struct Step {
        const char* what;
        std::function<void()> act;
        QList<QStringList> centreSends;   // sent by this step
        QStringList run;                  // the tool run it starts, if any
        std::optional<QString> startedAfter;
    };
    // The steps share one commands object and one centre, so their order matters. After "start",
    // ncm-1 is remembered and a toggle sends only "play" or "pause"; toggling to ncm-2 differs
    // from the memory and starts enc2. Forgetting makes ncm-1 start again. A record without an
    // encrypted id falls back to a plain resume and leaves the memory at ncm-1. The centre stays
    // unavailable from the first "no centre" step to the end.
    const QList<Step> steps{
        {"start", [&] { commands.start(first); }, {}, {"play", "--song", "--encrypted-id", "enc1"}, "ncm-1"},
        {"pause", [&] { commands.toggle(false, first); }, {{"pause"}}, {}, "ncm-1"},
        {"resume", [&] { commands.toggle(true, first); }, {{"play"}}, {}, "ncm-1"},
        {"flip, then play", [&] { commands.toggle(true, second); }, {}, {"play", "--song", "--encrypted-id", "enc2"},
         "ncm-2"},
        {"pause the flipped", [&] { commands.toggle(false, second); }, {{"pause"}}, {}, "ncm-2"},
        {"resume the flipped", [&] { commands.toggle(true, second); }, {{"play"}}, {}, "ncm-2"},
        {"started by the shelf", [&] { commands.noteStarted(first); }, {}, {}, "ncm-1"},
        {"resume the shelf's", [&] { commands.toggle(true, first); }, {{"play"}}, {}, "ncm-1"},
        {"a new list", [&] { commands.forgetStarted(); }, {}, {}, std::nullopt},
        {"play on the new list", [&] { commands.toggle(true, first); }, {}, {"play", "--song", "--encrypted-id", "enc1"},
         "ncm-1"},
        {"no id to start", [&] { commands.toggle(true, unknown); }, {{"play"}}, {}, "ncm-1"},
        {"no centre: pause", [&] { centre.available = false; commands.toggle(false, unknown); }, {}, {"pause"},
         "ncm-1"},
        {"no centre: resume", [&] { commands.toggle(true, unknown); }, {}, {"resume"}, "ncm-1"},
        {"step back", [&] { commands.step(-1); }, {}, {"prev"}, "ncm-1"},
        {"step on", [&] { commands.step(1); }, {}, {"next"}, "ncm-1"},
    };
    QList<QStringList> expectedRuns;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before the step acts, so that each comparison covers the messages of that step
        // alone.
        centre.sent.clear();
        step.act();
        EXPECT_EQ(centre.sent, step.centreSends);
        EXPECT_EQ(commands.lastStartedId(), step.startedAfter);
        if (!step.run.isEmpty())
            expectedRuns.append(step.run);
    }
    // Sorted like the result of awaitRuns(), since detached runs land in no fixed order. Seven
    // runs are expected, and the start of enc1 is among them twice.
    std::sort(expectedRuns.begin(), expectedRuns.end());
    EXPECT_EQ(awaitRuns(expectedRuns.size()), expectedRuns);
    EXPECT_TRUE(commands.startsShownTracks());
}
