/*
 * Checks how the lyrics cache is turned into JSON and back, and how its file is written, replaced
 * and refused. Most cases work on byte arrays; the later ones go through real files in a temporary
 * home. Failure has two levels throughout: a broken document or a missing root member yields no
 * payload, while a malformed entry is dropped and counted and its neighbours are kept. The last
 * two tests use large generated files to bound the memory a read may take.
 */
#include "media/lyrics_cache_file.h"

#include "support/junk_json_file.h"
#include "support/resident_memory.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;

namespace {

// The values are chosen to be awkward for an encoder: a non-ASCII key, a text with quotes and a
// backslash, a key with nothing after its "::", and a miss time whose fraction is lost if too few
// digits are written.
LyricsDiskPayload samplePayload()
{
    LyricsDiskPayload payload;
    payload.lyrics.insert(QStringLiteral("后来::刘若英"),
                          {{0, 1.5, QStringLiteral("第一句")}, {1, 62.345, QStringLiteral("\"quoted\" \\ line")}});
    payload.lyrics.insert(QStringLiteral("song::band"), {{0, 0, QStringLiteral("x")}});
    payload.misses.insert(QStringLiteral("gone::"), 1700000000.125);
    return payload;
}

} // namespace

TEST(LyricsCacheFile, EncodeIsCompactAndRoundTrips)
{
    const LyricsDiskPayload payload = samplePayload();
    const QByteArray bytes = LyricsCacheFile::encode(payload);
    // A line break inside a text would be written as an escape, so a raw newline could only come
    // from indented output.
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    // QJsonObject returns its keys sorted, so this checks which members exist, not their order in
    // the bytes.
    EXPECT_EQ(root.keys(), (QStringList{"lyrics", "misses"}));
    EXPECT_EQ(root.value(u"lyrics").toObject().value(u"song::band").toArray().at(0).toObject(),
              (QJsonObject{{"id", 0}, {"time", 0}, {"text", "x"}}));
    EXPECT_EQ(LyricsCacheFile::decode(bytes), payload);
}

TEST(LyricsCacheFile, EncodeWritesWhatQJsonDocumentWouldRead)
{
    LyricsDiskPayload payload = samplePayload();
    // The key needs escapes and holds a character outside the 16-bit range, which QString stores
    // as a surrogate pair. The texts mix control characters, which JSON requires to be escaped,
    // with U+007F, the slash and U+2028, which may stand as they are. The times try a negative
    // zero, an exponent and a large whole number.
    payload.lyrics.insert(QStringLiteral(u"esc\"ape\\::\u00e9\U0001F600"),
                          {{0, 0.1, QStringLiteral(u"tab\tnew\nline\r\u0001\u001f\u007f/\u2028end")},
                           {1, -0.0, QString()},
                           {2, 1e21, QStringLiteral("big")},
                           {3, 1700000000, QStringLiteral("whole")}});
    const QByteArray bytes = LyricsCacheFile::encode(payload);

    // The reference is built from Qt's JSON types and LyricLine::toJson, so the encoder's bytes
    // are compared with something it did not produce itself.
    QJsonObject lyrics;
    for (auto it = payload.lyrics.cbegin(); it != payload.lyrics.cend(); ++it) {
        QJsonArray lines;
        for (const LyricLine& line : it.value())
            lines.append(line.toJson());
        lyrics.insert(it.key(), lines);
    }
    QJsonObject misses;
    for (auto it = payload.misses.cbegin(); it != payload.misses.cend(); ++it)
        misses.insert(it.key(), it.value());
    const QJsonObject reference{{"lyrics", lyrics}, {"misses", misses}};

    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    // Must come before the comparison: a failed parse gives an empty object, and the mismatch
    // would hide the parse error. The bytes are printed to show where the output broke.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    EXPECT_EQ(parsed.object(), reference);
    EXPECT_EQ(LyricsCacheFile::decode(bytes), payload);

    // JSON has no NaN: like QJsonDocument, the encoder writes null, and the
    // entry is left out when read back.
    EXPECT_EQ(QJsonDocument(QJsonObject{{"t", std::numeric_limits<double>::quiet_NaN()}}).toJson(QJsonDocument::Compact),
              QByteArray(R"({"t":null})"));
    LyricsDiskPayload withNaN;
    withNaN.misses.insert("nan::", std::numeric_limits<double>::quiet_NaN());
    withNaN.misses.insert("ok::", 1.5);
    EXPECT_EQ(LyricsCacheFile::decode(LyricsCacheFile::encode(withNaN))->misses, (QHash<QString, double>{{"ok::", 1.5}}));
}

TEST(LyricsCacheFile, BothMembersAreRequired)
{
    EXPECT_FALSE(LyricsCacheFile::decode(R"({"lyrics":{}})").has_value());
    EXPECT_FALSE(LyricsCacheFile::decode(R"({"misses":{}})").has_value());
    // A root member of the wrong type is as bad as a missing one: lyrics is an array here.
    EXPECT_FALSE(LyricsCacheFile::decode(R"({"lyrics":[],"misses":{}})").has_value());
    EXPECT_FALSE(LyricsCacheFile::decode(R"([])").has_value());
    EXPECT_FALSE(LyricsCacheFile::decode("{\"lyrics\":{},\"misses\":{}").has_value());
    // The order of the root members does not matter, and an unknown one is skipped.
    const auto empty = LyricsCacheFile::decode(R"({"misses":{},"lyrics":{},"other":1})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->lyrics.isEmpty());
}

TEST(LyricsCacheFile, AMalformedEntryLeavesTheOthers)
{
    // Six entries are malformed: badid (0.5 is not whole), badtime, badtext and notarray under
    // lyrics, m2 (a string) and m3 (too large for a double) under misses. An empty list is well
    // formed, so emptylist stays and lyrics keeps two keys.
    const QByteArray bytes = R"({
        "lyrics": {
            "good::a": [{"id":0,"time":1.5,"text":"a"},{"id":1,"time":2,"text":"b"}],
            "badid::": [{"id":0.5,"time":1,"text":"a"}],
            "badtime::": [{"id":0,"time":"1","text":"a"}],
            "badtext::": [{"id":0,"time":1,"text":null}],
            "notarray::": {"id":0},
            "emptylist::": []
        },
        "misses": {"m1::": 1700000000.5, "m2::": "yesterday", "m3::": 1e400}
    })";
    // Starts at -1 so that a decode that does not set the count cannot pass for one that dropped
    // nothing.
    int dropped = -1;
    const auto payload = LyricsCacheFile::decode(bytes, &dropped);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(dropped, 6);
    EXPECT_EQ(payload->lyrics.keys().size(), 2);
    EXPECT_EQ(payload->lyrics.value("good::a").size(), 2);
    EXPECT_TRUE(payload->lyrics.contains("emptylist::"));
    EXPECT_EQ(payload->misses, (QHash<QString, double>{{"m1::", 1700000000.5}}));
}

TEST(LyricsCacheFile, LineShapesKeptOrDropped)
{
    // Each case is the first line of a list, with whether that list should survive.
    struct Case {
        const char* line;
        bool kept;
    } const cases[] = {
        {R"({"id":3,"time":1.25,"text":"a"})", true},
        {R"({"text":"a","time":1.25,"id":3.0})", true},                       // any member order, 3.0 is whole
        {R"({"id":3,"time":1.25,"text":"a","x":[1,{"y":[true,null]}]})", true}, // unknown members skipped
        {R"({"id":3,"time":"1.25","text":"a","time":1.25})", true},            // the last of a member counts
        {R"({"id":3,"time":1.25,"text":"a","time":"1.25"})", false},
        {R"({"id":1e10,"time":1.25,"text":"a"})", false},                     // past an int
        {R"({"id":3,"time":1e400,"text":"a"})", false},                       // past a double
        {R"({"id":1e400,"time":1.25,"text":"a"})", false},
        {R"({"id":3,"time":1.25,"text":"a","x":-1e400})", true},               // in an unknown member
        {R"({"id":3,"text":"a"})", false},
        {R"({"id":3,"time":1.25,"text":["a"]})", false},
        {R"([3,1.25,"a"])", false},
    };
    for (const Case& c : cases) {
        // The line under test is followed by a good line in the same list and by a second key. A
        // bad line thus has to take its whole list with it, good line included, while reading
        // resumes at the right place for next::.
        const QByteArray bytes = QByteArray(R"({"lyrics":{"k::":[)") + c.line
            + R"(,{"id":4,"time":2,"text":"b"}],"next::":[{"id":0,"time":0,"text":"c"}]},"misses":{}})";
        int dropped = -1;
        const auto payload = LyricsCacheFile::decode(bytes, &dropped);
        ASSERT_TRUE(payload.has_value()) << c.line;
        EXPECT_EQ(payload->lyrics.contains("k::"), c.kept) << c.line;
        // The count is per entry, not per line: one bad line drops the k:: list and counts as 1.
        EXPECT_EQ(dropped, c.kept ? 0 : 1) << c.line;
        EXPECT_EQ(payload->lyrics.value("next::"), (QList<LyricLine>{{0, 0, "c"}})) << c.line;
        if (c.kept) {
            EXPECT_EQ(payload->lyrics.value("k::"), (QList<LyricLine>{{3, 1.25, "a"}, {4, 2, "b"}})) << c.line;
        }
    }
    // A broken document is not read at all, whatever came before the break.
    EXPECT_FALSE(LyricsCacheFile::decode(R"({"lyrics":{"k::":[{"id":0,"time":0,"text":"c"}]},"misses":{}} x)"));
    // Here a bracket closes the list while the line's object is still open. That is a syntax
    // error, not a malformed entry, so there is no payload at all.
    EXPECT_FALSE(LyricsCacheFile::decode(R"({"lyrics":{"k::":[{"id":0,"time":0,"text":"c"]},"misses":{}})"));
}

// Each text has its bound, as the file has: a longer one drops its entry
// (however it is written) and the rest of the file is read.
TEST(LyricsCacheFile, ATextPastItsBoundDropsOnlyItsEntry)
{
    const qsizetype bound = qsizetype(LyricsCacheFile::kMaximumTextBytes);
    // The text goes in between the quotes as it is, so callers write their own escapes and can
    // also write broken ones.
    const auto fileWith = [](const QByteArray& text) -> QByteArray {
        return R"({"lyrics":{"k::":[{"id":0,"time":0,"text":")" + text
            + R"("}],"next::":[{"id":0,"time":0,"text":"c"}]},"misses":{"m::":1}})";
    };
    // The bound counts bytes as they stand in the file, before unescaping. bound - 2 letters plus
    // a two-byte escaped backslash make exactly bound and are kept; bound - 1 letters plus a
    // two-byte newline escape make bound + 1 and are dropped, although they decode to bound
    // characters.
    struct Case {
        QByteArray text;
        bool kept;
    } const cases[] = {
        {QByteArray(bound, 'a'), true},
        {QByteArray(bound + 1, 'a'), false},
        {QByteArray(bound - 2, 'a') + R"(\\)", true},
        {QByteArray(bound - 1, 'a') + R"(\n)", false},   // bound as written
        {QByteArray(bound, 'a') + R"(\u00e9)", false},
    };
    for (const Case& c : cases) {
        int dropped = -1;
        const auto payload = LyricsCacheFile::decode(fileWith(c.text), &dropped);
        ASSERT_TRUE(payload.has_value()) << c.text.size();
        EXPECT_EQ(payload->lyrics.contains("k::"), c.kept) << c.text.size();
        EXPECT_EQ(dropped, c.kept ? 0 : 1) << c.text.size();
        // Both next:: and the miss come after the long text, so they show that reading found the
        // end of the skipped string.
        EXPECT_EQ(payload->lyrics.value("next::"), (QList<LyricLine>{{0, 0, "c"}}));
        EXPECT_EQ(payload->misses.size(), 1);
    }
    // A text past the bound must still be a well-formed string.
    EXPECT_FALSE(LyricsCacheFile::decode(fileWith(QByteArray(bound, 'a') + R"(\x)")));
    // The first escape is valid and already past the bound; the second has two hex digits instead
    // of four. Escapes must therefore still be checked while a text is being skipped.
    EXPECT_FALSE(LyricsCacheFile::decode(fileWith(QByteArray(bound, 'a') + R"(\n\u12)")));
}

TEST(LyricsCacheFile, DecodedTextsHoldNoSpareMemory)
{
    // Decoding UTF-8 reserves a unit per byte; CJK text needs a third of that.
    const auto payload = LyricsCacheFile::decode(QStringLiteral(
        u"{\"lyrics\":{\"夜空中最亮的星::逃跑计划\":[{\"id\":0,\"time\":1,\"text\":\"夜空中最亮的星能否听清\"}]},\"misses\":{}}").toUtf8());
    ASSERT_TRUE(payload.has_value());
    ASSERT_EQ(payload->lyrics.size(), 1);
    // Copying a QString shares its buffer, so the capacities below are those of the strings the
    // decoder made.
    const QString key = payload->lyrics.cbegin().key();
    const QString text = payload->lyrics.cbegin()->value(0).text;
    EXPECT_EQ(text, QStringLiteral(u"夜空中最亮的星能否听清"));
    EXPECT_EQ(key.capacity(), key.size());
    // The text has 11 characters and 33 bytes in UTF-8. A buffer reserved per byte and not shrunk
    // would show a capacity of at least 33 here instead of 11.
    EXPECT_EQ(text.capacity(), text.size());
}

TEST(LyricsCacheFile, WriteCreatesTheFolderAndReadGivesItBack)
{
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/deep/er/lyrics_cache_v1.json");
    // A file that does not exist reads as no payload. Neither folder of the path exists yet, so
    // the write has to create both.
    EXPECT_FALSE(LyricsCacheFile::read(path).has_value());
    ASSERT_TRUE(LyricsCacheFile::write(path, samplePayload()));
    EXPECT_EQ(LyricsCacheFile::read(path), samplePayload());
}

TEST(LyricsCacheFile, ASaveReplacesALinkAndLeavesItsTarget)
{
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/lyrics_cache_v1.json");
    const QString target = home.path() + QStringLiteral("/elsewhere.txt");
    {
        // The inner scope closes the file, which flushes it before the link is made and the cache
        // is saved.
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's file");
    }
    ASSERT_TRUE(QFile::link(target, path));

    // The path is now a link to elsewhere.txt. Writing through it would overwrite that file, so
    // the save has to put a new file in the link's place.
    ASSERT_TRUE(LyricsCacheFile::write(path, samplePayload()));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(LyricsCacheFile::read(path), samplePayload());
    QFile other(target);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone else's file"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
}

TEST(LyricsCacheFile, KeysWithALoneSurrogateReadBackAsWritten)
{
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/lyrics_cache_v1.json");
    // U+D800 is half of a surrogate pair and has no valid UTF-8 form. Writing turns it into the
    // replacement character, so that is the key expected back.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b::x");
    const QString stored = QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + QStringLiteral("b::x");

    // Written from memory, then read: one key, the same after a second save.
    LyricsDiskPayload payload;
    payload.lyrics.insert(lone, {{0, 1, QStringLiteral("line")}});
    payload.misses.insert(QString(QChar(0xDC00)), 5);
    ASSERT_TRUE(LyricsCacheFile::write(path, payload));
    const auto first = LyricsCacheFile::read(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lyrics.keys(), QStringList{stored});
    // The key read back holds an ordinary character in place of the surrogate, so a second save
    // must change nothing. Otherwise keys would drift from run to run.
    ASSERT_TRUE(LyricsCacheFile::write(path, *first));
    EXPECT_EQ(LyricsCacheFile::read(path), first);

    // A key read from an escaped lone surrogate is saved and read back as it was read.
    const auto escaped = LyricsCacheFile::decode(R"({"lyrics":{"a\ud800b::x":[{"id":0,"time":1,"text":"line"}]},)"
                                                 R"("misses":{"\udc00":5}})");
    ASSERT_TRUE(escaped);
    ASSERT_EQ(escaped->lyrics.size(), 1);
    // An escaped surrogate reaches the decoder as plain ASCII, a different route from the one
    // above. Whatever key it yields has to survive a save unchanged.
    ASSERT_TRUE(LyricsCacheFile::write(path, *escaped));
    EXPECT_EQ(LyricsCacheFile::read(path), escaped);
}

TEST(LyricsCacheFile, AFilePastTheSizeLimitIsNotRead)
{
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/lyrics_cache_v1.json");
    ASSERT_TRUE(LyricsCacheFile::write(path, samplePayload()));
    QFile file(path);
    // One byte past the limit is the smallest size that must be refused.
    ASSERT_TRUE(file.resize(LyricsCacheFile::kMaximumFileBytes + 1));   // sparse: no real disk used
    EXPECT_FALSE(LyricsCacheFile::read(path).has_value());
}

// A valid file whose one text is far past its bound is read without that
// text ever being held: no more memory than the file's own bytes.
TEST(LyricsCacheFile, AHugeTextIsReadPastWithoutBeingHeld)
{
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/lyrics_cache_v1.json");
    const qint64 textBytes = qint64(48) << 20;
    // The pieces around the fill character form a valid document. The ok:: entry comes after the
    // long text, so finding it proves that the reader got past the text instead of giving up.
    const test::JunkJsonFile huge{"one huge text", R"({"misses":{},"lyrics":{"huge::":[{"id":0,"time":1,"text":")", 'x',
                                  R"("}],"ok::":[{"id":0,"time":1,"text":"c"}]}})"};
    ASSERT_TRUE(huge.write(path, textBytes));
    // Declared outside the lambda so that the result outlives the measured call and can be checked
    // afterwards.
    std::optional<LyricsDiskPayload> read;
    const std::optional<qint64> growth =
        test::ResidentMemory::peakGrowthDuring([&] { read = LyricsCacheFile::read(path); });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->lyrics.keys(), QStringList{QStringLiteral("ok::")});
    // Without a measurement the memory check is skipped; the checks of the result above still
    // count. Held as a QString, the text would take two bytes per character, 96 MiB on top of the
    // file's 48.
    if (growth) {
        EXPECT_LT(*growth, textBytes + test::kMostJunkReadGrowthBytes);
    }
}

TEST(LyricsCacheFile, ABigFileThatCannotBeTheCacheIsRefusedWithoutBeingHeld)
{
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/cache.json");
    // Past the memory allowed for the refusal, within the file's size limit.
    const qint64 fillBytes = qint64(48) << 20;
    // The callback returns true if the file was accepted as a cache, which must not happen for
    // these files.
    test::expectEachJunkRefusedUnheld(path, fillBytes,
                                      [](const QString& file) { return LyricsCacheFile::read(file).has_value(); });
}
