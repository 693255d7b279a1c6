#include "media/image_completeness.h"

#include <cstring>

namespace halvane {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

quint8 byteAt(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

quint32 bigEndian(QByteArrayView bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | byteAt(bytes, at + i);
    return value;
}

quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | byteAt(bytes, at + i);
    return value;
}

// Markers that stand alone, with no length after them: the restart markers
// and TEM.
bool isStandaloneMarker(quint8 marker)
{
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// Where the entropy-coded data that starts at `at` ends: at the first
// marker that is neither a stuffed zero nor a restart marker; -1 when the
// bytes end first.
qsizetype endOfScan(QByteArrayView bytes, qsizetype at)
{
    const qsizetype size = bytes.size();
    while (at < size) {
        const void* found = std::memchr(bytes.data() + at, kMarker, size_t(size - at));
        if (!found)
            return -1;
        const qsizetype marker = static_cast<const char*>(found) - bytes.data();
        qsizetype next = marker + 1;
        while (next < size && byteAt(bytes, next) == kMarker)
            ++next;
        if (next >= size)
            return -1;
        const quint8 code = byteAt(bytes, next);
        if (code != 0x00 && !(code >= 0xD0 && code <= 0xD7))
            return marker;
        at = next + 1;
    }
    return -1;
}

} // namespace

bool ImageCompleteness::isComplete(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xD8"))
        return isCompleteJpeg(bytes);
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return isCompletePng(bytes);
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP")
        return isCompleteWebP(bytes);
    return true;
}

bool ImageCompleteness::isCompleteJpeg(QByteArrayView bytes)
{
    // Segments after the start-of-image marker, each with its length, up to
    // the end-of-image marker; a scan's data runs to the next marker.
    // Thumbnails inside an APP segment are skipped with their segment.
    const qsizetype size = bytes.size();
    qsizetype at = 2;
    while (at < size) {
        if (byteAt(bytes, at) != kMarker)
            return false;
        while (at < size && byteAt(bytes, at) == kMarker)
            ++at;
        if (at >= size)
            return false;
        const quint8 marker = byteAt(bytes, at++);
        if (marker == kEndOfImage)
            return true;
        if (isStandaloneMarker(marker))
            continue;
        if (at + 2 > size)
            return false;
        const quint32 length = bigEndian(bytes, at, 2);
        if (length < 2 || at + qsizetype(length) > size)
            return false;
        at += length;
        if (marker == kStartOfScan) {
            at = endOfScan(bytes, at);
            if (at < 0)
                return false;
        }
    }
    return false;
}

bool ImageCompleteness::isCompletePng(QByteArrayView bytes)
{
    // Chunks after the signature: length, type, data and checksum, up to IEND.
    constexpr qsizetype kChunkOverhead = 12;
    const qsizetype size = bytes.size();
    qsizetype at = 8;
    while (at + kChunkOverhead <= size) {
        const qsizetype length = bigEndian(bytes, at, 4);
        if (length > size - at - kChunkOverhead)
            return false;
        if (bytes.sliced(at + 4, 4) == "IEND")
            return true;
        at += kChunkOverhead + length;
    }
    return false;
}

bool ImageCompleteness::isCompleteWebP(QByteArrayView bytes)
{
    // The RIFF header counts the bytes that follow its first eight.
    return bytes.size() >= 12 && bytes.size() - 8 >= qsizetype(littleEndian32(bytes, 4));
}

} // namespace halvane
