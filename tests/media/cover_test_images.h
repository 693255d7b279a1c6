#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>

namespace halvane::test {

// The bytes of `image` written in `format`.
inline QByteArray encodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The PNG bytes of a plain image of the given size.
inline QByteArray pngBytes(int width, int height = 0, const QColor& color = QColor(200, 40, 60))
{
    QImage image(width, height > 0 ? height : width, QImage::Format_RGB32);
    image.fill(color);
    return encodedImage(image, "PNG");
}

// The JPEG bytes of a picture with detail in every block (so that each
// part of the file holds some of the picture), optionally written in
// progressive scans.
inline QByteArray jpegBytes(int width, int height, bool progressive = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// The BMP bytes (24 bits a pixel, no compression) of a picture with detail
// in every row.
inline QByteArray bmpBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 5 + y) % 256, (x + y * 7) % 256, (x * y) % 256));
    }
    return encodedImage(image, "BMP");
}

// The GIF bytes of a picture of 256 colours with detail in every row (Qt
// writes no GIF). Its LZW data holds one code per pixel and starts over
// before the code table would grow past nine bits.
inline QByteArray gifBytes(int width, int height)
{
    QByteArray bytes("GIF89a");
    const auto le16 = [&bytes](int value) {
        bytes += char(value & 0xFF);
        bytes += char((value >> 8) & 0xFF);
    };
    le16(width);
    le16(height);
    bytes += char(0xF7);   // a global table of 256 colours
    bytes += '\0';
    bytes += '\0';
    for (int i = 0; i < 256; ++i) {
        bytes += char(i);
        bytes += char(255 - i);
        bytes += char((i * 3) & 0xFF);
    }
    bytes += ',';
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    bytes += '\0';
    constexpr int kMinCodeSize = 8;
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    constexpr int kCodesBetweenClears = 200;
    bytes += char(kMinCodeSize);
    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += kMinCodeSize + 1;
        while (bitCount >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = kCodesBetweenClears;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (sinceClear == kCodesBetweenClears) {
                put(kClear);
                sinceClear = 0;
            }
            put((x * 7 + y * 3) & 0xFF);
            ++sinceClear;
        }
    }
    put(kEnd);
    if (bitCount > 0)
        data += char(bits & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        bytes += char(block.size());
        bytes += block;
    }
    bytes += '\0';
    bytes += ';';
    return bytes;
}

// The PPM bytes of a plain picture: a format Qt decodes but covers never
// come as.
inline QByteArray ppmBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encodedImage(image, "PPM");
}

inline bool isJpeg(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xD8");
}

} // namespace halvane::test
