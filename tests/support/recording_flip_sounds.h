#pragma once

#include "playback/flip_sounds.h"

#include <QStringList>

namespace halvane::test {

// Records the flip and settle sounds asked for.
class RecordingFlipSounds final : public FlipSounds {
public:
    void playFlip(bool rapid, float volume) override
    {
        played.append(QStringLiteral("flip%1 %2").arg(rapid ? QStringLiteral(" rapid") : QString()).arg(volume));
    }
    void playSettle(float volume) override { played.append(QStringLiteral("settle %1").arg(volume)); }

    QStringList played;
};

} // namespace halvane::test
