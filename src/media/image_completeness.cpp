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

quint32 littleEndian(QByteArrayView bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | byteAt(bytes, at + i);
    return value;
}

quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    return littleEndian(bytes, at, 4);
}

// The bytes of a GIF's colour table when `flags` says one follows.
qsizetype colourTableBytes(quint8 flags)
{
    return (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 0x07)) : 0;
}

// Where the data sub-blocks that start at `at` end (after their empty
// block); -1 when the bytes end first.
qsizetype endOfSubBlocks(QByteArrayView bytes, qsizetype at)
{
    const qsizetype size = bytes.size();
    while (at < size) {
        const quint8 length = byteAt(bytes, at);
        ++at;
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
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
    if (bytes.startsWith("BM"))
        return isCompleteBmp(bytes);
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return isCompleteGif(bytes);
    // A format this check does not know is not known to be whole.
    return false;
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

bool ImageCompleteness::isCompleteBmp(QByteArrayView bytes)
{
    // The file header (14 bytes: "BM", file size, reserved, offset of the
    // pixels), then the info header, whose first four bytes give its size:
    // 12 for the old core header (16-bit sizes), 40 or more otherwise.
    constexpr qsizetype kFileHeader = 14;
    constexpr quint32 kCoreHeader = 12;
    constexpr quint32 kInfoHeader = 40;
    constexpr quint32 kRgb = 0;
    constexpr quint32 kBitFields = 3;
    constexpr quint32 kAlphaBitFields = 6;
    const qsizetype size = bytes.size();
    if (size < kFileHeader + 4)
        return false;
    const quint32 pixelsAt = littleEndian32(bytes, 10);
    const quint32 infoSize = littleEndian32(bytes, kFileHeader);
    if ((infoSize != kCoreHeader && infoSize < kInfoHeader) || size < kFileHeader + qsizetype(infoSize))
        return false;
    const bool core = infoSize == kCoreHeader;
    const qint64 width = core ? littleEndian(bytes, 18, 2) : qint32(littleEndian32(bytes, 18));
    const qint64 height = core ? littleEndian(bytes, 20, 2) : qint32(littleEndian32(bytes, 22));
    const quint32 bitsPerPixel = littleEndian(bytes, core ? 24 : 28, 2);
    const quint32 compression = core ? kRgb : littleEndian32(bytes, 30);
    if (width <= 0 || height == 0 || bitsPerPixel == 0 || bitsPerPixel > 32)
        return false;
    qint64 pixelBytes = 0;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        // Rows of whole 32-bit words, as many as the height says (a
        // negative height stores them top down).
        const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        const qint64 rows = height < 0 ? -height : height;
        if (rows > qint64(size) / rowBytes)
            return false;
        pixelBytes = rowBytes * rows;
    } else {
        // Run-length or embedded data: its length as the header gives it.
        pixelBytes = littleEndian32(bytes, 34);
        if (pixelBytes == 0)
            return false;
    }
    return pixelsAt >= kFileHeader + infoSize && qint64(size) - qint64(pixelsAt) >= pixelBytes;
}

bool ImageCompleteness::isCompleteGif(QByteArrayView bytes)
{
    // The header and screen descriptor (13 bytes) with an optional colour
    // table, then blocks up to the trailer: extensions (label, sub-blocks)
    // and images (descriptor, optional colour table, code size, sub-blocks).
    constexpr qsizetype kScreenEnd = 13;
    constexpr qsizetype kImageDescriptor = 10;
    const qsizetype size = bytes.size();
    if (size < kScreenEnd)
        return false;
    qsizetype at = kScreenEnd + colourTableBytes(byteAt(bytes, 10));
    while (at < size) {
        const quint8 block = byteAt(bytes, at);
        if (block == ';')
            return true;
        if (block == '!') {
            at = endOfSubBlocks(bytes, at + 2);
        } else if (block == ',') {
            if (at + kImageDescriptor + 1 > size)
                return false;
            at += kImageDescriptor + colourTableBytes(byteAt(bytes, at + 9));
            at = endOfSubBlocks(bytes, at + 1);   // after the code size
        } else {
            return false;
        }
        if (at < 0)
            return false;
    }
    return false;
}

bool ImageCompleteness::isCompleteWebP(QByteArrayView bytes)
{
    // The RIFF header counts the bytes that follow its first eight.
    return bytes.size() >= 12 && bytes.size() - 8 >= qsizetype(littleEndian32(bytes, 4));
}

} // namespace halvane
