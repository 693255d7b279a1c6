#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// Tiny audio files made in code, and tags written into them through TagLib.
// No gtest here: the tag reader benchmark builds its files with these too.
namespace halvane::test::audio {

// Minimal valid streams of each container, silent, of about the given length.
QByteArray mp3Stream(double seconds = 1.0);    // MPEG-1 layer III, 128 kbit/s CBR
QByteArray flacStream(double seconds = 2.0);   // STREAMINFO and a few bytes
QByteArray wavStream(double seconds = 1.0);    // 16-bit stereo PCM
QByteArray aiffStream(double seconds = 1.0);
QByteArray m4aStream(double seconds = 3.0);    // one AAC sound track, no samples

// Writes the bytes to the path (folders created) and returns the path.
QString writeFile(const QString& path, const QByteArray& bytes);

QByteArray jpegImage(const QSize& size, const QColor& color = Qt::red, int quality = 90);
QByteArray pngImage(const QSize& size, const QColor& color = Qt::blue);
// A JPEG of random pixels, about `bytes` long.
QByteArray noiseJpeg(qsizetype bytes);

enum class TagFormat { id3v2, ape, id3v1, xiph, mp4, riffInfo };

struct FixtureTags {
    QString title;
    QString artist;
    QString album;
    QString genre;
    QByteArray picture;    // empty: none
    QString lyrics;        // empty: none
};

// Writes the tags in the given format into the file (MP3, FLAC, M4A/MP4,
// WAV or AIFF by its extension); false when TagLib refuses.
bool writeTags(const QString& path, TagFormat format, const FixtureTags& tags);

} // namespace halvane::test::audio
