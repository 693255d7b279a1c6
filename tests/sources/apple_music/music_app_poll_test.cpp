/*
 * Checks how MusicAppPoll turns the Music app's text replies into a live track, which scripts it
 * sends, and how artwork travels through a file. The first two tests call static functions on
 * fixed text. The last runs whole polls against a scripted runner and workspace, and its fake
 * export writes a real file for the poll to read.
 */
#include "sources/apple_music/music_app_poll.h"

#include "sources/apple_music/music_app_bridge.h"

#include "support/fake_script_runner.h"
#include "support/fake_workspace.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

TEST(MusicAppPoll, MusicAppReplyBecomesALiveTrack)
{
    // The state matches whatever its case, and the eighth field is ignored.
    const auto live = MusicAppPoll::track(
        QStringLiteral("Playing|||4021|||Title|||Artist|||Album|||245.5|||12.25|||extra"), QByteArray("img"));
    ASSERT_TRUE(live.has_value());
    EXPECT_TRUE(live->isPlaying);
    EXPECT_EQ(live->track.id, QStringLiteral("am-4021"));
    EXPECT_EQ(live->track.duration, 245.5);
    EXPECT_EQ(live->track.position, 12.25);
    EXPECT_EQ(live->track.accentHex, QStringLiteral("#FA243C"));
    EXPECT_EQ(live->track.artworkData, QByteArray("img"));
    EXPECT_EQ(live->track.lyrics.value(1), QString::fromUtf8("《Title》— Artist"));

    // Six fields, with the position missing, give no track at all.
    EXPECT_FALSE(MusicAppPoll::track(QStringLiteral("playing|||1|||t|||a|||al|||9"), {}));
    // Seven fields are enough even when the numbers do not parse: "abc" falls back to a duration
    // of 180 and "x" to position 0.
    const auto odd = MusicAppPoll::track(QStringLiteral("paused|||1|||t|||a|||al|||abc|||x"), {});
    ASSERT_TRUE(odd.has_value());
    EXPECT_FALSE(odd->isPlaying);
    EXPECT_EQ(odd->track.duration, 180);
    EXPECT_EQ(odd->track.position, 0);
}

TEST(MusicAppPoll, ScriptsAreTheAppsOwnLines)
{
    const QStringList music = MusicAppPoll::pollScript().split(u'\n');
    ASSERT_EQ(music.size(), 11);
    EXPECT_EQ(music[1], QStringLiteral("    if player state is stopped then return \"\""));
    EXPECT_EQ(music[9], QStringLiteral("    return st & \"|||\" & tId & \"|||\" & tName & \"|||\" & tArtist & \"|||\" & tAlbum & \"|||\" & tDur & \"|||\" & tPos"));
    // The path holds a quote and a backslash, and both must arrive escaped inside the AppleScript
    // string.
    EXPECT_EQ(MusicAppPoll::artworkExportScript(QStringLiteral("/tmp/a\"b\\c")).split(u'\n')[3],
              QStringLiteral("        set outFile to open for access POSIX file \"/tmp/a\\\"b\\\\c\" with write permission"));
}

TEST(MusicAppPoll, ArtworkGoesThroughAPrivateFileAndIsRemembered)
{
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    workspace.setRunning(MusicAppBridge::kMusicAppBundleId, true);
    QString exportedTo;
    // Plays the app's part of the export: the fourth script line names the output file between its
    // first two quotes, and the cover is written there before "ok" is returned.
    runner.answer(QStringLiteral("raw data"), [&](const QString& script) -> std::optional<QString> {
        const QString line = script.split(u'\n')[3];
        exportedTo = line.section(u'"', 1, 1);
        QFile file(exportedTo);
        if (!file.open(QIODevice::WriteOnly))
            return std::nullopt;
        file.write("cover-bytes");
        return QStringLiteral("ok");
    });
    runner.answer(QStringLiteral("database ID"), QStringLiteral("playing|||7|||T|||A|||L|||100|||1"));
    MusicAppPoll poll(runner, workspace);

    const auto first = poll.poll();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->track.artworkData, QByteArray("cover-bytes"));
    EXPECT_NE(exportedTo, QStringLiteral("/tmp/spindara_am_art.dat"));
    EXPECT_EQ(QFileInfo(exportedTo).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // Cleared so that the count below covers the second poll alone.
    runner.clearScripts();
    const auto again = poll.poll();
    EXPECT_EQ(again->track.artworkData, QByteArray("cover-bytes"));
    EXPECT_EQ(runner.scripts().size(), 1);   // the poll only: the export is remembered

    // The poll above was for id 7, so am-8 has no remembered cover and must run the export; an
    // empty answer yields no artwork.
    runner.answer(QStringLiteral("raw data"), std::optional<QString>(QString()));
    EXPECT_FALSE(poll.exportArtwork(QStringLiteral("am-8")).has_value());
}
