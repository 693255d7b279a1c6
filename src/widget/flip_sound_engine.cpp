/*
 * Plays short flip and settle sounds through a mixer with a fixed pool of voices. The constructor
 * prepares the buffers once, from WAV files or else by synthesis, and they stay unchanged because
 * m_settleBuffer points at one of them. Each play makes sure the output has started, hands a
 * buffer to the next voice and notes the time. A single timer suspends the output once it has been
 * quiet long enough.
 */
#include "widget/flip_sound_engine.h"

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/installed.h"
#include "widget/flip_sound_synth.h"
#include "widget/qt_sound_output.h"
#include "widget/wav_reader.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace halvane {

namespace {

const char* const kFlipSoundNames[] = {"ShelfSwish", "ShelfSwishLeft"};

// A WAV file larger than this is not a flip sound; it is not read.
constexpr qint64 kMaxSoundFileBytes = 16 * 1024 * 1024;

// Gives nothing for a file that is missing, cannot be opened or is too large; the size is checked
// before any bytes are read.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxSoundFileBytes)
        return std::nullopt;
    return file.readAll();
}

} // namespace

FlipSoundEngine::FlipSoundEngine(std::unique_ptr<SoundOutput> output, Scheduler& scheduler, const Clock& clock,
                                 Options options)
    : m_output(std::move(output))
    , m_clock(clock)
    , m_random(std::move(options.random))
    , m_idleTimer(scheduler)
{
    if (!m_random)
        m_random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    for (const char* name : kFlipSoundNames) {
        if (std::optional<std::vector<float>> buffer = loadSound(QString::fromLatin1(name), options.secondFolder))
            m_flipBuffers.push_back(std::move(*buffer));
    }
    // One loaded file is enough to skip synthesis.
    if (m_flipBuffers.empty()) {
        std::vector<float> flip = synthesizeFlip(kSampleRate);
        if (!flip.empty())
            m_flipBuffers.push_back(std::move(flip));
    }
    if (!m_flipBuffers.empty()) {
        // Taken after the last push_back, as a growing vector would move its elements and leave
        // the pointer dangling. The first flip sound also serves as the settle sound, with its own
        // volume factor.
        m_settleBuffer = &m_flipBuffers.front();
    } else {
        m_synthesizedSettle = synthesizeSettle(kSampleRate);
        if (!m_synthesizedSettle.empty())
            m_settleBuffer = &m_synthesizedSettle;
    }
}

FlipSoundEngine::~FlipSoundEngine()
{
    // The output pulls from the mixer: stop it before the buffers go.
    m_output.reset();
}

FlipSoundEngine& FlipSoundEngine::shared()
{
    return Installed<FlipSoundEngine>::require("FlipSoundEngine");
}

// The packaged sound comes first and the folder is tried only when it does not exist. A packaged
// file that fails to parse gives nothing, without a look in the folder.
std::optional<std::vector<float>> FlipSoundEngine::loadSound(const QString& name, const QString& secondFolder)
{
    const QString packaged = QStringLiteral(":/sounds/") + name + QStringLiteral(".wav");
    QString path = packaged;
    if (!QFile::exists(packaged)) {
        if (secondFolder.isEmpty())
            return std::nullopt;
        path = QDir(secondFolder).filePath(name + QStringLiteral(".wav"));
    }
    const std::optional<QByteArray> bytes = readSmallFile(path);
    if (!bytes)
        return std::nullopt;
    const std::optional<WavAudio> audio = parseWav(*bytes);
    if (!audio)
        return std::nullopt;
    // Everything is brought to one channel and one rate here, so playback needs no conversion.
    std::vector<float> converted = toMonoAt(*audio, kSampleRate);
    if (converted.empty())
        return std::nullopt;
    return converted;
}

float FlipSoundEngine::flipVolume(bool rapid, float volume)
{
    // The factor is applied before clamping, so a rapid flip is also held within the volume
    // limits.
    return std::clamp(rapid ? volume * kRapidVolumeFactor : volume, kMinVolume, kMaxVolume);
}

float FlipSoundEngine::settleVolume(float volume)
{
    return std::clamp(volume * kSettleVolumeFactor, kMinVolume, kMaxVolume);
}

bool FlipSoundEngine::ensureStarted()
{
    const qint64 now = m_clock.nowMs();
    // After a failed start, calls within kStartRetryMs give up at once, so a run of flips does not
    // keep trying a missing device. A call exactly kStartRetryMs later tries again.
    if (m_lastFailedStartMs && now - *m_lastFailedStartMs < kStartRetryMs)
        return false;
    m_isStarted = m_output->start(m_mixer);
    if (m_isStarted)
        m_lastFailedStartMs.reset();
    else
        m_lastFailedStartMs = now;
    return m_isStarted;
}

void FlipSoundEngine::playFlip(bool rapid, float volume)
{
    if (m_flipBuffers.empty())
        return;
    if (!ensureStarted())
        return;
    const int count = int(m_flipBuffers.size());
    // The random source can be supplied through the options, so its result is clamped to a valid
    // index. With one buffer it is not asked at all.
    const int pick = count == 1 ? 0 : std::clamp(m_random(count), 0, count - 1);
    play(m_flipBuffers[size_t(pick)], flipVolume(rapid, volume));
}

void FlipSoundEngine::playSettle(float volume)
{
    if (!m_settleBuffer)
        return;
    if (!ensureStarted())
        return;
    play(*m_settleBuffer, settleVolume(volume));
}

void FlipSoundEngine::play(const std::vector<float>& buffer, float volume)
{
    // Voices are taken in turn, so when all are in use the next sound replaces the one started
    // longest ago.
    const int voice = int(m_poolIndex % kPoolSize);
    ++m_poolIndex;
    m_mixer.play(voice, buffer, volume);
    m_output->play();
    armIdleSuspend();
}

void FlipSoundEngine::armIdleSuspend()
{
    // A pending check reads this time when it fires, so a new sound puts off the suspend without
    // touching the timer.
    m_lastPlayMs = m_clock.nowMs();
    // One pending check at a time, so a flip does not make a timer.
    if (!m_idleTimer.isActive())
        scheduleIdleCheck(kIdleSuspendMs);
}

void FlipSoundEngine::scheduleIdleCheck(int delayMs)
{
    m_idleTimer.startSingleShot(delayMs, [this] {
        const qint64 quiet = m_clock.nowMs() - m_lastPlayMs;
        if (quiet < kIdleSuspendMs || !m_mixer.isSilent()) {
            // Waits for the rest of the quiet time, but at least kIdleRecheckMs. That minimum
            // applies when the quiet time is over and the mixer is still sounding, where the rest
            // would be zero or negative.
            scheduleIdleCheck(int(std::max<qint64>(kIdleRecheckMs, kIdleSuspendMs - quiet)));
            return;
        }
        // No further check is set after this; the next sound arms one.
        m_output->suspend();
    });
}

} // namespace halvane
