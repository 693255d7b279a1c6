#pragma once

#include "widget/flip_sounds.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class QSoundEffect;

namespace halvane {

// Flip sounds over a small pool of sound players, each sound interrupting the
// oldest player. Silent when its sounds are absent.
class FlipSoundEngine final : public FlipSounds {
public:
    static constexpr int kPoolSize = 6;
    static constexpr float kRapidVolumeFactor = 0.88f;
    static constexpr float kSettleVolumeFactor = 0.75f;
    static constexpr float kMinVolume = 0.05f;
    static constexpr float kMaxVolume = 1.0f;

    // `flipSounds` and `settleSound` are sound files (WAV); missing files are
    // left out.
    FlipSoundEngine(QList<QUrl> flipSounds, QUrl settleSound);
    ~FlipSoundEngine() override;

    // The packaged sounds; made on first use, never released.
    static FlipSoundEngine& shared();

    void playFlip(bool rapid, float volume) override;
    void playSettle(float volume) override;

    // The volume a flip or settle sound plays at.
    static float flipVolume(bool rapid, float volume);
    static float settleVolume(float volume);

    bool hasFlipSounds() const { return !m_flipSounds.isEmpty(); }

private:
    void play(const QUrl& sound, float volume);

    QList<QUrl> m_flipSounds;
    QUrl m_settleSound;
    QList<QSoundEffect*> m_pool;
    int m_next = 0;
};

} // namespace halvane
