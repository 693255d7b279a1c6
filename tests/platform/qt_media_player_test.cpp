#include "platform/media_player.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

#include "support/silent_wav.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace halvane;
using halvane::test::silentWav;

namespace {

// The address of a silent WAV file of `ms` milliseconds in `dir`; empty when
// it could not be written.
QUrl silentFile(const QTemporaryDir& dir, qint64 ms)
{
    QFile file(dir.filePath(QStringLiteral("clip.wav")));
    if (!file.open(QIODevice::WriteOnly) || file.write(silentWav(ms)) <= 0)
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

TEST(QtMediaPlayer, PlaysAFileToItsEnd)
{
    QTemporaryDir dir;
    const QUrl clip = silentFile(dir, 300);
    ASSERT_FALSE(clip.isEmpty());

    const auto player = MediaPlayer::create();
    QSignalSpy ended(player.get(), &MediaPlayer::endOfMedia);
    QSignalSpy failed(player.get(), &MediaPlayer::errorOccurred);
    player->setSource(clip);
    player->play();
    EXPECT_TRUE(ended.wait(10000)) << failed.value(0).value(0).toString().toStdString();
    EXPECT_NEAR(player->duration(), 0.3, 0.05);
    EXPECT_EQ(player->state(), MediaPlayer::State::stopped);
}

// The player lives on its own thread: what a command changes reads back at
// once, and reports the player sent before it carried the command out do
// not undo it.
TEST(QtMediaPlayer, CommandsReadBackAtOnceAndOlderReportsDoNotUndoThem)
{
    QTemporaryDir dir;
    const QUrl clip = silentFile(dir, 4000);
    ASSERT_FALSE(clip.isEmpty());

    const auto player = MediaPlayer::create();
    QSignalSpy states(player.get(), &MediaPlayer::stateChanged);
    player->setSource(clip);
    player->play();
    EXPECT_EQ(player->state(), MediaPlayer::State::playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->duration() > 3.5; }, 15'000)) << player->duration();

    player->seek(2.5);
    player->pause();
    EXPECT_EQ(player->state(), MediaPlayer::State::paused);
    EXPECT_DOUBLE_EQ(player->position(), 2.5);
    // Once the player has caught up, it reports what was asked.
    const qsizetype before = states.size();
    EXPECT_FALSE(QTest::qWaitFor([&] { return player->state() != MediaPlayer::State::paused; }, 1000));
    EXPECT_NEAR(player->position(), 2.5, 0.1);
    EXPECT_EQ(states.size(), before);

    player->play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > 2.7; }, 15'000)) << player->position();
    EXPECT_EQ(player->state(), MediaPlayer::State::playing);
}

// The demo clips are linked in only where something asks for them.
static void initDemoResources()
{
    Q_INIT_RESOURCE(demo);
}

TEST(QtMediaPlayer, APackagedClipPlaysAndAMissingOneReportsAnError)
{
    initDemoResources();
    halvane::test::TempHome home;
    const auto player = MediaPlayer::create();
    QSignalSpy durations(player.get(), &MediaPlayer::durationChanged);
    QSignalSpy failed(player.get(), &MediaPlayer::errorOccurred);
    player->setSource(QUrl(QStringLiteral("qrc:/demo/demo-1.ogg")));
    EXPECT_EQ(player->source(), QUrl(QStringLiteral("qrc:/demo/demo-1.ogg")));
    player->play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.2 || !failed.isEmpty(); }, 15'000));
    EXPECT_TRUE(failed.isEmpty()) << failed.value(0).value(0).toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->duration() > 3.0; }, 5000)) << player->duration();
    player->pause();

    const auto missing = MediaPlayer::create();
    QSignalSpy missingFailed(missing.get(), &MediaPlayer::errorOccurred);
    missing->setSource(QUrl(QStringLiteral("qrc:/demo/none.ogg")));
    missing->play();
    EXPECT_TRUE(missingFailed.wait(5000));
}
