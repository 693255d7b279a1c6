/*
 * Builds small audio files for tests without any stored samples. The stream functions write
 * container headers by hand for a wanted length and fill the audio part with zeros; writeFile()
 * puts the bytes on disk, and writeTags() then opens that file with TagLib to add tags. The file
 * must therefore exist, under the right extension, before it is tagged. The image functions make
 * pictures that can go into those tags.
 */
#include "audio_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>

namespace halvane::test::audio {

namespace {

constexpr int kSampleRate = 44100;

QByteArray be16(quint16 v) { QByteArray b(2, 0); qToBigEndian(v, b.data()); return b; }
QByteArray be32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
QByteArray be64(quint64 v) { QByteArray b(8, 0); qToBigEndian(v, b.data()); return b; }
QByteArray le16(quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray le32(quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; }

// The size field counts its own four bytes and the four of the type, so a 64-byte payload gives
// 72. Nested atoms are built from the inside out, which keeps every outer size right.
QByteArray atom(const char* type, const QByteArray& payload)
{
    return be32(static_cast<quint32>(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// Goes through a wide string so that characters outside Latin-1 survive.
TagLib::String tl(const QString& text) { return TagLib::String(text.toStdWString()); }
TagLib::ByteVector tlBytes(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

const char* mimeOf(const QByteArray& picture)
{
    // Whatever lacks the PNG signature is labelled JPEG.
    return picture.startsWith("\x89PNG") ? "image/png" : "image/jpeg";
}

void fillId3v2(TagLib::ID3v2::Tag* tag, const FixtureTags& tags)
{
    using namespace TagLib::ID3v2;
    // An empty text writes no frame at all, so a test can leave out single fields.
    const std::pair<const char*, QString> texts[] = {
        {"TIT2", tags.title}, {"TPE1", tags.artist}, {"TALB", tags.album}, {"TCON", tags.genre}};
    for (const auto& [id, value] : texts) {
        if (value.isEmpty())
            continue;
        auto* frame = new TextIdentificationFrame(id, TagLib::String::UTF8);
        frame->setText(tl(value));
        // The tag takes ownership of each added frame, which is why nothing here deletes them.
        tag->addFrame(frame);
    }
    if (!tags.picture.isEmpty()) {
        auto* frame = new AttachedPictureFrame;
        frame->setMimeType(mimeOf(tags.picture));
        frame->setType(AttachedPictureFrame::FrontCover);
        frame->setPicture(tlBytes(tags.picture));
        tag->addFrame(frame);
    }
    if (!tags.lyrics.isEmpty()) {
        auto* frame = new UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setText(tl(tags.lyrics));
        tag->addFrame(frame);
    }
}

// The fields common to every TagLib tag. ID3v1 and RIFF INFO get only these, so a picture or
// lyrics in `tags` are dropped for them.
void fillBasic(TagLib::Tag* tag, const FixtureTags& tags)
{
    tag->setTitle(tl(tags.title));
    tag->setArtist(tl(tags.artist));
    tag->setAlbum(tl(tags.album));
    tag->setGenre(tl(tags.genre));
}

void fillApe(TagLib::APE::Tag* tag, const FixtureTags& tags)
{
    fillBasic(tag, tags);
    if (!tags.picture.isEmpty()) {
        TagLib::APE::Item cover;
        cover.setKey("Cover Art (Front)");
        cover.setType(TagLib::APE::Item::Binary);
        // The length 10 takes in the literal's closing NUL after the nine characters of the name;
        // without it the picture would follow the name directly.
        cover.setBinaryData(tlBytes(QByteArray("cover.jpg", 10) + tags.picture));    // name, NUL, picture
        tag->setItem("Cover Art (Front)", cover);
    }
    if (!tags.lyrics.isEmpty())
        tag->addValue("Lyrics", tl(tags.lyrics));
}

void fillXiph(TagLib::FLAC::File& file, const FixtureTags& tags)
{
    // `true` creates the comment when the file has none, as with a fresh flacStream().
    TagLib::Ogg::XiphComment* comment = file.xiphComment(true);
    fillBasic(comment, tags);
    if (!tags.lyrics.isEmpty())
        comment->addField("LYRICS", tl(tags.lyrics));
    if (!tags.picture.isEmpty()) {
        auto* picture = new TagLib::FLAC::Picture;
        picture->setType(TagLib::FLAC::Picture::FrontCover);
        picture->setMimeType(mimeOf(tags.picture));
        picture->setData(tlBytes(tags.picture));
        // In FLAC the picture is a metadata block of the file, not a comment field, and the file
        // takes ownership of it.
        file.addPicture(picture);
    }
}

void fillMp4(TagLib::MP4::Tag* tag, const FixtureTags& tags)
{
    fillBasic(tag, tags);
    if (!tags.picture.isEmpty()) {
        const auto format =
            tags.picture.startsWith("\x89PNG") ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG;
        tag->setItem("covr", TagLib::MP4::CoverArtList().append(TagLib::MP4::CoverArt(format, tlBytes(tags.picture))));
    }
    if (!tags.lyrics.isEmpty())
        tag->setItem("\251lyr", TagLib::StringList(tl(tags.lyrics)));
}

} // namespace

QByteArray mp3Stream(double seconds)
{
    const QByteArray header = QByteArray::fromHex("FFFB9000");    // 128 kbit/s, 44.1 kHz, no padding
    constexpr int kFrameBytes = 144 * 128000 / kSampleRate;       // 417
    // An MPEG-1 Layer III frame holds 1152 samples, so one second gives 38 frames, or 15846 bytes.
    // Very short lengths still get four frames, about 0.1 seconds.
    const int frames = std::max(4, static_cast<int>(std::lround(seconds * kSampleRate / 1152)));
    QByteArray frame = header + QByteArray(kFrameBytes - header.size(), 0);
    return frame.repeated(frames);
}

QByteArray flacStream(double seconds)
{
    const quint64 samples = static_cast<quint64>(seconds * kSampleRate);
    // STREAMINFO packs 20 bits of sample rate, 3 of channels minus one, 5 of bits per sample minus
    // one and 36 of sample count. The count must stay below 2^36 or it would run into the other
    // fields.
    const quint64 packed = (quint64(kSampleRate) << 44) | (quint64(2 - 1) << 41) | (quint64(16 - 1) << 36) | samples;
    const QByteArray streamInfo = be16(4096) + be16(4096) + QByteArray(3, 0) + QByteArray(3, 0) + be64(packed)
                                + QByteArray(16, 0);
    // 0x80 marks the last metadata block, of type 0. The block length takes only three bytes, so
    // mid(1) drops the top byte of the 34. The zeros after it are not real audio frames.
    return QByteArray("fLaC") + QByteArray(1, char(0x80)) + be32(streamInfo.size()).mid(1) + streamInfo
         + QByteArray(256, 0);
}

QByteArray wavStream(double seconds)
{
    // Cut to whole sample frames before multiplying by 4, the bytes of two 16-bit channels: one
    // second is 176400 bytes. The 36 in the RIFF size is "WAVE" (4), the fmt chunk (24) and the
    // data chunk's header (8).
    const quint32 dataBytes = static_cast<quint32>(seconds * kSampleRate) * 4;
    return QByteArray("RIFF") + le32(36 + dataBytes) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(2)
         + le32(kSampleRate) + le32(kSampleRate * 4) + le16(4) + le16(16) + "data" + le32(dataBytes)
         + QByteArray(dataBytes, 0);
}

QByteArray aiffStream(double seconds)
{
    const quint32 frames = static_cast<quint32>(seconds * kSampleRate);
    // Exponent 0x400E less the bias 0x3FFF is 15, and the mantissa starts with 0xAC44, which is
    // 44100. The rate is fixed here and in the MP3 header, so a change to kSampleRate must reach
    // both.
    const QByteArray rate = QByteArray::fromHex("400EAC44000000000000");    // 44100 as an 80-bit float
    const QByteArray comm = QByteArray("COMM") + be32(18) + be16(2) + be32(frames) + be16(16) + rate;
    // The extra 8 bytes are the offset and block size fields, both zero, that come before the
    // samples.
    const QByteArray ssnd = QByteArray("SSND") + be32(8 + frames * 4) + be32(0) + be32(0) + QByteArray(frames * 4, 0);
    const QByteArray body = QByteArray("AIFF") + comm + ssnd;
    return QByteArray("FORM") + be32(body.size()) + body;
}

QByteArray m4aStream(double seconds)
{
    // The sample rate also serves as the time scale in mvhd and mdhd, so the duration is simply a
    // count of samples.
    const quint32 duration = static_cast<quint32>(seconds * kSampleRate);
    const QByteArray ftyp = atom("ftyp", QByteArray("M4A ") + be32(0) + "M4A mp42isom");
    const QByteArray mvhd = atom("mvhd", be32(0) + be32(0) + be32(0) + be32(kSampleRate) + be32(duration)
                                             + be32(0x00010000) + be16(0x0100) + QByteArray(10, 0)
                                             + QByteArray(36, 0) + QByteArray(24, 0) + be32(2));
    const QByteArray mdhd = atom("mdhd", be32(0) + be32(0) + be32(0) + be32(kSampleRate) + be32(duration)
                                             + be16(0x55C4) + be16(0));
    // "soun" marks the track as audio; readers use it to pick the track whose format they report.
    const QByteArray hdlr = atom("hdlr", be32(0) + be32(0) + "soun" + QByteArray(12, 0) + QByteArray(1, 0));
    // The rate is 16.16 fixed point. The cast comes before the shift because 44100 << 16 does not
    // fit a signed 32-bit int.
    const QByteArray mp4a = atom("mp4a", QByteArray(6, 0) + be16(1) + QByteArray(8, 0) + be16(2) + be16(16)
                                             + be16(0) + be16(0) + be32(quint32(kSampleRate) << 16));
    const QByteArray stsd = atom("stsd", be32(0) + be32(1) + mp4a);
    const QByteArray trak = atom("trak", atom("mdia", mdhd + hdlr + atom("minf", atom("stbl", stsd))));
    return ftyp + atom("moov", mvhd + trak) + atom("mdat", QByteArray(64, 0));
}

// Creates missing parent folders and replaces an existing file. Handing the path back lets a call
// stand directly where a path is needed.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

QByteArray jpegImage(const QSize& size, const QColor& color, int quality)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray pngImage(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes a JPEG of roughly `bytes` bytes, for tests that need a large picture. Noise hardly
// compresses, so the size follows the pixel count: 220000 gives a side of 316.
QByteArray noiseJpeg(qsizetype bytes)
{
    // Random pixels at quality 95 take about 2.2 bytes each.
    const int side = static_cast<int>(std::sqrt(bytes / 2.2));
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return jpeg;
}

bool writeTags(const QString& path, TagFormat format, const FixtureTags& tags)
{
    // Must stay a named variable: the TagLib constructors below get a pointer into its bytes.
    const QByteArray name = QFile::encodeName(path);
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"mp3") {
        TagLib::MPEG::File file(name.constData());
        // The mask saves just the one kind of tag, and TagLib strips the kinds left out of it, so
        // a second call with another format replaces the first tag instead of adding to it.
        switch (format) {
        case TagFormat::id3v2: fillId3v2(file.ID3v2Tag(true), tags); return file.save(TagLib::MPEG::File::ID3v2);
        case TagFormat::ape: fillApe(file.APETag(true), tags); return file.save(TagLib::MPEG::File::APE);
        case TagFormat::id3v1: fillBasic(file.ID3v1Tag(true), tags); return file.save(TagLib::MPEG::File::ID3v1);
        default: return false;
        }
    }
    if (extension == u"flac" && format == TagFormat::xiph) {
        TagLib::FLAC::File file(name.constData());
        fillXiph(file, tags);
        return file.save();
    }
    if ((extension == u"m4a" || extension == u"mp4") && format == TagFormat::mp4) {
        TagLib::MP4::File file(name.constData());
        fillMp4(file.tag(), tags);
        return file.save();
    }
    if (extension == u"wav") {
        TagLib::RIFF::WAV::File file(name.constData());
        // A format that WAV is not given here returns before save(), leaving the file as it was.
        if (format == TagFormat::riffInfo)
            fillBasic(file.InfoTag(), tags);
        else if (format == TagFormat::id3v2)
            fillId3v2(file.ID3v2Tag(), tags);
        else
            return false;
        return file.save();
    }
    if ((extension == u"aiff" || extension == u"aif") && format == TagFormat::id3v2) {
        TagLib::RIFF::AIFF::File file(name.constData());
        fillId3v2(file.tag(), tags);
        return file.save();
    }
    // An unknown extension, or one paired with a format it does not take, such as flac with id3v2,
    // ends here with nothing written.
    return false;
}

} // namespace halvane::test::audio
