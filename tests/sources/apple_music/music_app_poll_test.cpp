#include "playback/scripted_player_polls.h"
#include "playback/scripted_player_service.h"

#include "support/fake_script_runner.h"
#include "support/fake_workspace.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

TEST(ScriptedPlayerPolls, MusicAppReplyBecomesALiveTrack)
{
    const auto live = ScriptedPlayerPolls::musicAppTrack(
        QStringLiteral("Playing|||4021|||Title|||Artist|||Album|||245.5|||12.25|||extra"), QByteArray("img"));
    ASSERT_TRUE(live.has_value());
    EXPECT_TRUE(live->isPlaying);
    EXPECT_EQ(live->track.id, QStringLiteral("am-4021"));
    EXPECT_EQ(live->track.duration, 245.5);
    EXPECT_EQ(live->track.position, 12.25);
    EXPECT_EQ(live->track.accentHex, QStringLiteral("#FA243C"));
    EXPECT_EQ(live->track.artworkData, QByteArray("img"));
    EXPECT_EQ(live->track.lyrics.value(1), QString::fromUtf8("《Title》— Artist"));

    EXPECT_FALSE(ScriptedPlayerPolls::musicAppTrack(QStringLiteral("playing|||1|||t|||a|||al|||9"), {}));
    const auto odd = ScriptedPlayerPolls::musicAppTrack(QStringLiteral("paused|||1|||t|||a|||al|||abc|||x"), {});
    ASSERT_TRUE(odd.has_value());
    EXPECT_FALSE(odd->isPlaying);
    EXPECT_EQ(odd->track.duration, 180);
    EXPECT_EQ(odd->track.position, 0);
}

TEST(ScriptedPlayerPolls, SpotifyDurationsAndNumbers)
{
    struct Case {
        QString duration;
        double seconds;
    };
    for (const Case& c : QList<Case>{{"245000", 245}, {"9000", 9000}, {"n/a", 180}, {" 245", 180}, {"inf", 180}}) {
        const auto live = ScriptedPlayerPolls::spotifyTrack(
            QStringLiteral("playing|||id|||S|||A|||L|||https://i.scdn.co/image/1|||%1|||3").arg(c.duration));
        ASSERT_TRUE(live.has_value());
        EXPECT_EQ(live->track.duration, c.seconds) << c.duration.toStdString();
        EXPECT_EQ(live->track.id, QStringLiteral("sp-id"));
        EXPECT_EQ(live->track.artworkURL, QUrl(QStringLiteral("https://i.scdn.co/image/1")));
    }
    EXPECT_FALSE(ScriptedPlayerPolls::spotifyTrack(QStringLiteral("playing|||id|||S|||A|||L|||u|||1")));
    EXPECT_FALSE(ScriptedPlayerPolls::spotifyTrack(QString()));
}

TEST(ScriptedPlayerPolls, ScriptsAreTheAppsOwnLines)
{
    const QStringList music = ScriptedPlayerPolls::musicAppPollScript().split(u'\n');
    ASSERT_EQ(music.size(), 11);
    EXPECT_EQ(music[1], QStringLiteral("    if player state is stopped then return \"\""));
    EXPECT_EQ(music[9], QStringLiteral("    return st & \"|||\" & tId & \"|||\" & tName & \"|||\" & tArtist & \"|||\" & tAlbum & \"|||\" & tDur & \"|||\" & tPos"));
    EXPECT_EQ(ScriptedPlayerPolls::spotifyPollScript().split(u'\n').size(), 12);
    EXPECT_EQ(ScriptedPlayerPolls::artworkExportScript(QStringLiteral("/tmp/a\"b\\c")).split(u'\n')[3],
              QStringLiteral("        set outFile to open for access POSIX file \"/tmp/a\\\"b\\\\c\" with write permission"));
}

TEST(ScriptedPlayerPolls, ArtworkGoesThroughAPrivateFileAndIsRemembered)
{
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    workspace.setRunning(QString::fromLatin1(ScriptedPlayerService::kMusicAppBundleId), true);
    QString exportedTo;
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
    ScriptedPlayerPolls polls(runner, workspace);

    const auto first = polls.pollMusicApp();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->track.artworkData, QByteArray("cover-bytes"));
    EXPECT_NE(exportedTo, QStringLiteral("/tmp/spindara_am_art.dat"));
    EXPECT_EQ(QFileInfo(exportedTo).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    runner.clearScripts();
    const auto again = polls.pollMusicApp();
    EXPECT_EQ(again->track.artworkData, QByteArray("cover-bytes"));
    EXPECT_EQ(runner.scripts().size(), 1);   // the poll only: the export is remembered

    runner.answer(QStringLiteral("raw data"), std::optional<QString>(QString()));
    EXPECT_FALSE(polls.exportMusicAppArtwork(QStringLiteral("am-8")).has_value());
}
