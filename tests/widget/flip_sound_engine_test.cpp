#include "widget/flip_sound_engine.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(FlipSoundEngineTest, VolumesAreScaledAndClamped)
{
    EXPECT_FLOAT_EQ(FlipSoundEngine::flipVolume(false, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(FlipSoundEngine::flipVolume(true, 0.5f), 0.44f);
    EXPECT_FLOAT_EQ(FlipSoundEngine::flipVolume(false, 0.0f), 0.05f);
    EXPECT_FLOAT_EQ(FlipSoundEngine::flipVolume(false, 1.4f), 1.0f);
    EXPECT_FLOAT_EQ(FlipSoundEngine::flipVolume(true, 1.2f), 1.0f);
    EXPECT_FLOAT_EQ(FlipSoundEngine::settleVolume(0.8f), 0.6f);
    EXPECT_FLOAT_EQ(FlipSoundEngine::settleVolume(0.01f), 0.05f);
}

TEST(FlipSoundEngineTest, MissingSoundsAreSilent)
{
    FlipSoundEngine engine({QUrl(QStringLiteral("qrc:/no/such.wav")), QUrl::fromLocalFile(QStringLiteral("/no/such.wav"))},
                           QUrl(QStringLiteral("qrc:/no/settle.wav")));
    EXPECT_FALSE(engine.hasFlipSounds());
    engine.playFlip(true, 0.8f);
    engine.playSettle(0.8f);
}
