#include "widget/flip_sound_engine.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSoundEffect>

namespace halvane {

namespace {

bool soundExists(const QUrl& url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QFile::exists(QLatin1Char(':') + url.path());
    return url.isLocalFile() && QFile::exists(url.toLocalFile());
}

// The packaged sounds, when the build carries them.
const char* const kPackagedFlipSounds[] = {"qrc:/sounds/flip_1.wav", "qrc:/sounds/flip_2.wav",
                                            "qrc:/sounds/flip_3.wav"};
const char* const kPackagedSettleSound = "qrc:/sounds/settle.wav";

} // namespace

FlipSoundEngine::FlipSoundEngine(QList<QUrl> flipSounds, QUrl settleSound)
{
    for (const QUrl& url : flipSounds) {
        if (soundExists(url))
            m_flipSounds.append(url);
    }
    if (soundExists(settleSound))
        m_settleSound = settleSound;
}

FlipSoundEngine::~FlipSoundEngine()
{
    qDeleteAll(m_pool);
}

FlipSoundEngine& FlipSoundEngine::shared()
{
    static auto* engine = [] {
        QList<QUrl> flips;
        for (const char* name : kPackagedFlipSounds)
            flips.append(QUrl(QString::fromLatin1(name)));
        return new FlipSoundEngine(flips, QUrl(QString::fromLatin1(kPackagedSettleSound)));
    }();
    return *engine;
}

float FlipSoundEngine::flipVolume(bool rapid, float volume)
{
    return qBound(kMinVolume, rapid ? volume * kRapidVolumeFactor : volume, kMaxVolume);
}

float FlipSoundEngine::settleVolume(float volume)
{
    return qBound(kMinVolume, volume * kSettleVolumeFactor, kMaxVolume);
}

void FlipSoundEngine::playFlip(bool rapid, float volume)
{
    if (m_flipSounds.isEmpty())
        return;
    const int pick = int(QRandomGenerator::global()->bounded(qsizetype(m_flipSounds.size())));
    play(m_flipSounds.at(pick), flipVolume(rapid, volume));
}

void FlipSoundEngine::playSettle(float volume)
{
    if (m_settleSound.isEmpty())
        return;
    play(m_settleSound, settleVolume(volume));
}

void FlipSoundEngine::play(const QUrl& sound, float volume)
{
    if (m_pool.size() < kPoolSize) {
        m_pool.append(new QSoundEffect);
    }
    QSoundEffect* player = m_pool.at(m_next % m_pool.size());
    m_next = (m_next + 1) % kPoolSize;
    player->stop();
    if (player->source() != sound)
        player->setSource(sound);
    player->setVolume(volume);
    player->play();
}

} // namespace halvane
