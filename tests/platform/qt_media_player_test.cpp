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

TEST(QtMediaPlayer, PlaysAFileToItsEnd)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("clip.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(silentWav(300));
    file.close();

    const auto player = MediaPlayer::create();
    QSignalSpy ended(player.get(), &MediaPlayer::endOfMedia);
    QSignalSpy failed(player.get(), &MediaPlayer::errorOccurred);
    player->setSource(QUrl::fromLocalFile(file.fileName()));
    player->play();
    EXPECT_TRUE(ended.wait(10000)) << failed.value(0).value(0).toString().toStdString();
    EXPECT_NEAR(player->duration(), 0.3, 0.05);
    EXPECT_EQ(player->state(), MediaPlayer::State::stopped);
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
