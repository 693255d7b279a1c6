/*
 * Checks how lyrics text becomes timed lines, first on strings in memory and then on audio files
 * written to a temporary folder. The string tests pin the time-tag grammar, the spreading of
 * untimed text and the order in which encodings are tried. The file tests go through
 * readEmbeddedLyrics, which looks at the lyrics inside the audio file and, failing those, at a
 * .lrc file of the same base name beside it. Its duration argument matters when the text has no
 * time tags.
 */
#include "sources/local/local_lyrics_reader.h"
#include "sources/local/local_lyrics_text_decoder.h"

#include "audio_fixtures.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace halvane;
using namespace halvane::test;
using audio::TagFormat;

namespace {

// Keeps the order of the lines, so comparing the whole list checks count, sorting and values at
// once.
QList<double> times(const QList<LyricLine>& lines)
{
    QList<double> result;
    for (const auto& line : lines)
        result.append(line.time);
    return result;
}

QStringList texts(const QList<LyricLine>& lines)
{
    QStringList result;
    for (const auto& line : lines)
        result.append(line.text);
    return result;
}

// "[00:01.00]夜空中最亮的星" in GB18030.
const QByteArray kGb18030Line = QByteArray::fromHex("5b30303a30312e30305dd2b9bfd5d6d0d7eec1c1b5c4d0c7");

} // namespace

// The fraction counts by its digits, whether a dot or a colon precedes it: .5 is half a second and
// :345 is 345 milliseconds, so [01:02:345] gives 60 + 2 + 0.345 = 62.345. A single minute digit is
// accepted, as is space around the tag and the text.
TEST(LocalLrcParser, TimeTagsGiveSecondsAndLinesComeSortedWithFreshIds)
{
    struct Row {
        const char* line;
        double seconds;
    };
    const Row rows[] = {
        {"[01:02.34]Hello", 62.34}, {"[01:02.5]Hello", 62.5}, {"[01:02:345]Hello", 62.345},
        {"[01:02]Hello", 62},       {"[1:02]Hello", 62},      {"  [00:00.00]  Hello  ", 0},
    };
    for (const auto& row : rows) {
        const QList<LyricLine> lines = LocalLyricsReader::parseLRC(QString::fromUtf8(row.line));
        // Stops the test on a wrong count, because the checks below index the first element.
        ASSERT_EQ(lines.size(), 1) << row.line;
        EXPECT_DOUBLE_EQ(lines[0].time, row.seconds) << row.line;
        EXPECT_EQ(lines[0].text, "Hello");
        EXPECT_EQ(lines[0].id, 0);
    }

    // Entries are deliberately out of order and mix \r\n, \n and U+2028 as line ends. If U+2028
    // did not end a line, the [123:00.00] text would run into the entry before it. Three minute
    // digits do not form a tag, so that last line yields nothing.
    const QString song = QStringLiteral(
        "[ar:Someone]\r\n"
        "[00:30.00]Third\r\n"
        "[00:05.00]\n"                        // a tag alone gives nothing
        "untimed words\n"
        "[00:10.00][00:20.00]Chorus\n"        // one entry per tag
        "[00:01.00]First [00:02.00]Second\n"  // text between tags is dropped
        "[00:20.00]Same time, later line\u2028"
        "[123:00.00]Not a tag\n");
    const QList<LyricLine> lines = LocalLyricsReader::parseLRC(song);
    // Both tags of the First/Second line take the text after the last tag, hence "Second" at 1 and
    // at 2. The two entries at 20 keep their input order, Chorus before the later line. The
    // parentheses around the braced list keep its commas from splitting the macro arguments.
    EXPECT_EQ(times(lines), (QList<double>{1, 2, 10, 20, 20, 30}));
    EXPECT_EQ(texts(lines), (QStringList{"Second", "Second", "Chorus", "Chorus", "Same time, later line", "Third"}));
    // Ids follow the sorted order, not the order in the text: "Third" comes first in the input but
    // ends up with id 5.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].id, i);
    EXPECT_TRUE(LocalLyricsReader::parseLRC("[ti:Title]\nplain words").isEmpty());
}

// Blank lines are dropped before the step is worked out, leaving four lines. Over 60 seconds the
// step is 60 / 4 = 15. Over 6 seconds it would be 1.5, so the minimum of 3 applies and the last
// line starts at 9, past the end of the track.
TEST(LocalLyricsReader, PlainTextIsSpreadOverTheTrackButNeverFasterThanThreeSeconds)
{
    const QString plain = QStringLiteral("one\n\n  two  \r\nthree\nfour\n");
    EXPECT_EQ(times(LocalLyricsReader::lyricsFromEmbeddedText(plain, 60)), (QList<double>{0, 15, 30, 45}));
    EXPECT_EQ(times(LocalLyricsReader::lyricsFromEmbeddedText(plain, 6)), (QList<double>{0, 3, 6, 9}));
    EXPECT_EQ(texts(LocalLyricsReader::lyricsFromEmbeddedText(plain, 6)), (QStringList{"one", "two", "three", "four"}));
    EXPECT_TRUE(LocalLyricsReader::lyricsFromEmbeddedText(" \n \n", 60).isEmpty());
    // Timed lines win over the spread.
    EXPECT_EQ(times(LocalLyricsReader::lyricsFromEmbeddedText("[00:07.00]Timed\nplain", 60)), (QList<double>{7}));
}

TEST(LocalLyricsTextDecoder, Utf8ThenUtf16WithAMarkThenGb18030)
{
    const QString chinese = QStringLiteral("[00:01.00]夜空中最亮的星");
    EXPECT_EQ(LocalLyricsTextDecoder::decode(chinese.toUtf8()), chinese);
    EXPECT_EQ(LocalLyricsTextDecoder::decode("\xEF\xBB\xBF" + chinese.toUtf8()), chinese);    // UTF-8 mark dropped
    // These bytes reach the GB18030 step because they are not valid UTF-8: after the pair d2 b9
    // comes bf, which cannot start a character.
    EXPECT_EQ(LocalLyricsTextDecoder::decode(kGb18030Line), chinese);
    // An encoder writes no byte order mark unless asked, and the mark is what identifies the text
    // as UTF-16 and gives its byte order.
    QStringEncoder utf16le(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    EXPECT_EQ(LocalLyricsTextDecoder::decode(utf16le.encode(chinese)), chinese);
    QStringEncoder utf16be(QStringConverter::Utf16BE, QStringEncoder::Flag::WriteBom);
    EXPECT_EQ(LocalLyricsTextDecoder::decode(utf16be.encode(chinese)), chinese);
    // Bytes that fit none of the encodings give no text at all, rather than text with replacement
    // characters.
    EXPECT_EQ(LocalLyricsTextDecoder::decode(QByteArray("\x80\xFF\x81", 3)), std::nullopt);
}

// A new fixture object is built for each test, so file names cannot clash between tests, and the
// folder is deleted with it.
class LocalLyricsFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    QTemporaryDir m_dir;
};

// The same lyrics are stored in different tag formats and must read back alike. No .lrc is written
// here, so the lines can come only from the tag, and being timed they ignore the duration of 200.
TEST_F(LocalLyricsFileTest, EmbeddedLyricsOfEachContainer)
{
    const QString lrc = QStringLiteral("[00:01.00]第一行\n[00:02.50]Second");
    const std::tuple<QString, QByteArray, TagFormat> rows[] = {
        {"uslt.mp3", audio::mp3Stream(), TagFormat::id3v2},
        {"ape.mp3", audio::mp3Stream(), TagFormat::ape},
        {"xiph.flac", audio::flacStream(), TagFormat::xiph},
        {"atom.m4a", audio::m4aStream(), TagFormat::mp4},
        {"uslt.aiff", audio::aiffStream(), TagFormat::id3v2},
    };
    for (const auto& [name, stream, format] : rows) {
        SCOPED_TRACE(name.toStdString());
        const QString file = audio::writeFile(path(name), stream);
        ASSERT_TRUE(audio::writeTags(file, format, {"T", {}, {}, {}, {}, lrc}));
        const auto lines = LocalLyricsReader::readEmbeddedLyrics(file, 200);
        ASSERT_TRUE(lines);
        EXPECT_EQ(times(*lines), (QList<double>{1, 2.5}));
        EXPECT_EQ(texts(*lines), (QStringList{"第一行", "Second"}));
    }
}

TEST_F(LocalLyricsFileTest, AnEmptyUsltFrameFallsBackToTheSidecar)
{
    const QString file = audio::writeFile(path("Song.flac.mp3"), audio::mp3Stream());
    {
        TagLib::MPEG::File mpeg(QFile::encodeName(file).constData());
        // Allocated with new and not deleted here, since addFrame hands ownership to the tag. The
        // enclosing block closes the file before the reader opens it.
        auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setText(" \n ");
        mpeg.ID3v2Tag(true)->addFrame(frame);
        ASSERT_TRUE(mpeg.save(TagLib::MPEG::File::ID3v2));
    }
    // A frame of nothing but whitespace counts as no lyrics, and without a sidecar the result is
    // nullopt instead of an empty list.
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(file, 100), std::nullopt);

    // Only the last suffix is replaced: Song.flac.mp3 looks for Song.flac.lrc, not Song.lrc.
    audio::writeFile(path("Song.flac.lrc"), "[00:03.00]From the sidecar\n");
    const auto lines = LocalLyricsReader::readEmbeddedLyrics(file, 100);
    ASSERT_TRUE(lines);
    EXPECT_EQ(texts(*lines), QStringList{"From the sidecar"});
    EXPECT_EQ(times(*lines), QList<double>{3});
}

TEST_F(LocalLyricsFileTest, SidecarsInGb18030AndPlainTextFiles)
{
    const QString gbFile = audio::writeFile(path("gb.mp3"), audio::mp3Stream());
    audio::writeFile(path("gb.lrc"), kGb18030Line);
    const auto gbLines = LocalLyricsReader::readEmbeddedLyrics(gbFile, 100);
    ASSERT_TRUE(gbLines);
    EXPECT_EQ(texts(*gbLines), QStringList{QStringLiteral("夜空中最亮的星")});

    // A .lrc of plain lines is spread over the duration; notes in a .txt
    // beside the file are no lyrics.
    const QString plainFile = audio::writeFile(path("plain.wav"), audio::wavStream(0.1));
    audio::writeFile(path("plain.txt"), "one\ntwo\n");
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(plainFile, 60), std::nullopt);
    audio::writeFile(path("plain.lrc"), "one\ntwo\n");
    const auto plain = LocalLyricsReader::readEmbeddedLyrics(plainFile, 60);
    ASSERT_TRUE(plain);
    // Two lines over 60 seconds give a step of 30.
    EXPECT_EQ(times(*plain), (QList<double>{0, 30}));

    // A sidecar that is empty, undecodable or a folder gives no lyrics.
    const QString none = audio::writeFile(path("none.mp3"), audio::mp3Stream());
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(none, 60), std::nullopt);
    audio::writeFile(path("none.lrc"), QByteArray());
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(none, 60), std::nullopt);
    audio::writeFile(path("none.lrc"), QByteArray("\x80\xFF", 2));
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(none, 60), std::nullopt);
    const QString folderSidecar = audio::writeFile(path("dir.mp3"), audio::mp3Stream());
    QDir().mkpath(path("dir.lrc"));
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(folderSidecar, 60), std::nullopt);
}

TEST_F(LocalLyricsFileTest, ASidecarPastTheSizeLimitOrAPipeGivesNoLyrics)
{
    const QString file = audio::writeFile(path("big.mp3"), audio::mp3Stream());
    // The timed line is 15 bytes long, so with the padding the file is 15 bytes over the limit.
    // The content would otherwise parse, which leaves size as the reason for the refusal.
    QByteArray lrc = "[00:01.00]line\n";
    lrc.append(QByteArray(LocalLyricsReader::kMaximumSidecarBytes, ' '));
    audio::writeFile(path("big.lrc"), lrc);
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(file, 60), std::nullopt);

    // Cut to exactly the limit the file is accepted, so the limit is inclusive. The timed line
    // sits at the front and survives the cut.
    audio::writeFile(path("big.lrc"), lrc.left(LocalLyricsReader::kMaximumSidecarBytes));
    EXPECT_TRUE(LocalLyricsReader::readEmbeddedLyrics(file, 60));

    // A FIFO in the sidecar's place is skipped without blocking.
    const QString piped = audio::writeFile(path("piped.mp3"), audio::mp3Stream());
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a reader
    // that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("piped.lrc")).constData(), 0600), 0);
    EXPECT_EQ(LocalLyricsReader::readEmbeddedLyrics(piped, 60), std::nullopt);
}
