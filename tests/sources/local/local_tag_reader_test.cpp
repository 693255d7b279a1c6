/*
 * Generates small audio files in a temporary folder, tags them, reads them back with
 * LocalTagReader::readTrack and compares the resulting track field by field. Tags come first; a
 * file without a usable title falls back to its name, and a file that cannot be parsed still
 * yields a track. Covers are the one thing reads share: they are stored in a common folder under
 * the album's id, so an earlier read can decide which cover a later one gets. Tests that look at
 * covers therefore depend on album names and on the order of reads.
 */
#include "sources/local/local_tag_reader.h"

#include "audio_fixtures.h"
#include "sources/local/local_track_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;
using audio::FixtureTags;
using audio::TagFormat;

namespace {

// Music and covers live in separate folders below one temporary folder, so what turns up among the
// covers was put there by the reader. The temporary folder goes away with the fixture, and no
// cover leaks into another test.
class LocalTagReaderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + "/music/" + name; }
    QString coversDir() const { return m_dir.path() + "/covers"; }
    // Only the covers folder is made here; the folders for music, including nested ones such as
    // "one", are left to audio::writeFile.
    void SetUp() override { QDir().mkpath(coversDir()); }

    // Leaving folderCover out means that the folder has no cover image of its own.
    LibraryTrack read(const QString& file, const std::optional<QString>& folderCover = std::nullopt) const
    {
        return LocalTagReader::readTrack(file, coversDir(), folderCover);
    }

    // Lists plain files whatever their name, so a stray non-hidden file beside the cover would
    // raise the count too.
    QStringList coverFiles() const { return QDir(coversDir()).entryList(QDir::Files); }

    QTemporaryDir m_dir;
};

// A missing URL becomes an empty path, so a comparison with an expected path fails cleanly instead
// of dereferencing nothing.
QString localPath(const std::optional<QString>& url)
{
    return url ? QUrl(*url).toLocalFile() : QString();
}

// An MP3 whose ID3v2 title frame holds only blanks.
QString mp3WithBlankTitle(const QString& path)
{
    audio::writeFile(path, audio::mp3Stream());
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    // The tag takes ownership of the frame in addFrame(), so it must not be deleted here.
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
    frame->setText("   ");
    file.ID3v2Tag(true)->addFrame(frame);
    // Saving ID3v2 alone keeps TagLib from adding an ID3v1 tag, leaving the blank frame as the
    // sole title in the file.
    file.save(TagLib::MPEG::File::ID3v2);
    return path;
}

} // namespace

TEST_F(LocalTagReaderTest, EachContainersTagsLandInTheRightFields)
{
    struct Row {
        const char* name;
        QByteArray stream;
        TagFormat format;
        double seconds;
        bool hasPicture;
    };
    // ID3v1 and RIFF INFO have no place for a picture, hence the two rows without one. WAV appears
    // twice because it can carry either INFO or ID3v2 tags.
    const Row rows[] = {
        {"id3v2.mp3", audio::mp3Stream(2), TagFormat::id3v2, 2, true},
        {"ape.mp3", audio::mp3Stream(2), TagFormat::ape, 2, true},    // picture after a file name
        {"id3v1.mp3", audio::mp3Stream(2), TagFormat::id3v1, 2, false},
        {"xiph.flac", audio::flacStream(2), TagFormat::xiph, 2, true},
        {"atoms.m4a", audio::m4aStream(3), TagFormat::mp4, 3, true},
        {"atoms.mp4", audio::m4aStream(3), TagFormat::mp4, 3, true},
        {"info.wav", audio::wavStream(1), TagFormat::riffInfo, 1, false},
        {"id3v2.wav", audio::wavStream(1), TagFormat::id3v2, 1, true},
        {"id3v2.aiff", audio::aiffStream(1), TagFormat::id3v2, 1, true},
        {"id3v2.aif", audio::aiffStream(1), TagFormat::id3v2, 1, true},
    };
    // Gives each row an album of its own. Covers are stored by album id, so rows sharing an album
    // would also share a cover, and one left by an earlier row could hide a failure in a later
    // one.
    int album = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = audio::writeFile(path(row.name), row.stream);
        // ID3v1 holds Latin-1 only.
        const QString artist = row.format == TagFormat::id3v1 ? QStringLiteral("Artist") : QStringLiteral("艺人");
        FixtureTags tags{"Title " + QString::fromLatin1(row.name), artist, "Album " + QString::number(++album), "Rock",
                         row.hasPicture ? audio::jpegImage({64, 32}) : QByteArray(), {}};
        ASSERT_TRUE(audio::writeTags(file, row.format, tags));

        const LibraryTrack track = read(file);
        EXPECT_EQ(track.id, "local-file://" + file);
        EXPECT_EQ(track.originalId, 0);
        EXPECT_EQ(track.title, tags.title);
        EXPECT_EQ(track.artist, tags.artist);
        EXPECT_EQ(track.albumName, tags.album);
        EXPECT_EQ(track.albumId, LocalTrackBuilder::albumId(tags.album, tags.artist));
        EXPECT_EQ(track.genre, GenreShelf::rock);
        EXPECT_NEAR(track.duration, row.seconds, 0.1);
        EXPECT_EQ(track.coverURL.has_value(), row.hasPicture);
        if (row.hasPicture) {
            // The cover is a file in the covers folder named after the album id, not after the
            // track.
            EXPECT_EQ(localPath(track.coverURL), coversDir() + "/" + track.albumId + ".jpg");
            // A picture this small keeps its size, whereas the 700 pixel ones in the last test are
            // scaled down to 600.
            EXPECT_EQ(QImage(localPath(track.coverURL)).size(), QSize(64, 32));
        }
    }
}

TEST_F(LocalTagReaderTest, TrackIdsAlbumIdsAndCoverUrlsUsePlainAndEncodedPathsRightly)
{
    const QString file = audio::writeFile(path("我的 音乐/#1 Song.mp3"), audio::mp3Stream());
    const QString folderCover = audio::writeFile(path("我的 音乐/cover.jpg"), audio::jpegImage({10, 10}));
    const LibraryTrack track = read(file, folderCover);
    // The id is the prefix plus the plain path, with the blank and the "#" left as they are. It is
    // not a URL: parsed as one, it would lose what follows the "#" to the fragment.
    EXPECT_EQ(track.id, "local-file://" + file);
    // Ten characters of "local-alb-" plus a hash of 16 hex digits make 26.
    EXPECT_EQ(track.albumId.size(), 26);
    EXPECT_TRUE(track.albumId.startsWith("local-alb-"));
    ASSERT_TRUE(track.coverURL);
    EXPECT_TRUE(track.coverURL->startsWith("file:///"));
    // The cover, by contrast, is a real URL, so the blank in the folder's name has to be
    // percent-encoded and must decode back to the same path.
    EXPECT_FALSE(track.coverURL->contains(' '));
    EXPECT_EQ(QUrl(*track.coverURL).toLocalFile(), folderCover);
    EXPECT_EQ(LocalTrackBuilder::shortHash(""), "e3b0c44298fc1c14");    // SHA-256 of nothing
}

TEST_F(LocalTagReaderTest, FileNameFallbackAndUnknownArtistRules)
{
    struct Row {
        QString name;
        std::optional<QString> titleTag;    // "   " writes a blank title frame
        const char* title;
        const char* artist;
    };
    // A leading track number is dropped, then " - " parts artist from title: "07 - Band - Song"
    // loses "07" and gives "Band" and "Song". "01 - Song" has nothing left to split, so its artist
    // is unknown. Plus signs count as blanks, which turns "Artist+Name+-+Song+Title" into "Artist
    // Name" and "Song Title".
    const Row rows[] = {
        {"07 - Band - Song.mp3", "   ", "Song", "Band"},
        {"Band - Song.mp3", "Tagged", "Tagged", "未知歌手"},    // a title tag keeps the name out
        {"01 - Song.mp3", std::nullopt, "Song", "未知歌手"},
        {"1-Song.mp3", std::nullopt, "Song", "未知歌手"},
        {"01_Intro.m4a", std::nullopt, "Intro", "未知歌手"},
        {"Artist+Name+-+Song+Title.mp3", std::nullopt, "Song Title", "Artist Name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const QString file = path(row.name);
        // An absent tag compares unequal to any text, so untagged rows take the other branch. The
        // blank frame has to behave like no title at all: the first row expects the name to be
        // used.
        if (row.titleTag == "   ") {
            mp3WithBlankTitle(file);
        } else {
            audio::writeFile(file, file.endsWith(".m4a") ? audio::m4aStream() : audio::mp3Stream());
            if (row.titleTag) {
                ASSERT_TRUE(audio::writeTags(file, TagFormat::id3v2, {*row.titleTag, {}, {}, {}, {}, {}}));
            }
        }
        const LibraryTrack track = read(file);
        EXPECT_EQ(track.title, QString::fromUtf8(row.title));
        EXPECT_EQ(track.artist, QString::fromUtf8(row.artist));
        // With no album tag the title stands in for the album, also where the title came from a
        // tag.
        EXPECT_EQ(track.albumName, track.title);
    }
}

// Neither file has tags, so both get the album "Song" from their title and the same unknown
// artist. The album id is built from these two and not from the folder, while the track id
// contains the path.
TEST_F(LocalTagReaderTest, UntaggedFilesWithOneTitleInTwoFoldersShareAnAlbumId)
{
    const LibraryTrack a = read(audio::writeFile(path("one/Song.mp3"), audio::mp3Stream()));
    const LibraryTrack b = read(audio::writeFile(path("two/Song.flac"), audio::flacStream()));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.albumId, b.albumId);
    // The lower-case "song" gives the same id as the title "Song", so letter case does not split
    // an album.
    EXPECT_EQ(a.albumId, LocalTrackBuilder::albumId("song", "未知歌手"));
}

TEST_F(LocalTagReaderTest, LosslessOnlyForLosslessExtensionsInAnyCase)
{
    const std::pair<QString, QByteArray> lossless[] = {
        {"a.flac", audio::flacStream()}, {"b.FLAC", audio::flacStream()}, {"c.wav", audio::wavStream()},
        {"d.aiff", audio::aiffStream()}, {"e.aif", audio::aiffStream()},
    };
    // Lossy files get no quality tag at all, not an empty one.
    const std::pair<QString, QByteArray> lossy[] = {
        {"f.mp3", audio::mp3Stream()}, {"g.m4a", audio::m4aStream()}, {"h.mp4", audio::m4aStream()},
    };
    for (const auto& [name, stream] : lossless)
        EXPECT_EQ(read(audio::writeFile(path(name), stream)).qualityTag, "Lossless") << name.toStdString();
    for (const auto& [name, stream] : lossy)
        EXPECT_EQ(read(audio::writeFile(path(name), stream)).qualityTag, std::nullopt) << name.toStdString();
}

TEST_F(LocalTagReaderTest, FilesTagLibCannotOpenGetTheFileNameAndOneSecond)
{
    // The last two rows have suffixes the reader otherwise handles but contents that are not
    // audio, so the suffix alone must not be relied on. Each name has the form "Band - title" to
    // show that the fallback still splits it.
    const std::pair<QString, QByteArray> rows[] = {
        {"Band - Core Audio.caf", QByteArray("caff") + QByteArray(200, 1)},
        {"Band - Raw.aac", QByteArray::fromHex("FFF15080") + QByteArray(300, 0)},
        {"Band - Noise.mp3", QByteArray(5000, 'x')},
        {"Band - Empty.flac", QByteArray()},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name.toStdString());
        const LibraryTrack track = read(audio::writeFile(path(name), bytes));
        EXPECT_EQ(track.artist, "Band");
        // "Band - " is seven characters long, so "Band - Core Audio" leaves "Core Audio".
        EXPECT_EQ(track.title, QFileInfo(name).completeBaseName().mid(7));
        EXPECT_EQ(track.duration, 1.0);
        EXPECT_EQ(track.coverURL, std::nullopt);
    }
    // A file that does not exist yields a track as well, named after its path, rather than an
    // error.
    const LibraryTrack missing = read(path("Gone - Away.mp3"));
    EXPECT_EQ(missing.title, "Away");
    EXPECT_GT(missing.addTime, 0);    // the current time when the file has none
}

TEST_F(LocalTagReaderTest, TruncatedFilesAreReadWithoutACrash)
{
    const FixtureTags tags{"T", "A", "Al", "Rock", audio::jpegImage({300, 300}), "lyrics"};
    const std::tuple<QString, QByteArray, TagFormat> sources[] = {
        {"cut.mp3", audio::mp3Stream(), TagFormat::id3v2},
        {"cut.flac", audio::flacStream(), TagFormat::xiph},
        {"cut.m4a", audio::m4aStream(), TagFormat::mp4},
        {"cut.wav", audio::wavStream(0.2), TagFormat::id3v2},
        {"cut.aiff", audio::aiffStream(0.2), TagFormat::id3v2},
    };
    for (const auto& [name, stream, format] : sources) {
        const QString whole = audio::writeFile(path("whole/" + name), stream);
        ASSERT_TRUE(audio::writeTags(whole, format, tags)) << name.toStdString();
        QFile file(whole);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The fixed lengths cut inside the first few headers, the fractions further in, and the
        // last one takes just the final 100 bytes off. The tagged files must be longer than that
        // for the last length to stay positive.
        for (const qsizetype length : {qsizetype(4), qsizetype(20), qsizetype(200), bytes.size() / 3, bytes.size() / 2,
                                       bytes.size() - 100}) {
            SCOPED_TRACE(name.toStdString() + " cut at " + std::to_string(length));
            // The length goes into the folder's name and not the file's, so the suffix and the
            // fallback title stay the same for each cut.
            const QString cut = audio::writeFile(path(QString::number(length) + "/" + name), bytes.left(length));
            const LibraryTrack track = read(cut);
            EXPECT_EQ(track.id, "local-file://" + cut);
            EXPECT_FALSE(track.title.isEmpty());
            // One second is the lower limit for whatever was read: even the uncut WAV and AIFF
            // sources last just 0.2 seconds.
            EXPECT_GE(track.duration, 1.0);
        }
    }
}

TEST_F(LocalTagReaderTest, GenreFromTheTagElseFromTitleArtistAndAlbum)
{
    struct Row {
        const char* genre;
        const char* title;
        GenreShelf expected;
    };
    // A genre the reader recognises wins, except pop, which is also what remains when the guess
    // finds nothing. "Pop" with "Folk Song" thus becomes folk, while an empty genre with "Plain"
    // ends as pop.
    const Row rows[] = {
        {"Rock", "Plain", GenreShelf::rock},
        {"17", "Plain", GenreShelf::rock},                 // an ID3v1 genre number
        {"Unheard Style", "Jazz Night", GenreShelf::jazzSoul},   // no keyword: the title decides
        {"Pop", "Folk Song", GenreShelf::folk},            // pop gives way to the guess
        {"", "Plain", GenreShelf::pop},
    };
    int i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.genre);
        const QString file = audio::writeFile(path(QString("g%1.mp3").arg(++i)), audio::mp3Stream());
        // Artist and album are the same neutral words in each row, which leaves the title as the
        // one text that changes the guess.
        ASSERT_TRUE(audio::writeTags(file, TagFormat::id3v2, {row.title, "Someone", "Record", row.genre, {}, {}}));
        EXPECT_EQ(read(file).genre, row.expected);
    }
}

TEST_F(LocalTagReaderTest, OneCoverPerAlbumAndTheFolderCoverAsFallback)
{
    const QString folderCover = audio::writeFile(path("cover.png"), audio::pngImage({10, 10}));
    const QString first = audio::writeFile(path("1.mp3"), audio::mp3Stream());
    const QString second = audio::writeFile(path("2.mp3"), audio::mp3Stream());
    const QString broken = audio::writeFile(path("3.mp3"), audio::mp3Stream());
    const QString bare = audio::writeFile(path("4.flac"), audio::flacStream());
    const QByteArray red = audio::jpegImage({30, 30}, Qt::red);
    const QByteArray blue = audio::jpegImage({40, 40}, Qt::blue);
    // The first two files share the album "LP" but hold pictures of different sizes, so the size
    // of the stored cover tells whose picture was kept. The other two belong to "EP", which never
    // gets a usable picture.
    ASSERT_TRUE(audio::writeTags(first, TagFormat::id3v2, {"One", "Band", "LP", {}, red, {}}));
    ASSERT_TRUE(audio::writeTags(second, TagFormat::id3v2, {"Two", "Band", "LP", {}, blue, {}}));
    ASSERT_TRUE(audio::writeTags(broken, TagFormat::id3v2, {"Three", "Band", "EP", {}, "not a picture", {}}));
    ASSERT_TRUE(audio::writeTags(bare, TagFormat::xiph, {"Four", "Band", "EP", {}, {}, {}}));

    // This read has to come first: it stores the 30 pixel cover, which the second read then finds
    // and reuses instead of writing its own 40 pixel one.
    const LibraryTrack one = read(first, folderCover);
    const LibraryTrack two = read(second, folderCover);
    EXPECT_EQ(one.coverURL, two.coverURL);
    EXPECT_EQ(QImage(localPath(two.coverURL)).size(), QSize(30, 30));    // the first picture's cover

    // Bytes that do not decode as an image count as no picture, so the folder's cover is used,
    // just as for the file without one.
    EXPECT_EQ(localPath(read(broken, folderCover).coverURL), folderCover);
    EXPECT_EQ(localPath(read(bare, folderCover).coverURL), folderCover);
    EXPECT_EQ(read(bare).coverURL, std::nullopt);
    // The one file is the cover of "LP". The broken picture left nothing behind, and the folder's
    // cover is referred to where it lies, not copied.
    EXPECT_EQ(coverFiles().size(), 1);
}

TEST_F(LocalTagReaderTest, AddTimeIsTheModificationTimeInMilliseconds)
{
    const QString file = audio::writeFile(path("t.mp3"), audio::mp3Stream());
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // The odd 123 milliseconds would be lost if the time were cut to whole seconds anywhere on the
    // way.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
    ASSERT_TRUE(handle.setFileTime(stamp, QFileDevice::FileModificationTime));
    handle.close();
    EXPECT_EQ(read(file).addTime, 1'700'000'000'123);
    EXPECT_EQ(LocalTrackBuilder::modificationTimeMs(file), 1'700'000'000'123);
}

TEST_F(LocalTagReaderTest, ConcurrentReadersOfOneAlbumShareOneCoverFile)
{
    QStringList files;
    for (int i = 0; i < 24; ++i) {
        const QString file = audio::writeFile(path(QString("c%1.flac").arg(i)), audio::flacStream());
        // The hue moves by 15 degrees per file, from 0 to 345, so the 24 pictures differ while the
        // album is the same. Whichever reader stores its picture first, the others must end up
        // with that file.
        ASSERT_TRUE(audio::writeTags(file, TagFormat::xiph,
                                     {QString("Track %1").arg(i), "Band", "Shared", {},
                                      audio::jpegImage({700, 700}, QColor::fromHsv(i * 15, 255, 255)), {}}));
        files.append(file);
    }
    // Runs the reads on pool threads and returns once they have finished. They share the fixture,
    // which is fine because read() is const and takes nothing from it but the covers path.
    const QList<LibraryTrack> tracks =
        QtConcurrent::blockingMapped(files, [this](const QString& file) { return read(file); });
    for (const auto& track : tracks)
        EXPECT_EQ(track.coverURL, tracks.first().coverURL);
    // Also shows that readers which lost the race left no visible partial or temporary file
    // behind.
    EXPECT_EQ(coverFiles().size(), 1);
    // Opening the result at its full size shows that the file is complete, and that 700 pixels
    // were scaled down to 600.
    EXPECT_EQ(QImage(localPath(tracks.first().coverURL)).size(), QSize(600, 600));
}
