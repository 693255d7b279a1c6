/*
 * Checks how a library is saved to a JSON cache file and loaded again. Most tests encode a sample
 * payload, change the JSON in one place and decode it, to see which changes are accepted and which
 * reject the file. The rest go through real files in a temporary home, for the size limit, the
 * location of each backend's file and the way writing works. Loading gives a full payload or none,
 * never a part of one.
 */
#include "library/library_cache_file.h"

#include "support/junk_json_file.h"
#include "support/temp_home.h"

#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;

namespace {

// With no album id given, the album key falls back to name and artist.
LibraryTrack track(const QString& id, const QString& album, const QString& artist, const QString& albumId = {})
{
    LibraryTrack t;
    t.id = id;
    // The value is 2^53 + 1; passing through a double would turn it into 9007199254740992, and the
    // round trip would fail.
    t.originalId = 9'007'199'254'740'993LL;   // above 2^53: must stay exact
    t.title = QStringLiteral("歌 ") + id;
    t.artist = artist;
    t.albumId = albumId;
    t.albumName = album;
    t.duration = 201.5;
    t.addTime = 1'690'000'000'123LL;
    t.genre = GenreShelf::hiphopRnb;
    return t;
}

// The first track and the first playlist have their optional members set, the second ones do not,
// so one payload covers both cases. The custom genre's key is the album key of the first track.
PersistedLibraryPayload samplePayload()
{
    PersistedLibraryPayload p;
    p.playlistId = QStringLiteral("42");
    p.playlistName = QStringLiteral("我喜欢的音乐");
    // The half second shows that the date keeps its fraction.
    p.syncedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'500LL, QTimeZone::utc());
    p.playlists.append({QStringLiteral("42"), 42, QStringLiteral("Liked"), 12, 5, QStringLiteral("https://x/c.jpg")});
    p.playlists.append({QStringLiteral("7"), 7, QStringLiteral("Other"), 3, 0, std::nullopt});
    LibraryTrack withExtras = track(QStringLiteral("a"), QStringLiteral("Blue"), QStringLiteral("A"));
    withExtras.coverURL = QStringLiteral("file:///tmp/c.jpg");
    withExtras.qualityTag = QStringLiteral("Hi-Res");
    p.tracks = {withExtras, track(QStringLiteral("b"), QStringLiteral("Blue"), QStringLiteral("B"))};
    p.customGenres.insert(QStringLiteral("Blue::A"), GenreShelf::jazzSoul);
    return p;
}

QJsonObject decodeObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(LibraryCacheFile, RoundTripKeepsEveryFieldAndOmitsAbsentOptionals)
{
    const PersistedLibraryPayload payload = samplePayload();
    const QByteArray json = LibraryCacheFile::encode(payload);
    const auto decoded = LibraryCacheFile::decode(json);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, payload);

    const QJsonObject root = decodeObject(json);
    // Index 1 is the track without cover or quality tag. An absent optional must leave its key
    // out, not write null or empty text.
    const QJsonObject bare = root.value(u"tracks").toArray().at(1).toObject();
    EXPECT_FALSE(bare.contains(u"coverURL"));
    EXPECT_FALSE(bare.contains(u"qualityTag"));
    EXPECT_FALSE(root.value(u"playlists").toArray().at(1).toObject().contains(u"coverURL"));
    // The large id is written as a JSON number, not as text. Qt reports integers as double here
    // too.
    EXPECT_TRUE(root.value(u"tracks").toArray().at(1).toObject().value(u"originalId").isDouble());
}

TEST(LibraryCacheFile, DateCountsSecondsFrom2001)
{
    PersistedLibraryPayload payload = samplePayload();
    // One minute and 40 seconds after the start of 2001 in UTC, so the stored number must be 100.
    payload.syncedAt = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 40), QTimeZone::utc());
    EXPECT_DOUBLE_EQ(decodeObject(LibraryCacheFile::encode(payload)).value(u"syncedAt").toDouble(), 100.0);

    QJsonObject root = decodeObject(LibraryCacheFile::encode(payload));
    // The other direction: 0.5 has to read as 500 milliseconds past the start.
    root.insert(QStringLiteral("syncedAt"), 0.5);
    const auto decoded = LibraryCacheFile::decode(QJsonDocument(root).toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->syncedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), QTimeZone::utc()));
}

TEST(LibraryCacheFile, NullOptionalsReadAsAbsent)
{
    QJsonObject root = decodeObject(LibraryCacheFile::encode(samplePayload()));
    QJsonArray tracks = root.value(u"tracks").toArray();
    QJsonObject first = tracks.at(0).toObject();
    // The encoder leaves absent optionals out, so the nulls are put in by hand to show that the
    // decoder takes both forms.
    first.insert(QStringLiteral("coverURL"), QJsonValue::Null);
    first.insert(QStringLiteral("qualityTag"), QJsonValue::Null);
    // Qt's JSON values are copies, so an edited track has to be put back into the array, and the
    // array into the root.
    tracks.replace(0, first);
    root.insert(QStringLiteral("tracks"), tracks);

    const auto decoded = LibraryCacheFile::decode(QJsonDocument(root).toJson());
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->tracks.at(0).coverURL.has_value());
    EXPECT_FALSE(decoded->tracks.at(0).qualityTag.has_value());
}

// Decoding is all or nothing: any of these faults rejects the whole file.
TEST(LibraryCacheFile, OneBadEntryRejectsTheWholeFile)
{
    const QJsonObject good = decodeObject(LibraryCacheFile::encode(samplePayload()));
    // One way to spoil a good file; the name is printed when the decoder accepts it.
    struct Fault {
        const char* name;
        std::function<void(QJsonObject&)> apply;
    };
    // Spoils the second track only. The first stays valid, so a decoder that kept the good entries
    // would be caught.
    auto editTrack = [](QJsonObject& root, const std::function<void(QJsonObject&)>& edit) {
        QJsonArray tracks = root.value(u"tracks").toArray();
        QJsonObject t = tracks.at(1).toObject();
        edit(t);
        tracks.replace(1, t);
        root.insert(QStringLiteral("tracks"), tracks);
    };
    // Each case breaks one rule: shelf names must be known, required keys must be there, and
    // numbers must be numbers. Shelf text has to match the stored form, so Rock is refused as a
    // custom genre although there is a rock shelf.
    const std::vector<Fault> faults = {
        {"unknown genre", [&](QJsonObject& r) { editTrack(r, [](QJsonObject& t) { t.insert(QStringLiteral("genre"), QStringLiteral("Polka")); }); }},
        {"missing track key", [&](QJsonObject& r) { editTrack(r, [](QJsonObject& t) { t.remove(QStringLiteral("albumId")); }); }},
        {"text where a number belongs", [&](QJsonObject& r) { editTrack(r, [](QJsonObject& t) { t.insert(QStringLiteral("addTime"), QStringLiteral("1")); }); }},
        {"missing top-level key", [](QJsonObject& r) { r.remove(QStringLiteral("customGenres")); }},
        {"bad custom genre", [](QJsonObject& r) { r.insert(QStringLiteral("customGenres"), QJsonObject{{QStringLiteral("k"), QStringLiteral("Rock")}}); }},
        {"playlist without name", [](QJsonObject& r) {
             QJsonArray lists = r.value(u"playlists").toArray();
             QJsonObject p = lists.at(0).toObject();
             p.remove(QStringLiteral("name"));
             lists.replace(0, p);
             r.insert(QStringLiteral("playlists"), lists);
         }},
    };
    for (const auto& fault : faults) {
        // Every fault starts from a fresh copy, so that none is rejected for an earlier one.
        QJsonObject root = good;
        fault.apply(root);
        EXPECT_FALSE(LibraryCacheFile::decode(QJsonDocument(root).toJson()).has_value()) << fault.name;
    }
    // Text that is no JSON, and JSON whose root is not an object, are refused as well.
    EXPECT_FALSE(LibraryCacheFile::decode("not json").has_value());
    EXPECT_FALSE(LibraryCacheFile::decode("[]").has_value());
}

TEST(LibraryCacheFile, ADateOutOfRangeOrNotFiniteRejectsTheFile)
{
    test::TempHome home;
    const QString path = home.dataHome() + QStringLiteral("/cache.json");
    // The dates are put in as raw bytes because 1e400 is too large for a double and could not be
    // set through a QJsonValue.
    const QByteArray good = LibraryCacheFile::encode(samplePayload());
    const QByteArray member = "\"syncedAt\":";
    const qsizetype valueAt = good.indexOf(member) + member.size();
    // The value is taken to end at the next comma. Were syncedAt the last member, indexOf would
    // give -1 and the assertion below would stop the test.
    const qsizetype valueEnd = good.indexOf(',', valueAt);
    ASSERT_GT(valueEnd, valueAt);
    // 1e16 seconds are 1e19 milliseconds, more than a signed 64-bit count can hold (about 9.2e18).
    // 1e400 does not fit a double. 3.3e11 seconds are some 10,457 years and lead past the year
    // 12000, which is refused too, while the year 9000 below still loads.
    for (const char* date : {"1e16", "-1e16", "1e400", "-1e400", "3.3e11"}) {
        QByteArray bad = good;
        bad.replace(valueAt, valueEnd - valueAt, date);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
        file.close();
        EXPECT_FALSE(LibraryCacheFile::read(path).has_value()) << date;
    }
    // Far dates that are still dates load.
    PersistedLibraryPayload farOff = samplePayload();
    farOff.syncedAt = QDateTime(QDate(9000, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(LibraryCacheFile::decode(LibraryCacheFile::encode(farOff)), farOff);
}

TEST(LibraryCacheFile, AFilePastTheSizeLimitIsNotRead)
{
    test::TempHome home;
    const QString path = LibraryCacheFile::location(LibraryBackend::localFiles);
    ASSERT_TRUE(LibraryCacheFile::write(samplePayload(), path));
    QFile file(path);
    // One byte over the limit is enough for the refusal.
    ASSERT_TRUE(file.resize(LibraryCacheFile::kMaximumFileBytes + 1));   // sparse: no real disk used
    EXPECT_FALSE(LibraryCacheFile::read(path).has_value());
}

TEST(LibraryCacheFile, UnknownMembersAreSkippedAndEscapesDecoded)
{
    QJsonObject root = decodeObject(LibraryCacheFile::encode(samplePayload()));
    // An unknown member may hold nested values, which have to be skipped whole; another is added
    // inside a track below.
    root.insert(QStringLiteral("futureField"), QJsonObject{{QStringLiteral("x"), QJsonArray{1, QStringLiteral("y")}}});
    QJsonArray tracks = root.value(u"tracks").toArray();
    QJsonObject first = tracks.at(0).toObject();
    // The quotes and the line break can only be stored as escapes, and the note sign lies outside
    // the 16-bit range, so it takes two QChars.
    first.insert(QStringLiteral("title"), QStringLiteral("A \"quoted\" title\n🎵"));
    first.insert(QStringLiteral("extra"), true);
    tracks.replace(0, first);
    root.insert(QStringLiteral("tracks"), tracks);

    // The indented form also shows that spaces and line breaks between members do no harm.
    const auto decoded = LibraryCacheFile::decode(QJsonDocument(root).toJson(QJsonDocument::Indented));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->tracks.at(0).title, QStringLiteral("A \"quoted\" title\n🎵"));
}

TEST(LibraryCacheFile, RepeatedArtistsAndAlbumsAreReadAsOneSharedText)
{
    PersistedLibraryPayload payload = samplePayload();
    payload.tracks = {track(QStringLiteral("a"), QStringLiteral("Blue"), QStringLiteral("A"), QStringLiteral("al-1")),
                      track(QStringLiteral("b"), QStringLiteral("Blue"), QStringLiteral("A"), QStringLiteral("al-1")),
                      track(QStringLiteral("c"), QStringLiteral("Red"), QStringLiteral("B"))};
    // Encoding to bytes loses any sharing the payload had, so shared text after this must come
    // from the decoder.
    const auto decoded = LibraryCacheFile::decode(LibraryCacheFile::encode(payload));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->tracks, payload.tracks);
    const LibraryTrack& first = decoded->tracks.at(0);
    const LibraryTrack& second = decoded->tracks.at(1);
    // Equal text could still be two copies. Comparing the data pointers shows that both strings
    // use one buffer, which saves memory in a large library where names repeat.
    EXPECT_EQ(first.artist.constData(), second.artist.constData());
    EXPECT_EQ(first.albumName.constData(), second.albumName.constData());
    EXPECT_EQ(first.albumId.constData(), second.albumId.constData());
    // The titles differ, so each has its own buffer.
    EXPECT_NE(first.title.constData(), second.title.constData());
}

TEST(LibraryCacheFile, AllShelfAsCustomGenreLoads)
{
    PersistedLibraryPayload payload = samplePayload();
    // The all shelf is a valid stored value here and must not reject the file as an unknown name
    // would.
    payload.customGenres.insert(QStringLiteral("Blue::B"), GenreShelf::all);
    const auto decoded = LibraryCacheFile::decode(LibraryCacheFile::encode(payload));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->customGenres.value(QStringLiteral("Blue::B")), GenreShelf::all);
}

TEST(LibraryCacheFile, NonFiniteDurationIsWrittenAsZero)
{
    PersistedLibraryPayload payload = samplePayload();
    // JSON has no number for NaN or infinity. Writing 0 keeps the file readable, so one odd
    // duration does not cost the whole library.
    payload.tracks[0].duration = std::numeric_limits<double>::quiet_NaN();
    payload.tracks[1].duration = std::numeric_limits<double>::infinity();
    const auto decoded = LibraryCacheFile::decode(LibraryCacheFile::encode(payload));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->tracks[0].duration, 0.0);
    EXPECT_EQ(decoded->tracks[1].duration, 0.0);
}

TEST(LibraryCacheFile, LocationPerBackendAndAtomicWrite)
{
    test::TempHome home;
    const QString dir = home.dataHome() + QStringLiteral("/Halvane/");
    // The file for netease has no prefix; the other backends put theirs before the same name.
    EXPECT_EQ(LibraryCacheFile::location(LibraryBackend::netease), dir + QStringLiteral("library_cache_v1.json"));
    EXPECT_EQ(LibraryCacheFile::location(LibraryBackend::appleMusic), dir + QStringLiteral("apple_library_cache_v1.json"));
    EXPECT_EQ(LibraryCacheFile::location(LibraryBackend::localFiles), dir + QStringLiteral("local_library_cache_v1.json"));
    EXPECT_EQ(LibraryCacheFile::location(LibraryBackend::spotify), dir + QStringLiteral("spotify_library_cache_v1.json"));
    // Only location was called so far, so asking for a path also creates its directory.
    EXPECT_TRUE(QDir(dir).exists());

    const QString path = LibraryCacheFile::location(LibraryBackend::netease);
    // A file that does not exist reads as no payload.
    EXPECT_FALSE(LibraryCacheFile::read(path).has_value());
    ASSERT_TRUE(LibraryCacheFile::write(samplePayload(), path));
    EXPECT_EQ(LibraryCacheFile::read(path), samplePayload());
    // Exactly one file may be left, so a temporary file used for the write must be gone.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("library_cache_v1.json")});

    // A write that cannot happen leaves the old file as it was.
    EXPECT_FALSE(LibraryCacheFile::write(PersistedLibraryPayload{}, dir + QStringLiteral("missing/x.json")));
    EXPECT_EQ(LibraryCacheFile::read(path), samplePayload());
}

TEST(AlbumKey, UsesIdElseNameAndArtist)
{
    // Two albums with the same name stay apart when their artists differ.
    EXPECT_EQ(albumKey(track(QStringLiteral("1"), QStringLiteral("Blue"), QStringLiteral("A"))), QStringLiteral("Blue::A"));
    EXPECT_EQ(albumKey(track(QStringLiteral("2"), QStringLiteral("Blue"), QStringLiteral("B"))), QStringLiteral("Blue::B"));
    // With an album id the key is the id alone; name and artist play no part.
    EXPECT_EQ(albumKey(track(QStringLiteral("3"), QStringLiteral("Other name"), QStringLiteral("A"), QStringLiteral("alb-9"))), QStringLiteral("alb-9"));
}

TEST(LibraryCacheFile, ABigFileThatCannotBeTheCacheIsRefusedWithoutBeingHeld)
{
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/cache.json");
    // Past the memory allowed for the refusal, within the file's size limit.
    const qint64 fillBytes = qint64(48) << 20;
    // The callback tells the helper whether a file was accepted, and it should answer false. The
    // fill is 48 * 2^20 = 50,331,648 bytes.
    test::expectEachJunkRefusedUnheld(path, fillBytes,
                                      [](const QString& file) { return LibraryCacheFile::read(file).has_value(); });
}
