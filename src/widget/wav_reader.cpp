/*
 * Turns the bytes of a WAV file into float samples and, as a second step, into mono at a wanted
 * rate. `parseWav` walks the chunks, remembers the format and stops at the sample data; only then
 * is the format checked and each sample decoded. `toMonoAt` averages the channels and interpolates
 * between neighbouring frames. Failure shows as an empty optional from the first and an empty
 * vector from the second.
 */
#include "widget/wav_reader.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halvane {

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;
// Extra room of the converted buffer, as for a converter's output.
constexpr int kResampleSlack = 64;

struct Format {
    quint16 code = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
};

// Reads the fixed fields at their byte offsets and fails only when the chunk is too short. The
// byte rate and block size at 8 to 13 are skipped; parseWav works out the frame size from bits and
// channels.
bool readFormat(const char* chunk, quint32 size, Format& format)
{
    if (size < 16)
        return false;
    format.code = qFromLittleEndian<quint16>(chunk);
    format.channels = qFromLittleEndian<quint16>(chunk + 2);
    format.sampleRate = int(qFromLittleEndian<quint32>(chunk + 4));
    format.bits = qFromLittleEndian<quint16>(chunk + 14);
    if (format.code == kFormatExtensible) {
        // cbSize (2), valid bits (2), channel mask (4), then the sub-format GUID
        // whose first two bytes are the real format code.
        if (size < 26)
            return false;
        format.code = qFromLittleEndian<quint16>(chunk + 24);
    }
    return true;
}

// The decoding relies on this check: the bit depths it lets through are whole bytes and the
// channel count is at least 1, so a frame is never zero bytes long. A rate too large for an int
// has turned negative in readFormat and is refused here too.
bool supported(const Format& f)
{
    if (f.channels < 1 || f.channels > 2 || f.sampleRate <= 0 || f.sampleRate > 768000)
        return false;
    if (f.code == kFormatPcm)
        return f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    if (f.code == kFormatFloat)
        return f.bits == 32 || f.bits == 64;
    return false;
}

float sampleAt(const Format& f, const unsigned char* p)
{
    switch (f.bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
        return (float(p[0]) - 128.0f) / 128.0f;
    case 16:
        return float(qFromLittleEndian<qint16>(p)) / 32768.0f;
    case 24: {
        qint32 v = qint32(p[0]) | (qint32(p[1]) << 8) | (qint32(p[2]) << 16);
        // Extends the sign by hand: 0xFFFFFF is 16777215, and taking away 16777216 gives -1.
        if (v & 0x800000)
            v -= 0x1000000;
        return float(v) / 8388608.0f;
    }
    case 32:
        if (f.code == kFormatFloat) {
            const quint32 bits = qFromLittleEndian<quint32>(p);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            // NaN and infinity become silence; finite values beyond 1 are not clamped.
            return std::isfinite(value) ? value : 0.0f;
        }
        return float(double(qFromLittleEndian<qint32>(p)) / 2147483648.0);
    // Float only, since `supported` refuses 64-bit PCM.
    case 64: {
        const quint64 bits = qFromLittleEndian<quint64>(p);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) ? float(value) : 0.0f;
    }
    }
    return 0.0f;
}

} // namespace

std::optional<WavAudio> parseWav(const QByteArray& bytes)
{
    const auto* data = bytes.constData();
    const qsizetype total = bytes.size();
    // The RIFF size at offset 4 is not looked at; the length of `bytes` sets the limits instead.
    if (total < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    Format format;
    bool haveFormat = false;
    const char* samples = nullptr;
    qsizetype sampleBytes = 0;
    qsizetype offset = 12;
    while (offset + 8 <= total) {
        const char* id = data + offset;
        const quint32 size = qFromLittleEndian<quint32>(data + offset + 4);
        const qsizetype body = offset + 8;
        const qsizetype available = total - body;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // A format chunk cut short fails the whole parse, unlike a data chunk cut short.
            if (qsizetype(size) > available || !readFormat(data + body, size, format))
                return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            samples = data + body;
            // A data chunk longer than the file keeps the frames present.
            sampleBytes = std::min<qsizetype>(qsizetype(size), available);
            // Later chunks are not read, so a format chunk must come before the data.
            break;
        } else if (qsizetype(size) > available) {
            return std::nullopt;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6 after the header.
        offset = body + qsizetype(size) + (size & 1);
    }
    if (!haveFormat || !samples || !supported(format))
        return std::nullopt;
    const int bytesPerSample = format.bits / 8;
    const int frameBytes = bytesPerSample * format.channels;
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo, 4 bytes a frame, give 2
    // frames.
    const qsizetype frames = sampleBytes / frameBytes;
    if (frames <= 0)
        return std::nullopt;
    WavAudio audio;
    audio.sampleRate = format.sampleRate;
    audio.channels = format.channels;
    audio.samples.resize(size_t(frames * format.channels));
    const auto* p = reinterpret_cast<const unsigned char*>(samples);
    for (size_t i = 0; i < audio.samples.size(); ++i)
        audio.samples[i] = sampleAt(format, p + qsizetype(i) * bytesPerSample);
    return audio;
}

std::vector<float> toMonoAt(const WavAudio& audio, int sampleRate)
{
    const int frames = audio.frames();
    if (frames <= 0 || sampleRate <= 0 || audio.sampleRate <= 0)
        return {};
    std::vector<float> mono(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < audio.channels; ++c)
            sum += audio.samples[size_t(i * audio.channels + c)];
        // The mean, not the sum, so two full-scale channels stay within full scale.
        mono[size_t(i)] = sum / float(audio.channels);
    }
    if (audio.sampleRate == sampleRate)
        return mono;
    const double ratio = double(sampleRate) / double(audio.sampleRate);
    const qint64 outFrames = qint64(std::floor(double(frames) * ratio));
    std::vector<float> out;
    out.reserve(size_t(outFrames + kResampleSlack));
    const double step = double(audio.sampleRate) / double(sampleRate);
    for (qint64 j = 0; j < outFrames; ++j) {
        // From 24000 to 48000 the step is 0.5, so output 3 sits at 1.5, halfway between frames 1
        // and 2. Past the last frame both indices are held to it, and its value repeats.
        const double position = double(j) * step;
        const int i0 = std::min(frames - 1, int(position));
        const int i1 = std::min(frames - 1, i0 + 1);
        const float frac = float(position - double(i0));
        out.push_back(mono[size_t(i0)] * (1.0f - frac) + mono[size_t(i1)] * frac);
    }
    return out;
}

} // namespace halvane
