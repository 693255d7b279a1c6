/*
 * Turns a library payload into compact JSON and back. write() builds the text through encode() and
 * passes it to an atomic write; read() takes a size-limited snapshot of the file and gives it to
 * decode(), which streams through the bytes with a PayloadReader instead of building a JSON tree.
 * The two sides have to agree: the fixed keys that encoding always writes are the ones required on
 * reading, while coverURL and qualityTag may be absent. Changing a required key on one side alone
 * makes the files unreadable.
 */
#include "library/library_cache_file.h"

#include "platform/json_cursor.h"
#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/bounded_file.h"
#include "platform/text_pool.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvane {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
constexpr double kReferenceDateOffset = 978307200.0;
// Dates further than this from 2001 (about 10,000 years) are no dates.
constexpr double kMaximumDateSeconds = 3.2e11;

// The fewest bytes one track takes in the file (its required members with
// empty texts and zero numbers), and the most tracks reserved ahead from it.
constexpr qsizetype kSmallestTrackBytes = 100;
constexpr qsizetype kMostTracksReserved = 200'000;

// The decoder reads the file in one pass straight into the payload. Each
// object reader marks the required members it met in a bit set; a missing
// one, a wrong type or an unknown shelf text fails the whole file. Texts that
// repeat across tracks (artists, albums, cover addresses) are shared, and the
// track list is sized once from the file's length instead of regrowing.
class PayloadReader {
public:
    explicit PayloadReader(const QByteArray& json)
        : m_in(json)
        , m_expectedTracks(std::min(json.size() / kSmallestTrackBytes, kMostTracksReserved))
    {
    }

    // Works once per reader, since nothing here rewinds the cursor; decode() makes a new reader
    // for each text.
    std::optional<PersistedLibraryPayload> read()
    {
        PersistedLibraryPayload payload;
        Required seen;
        QByteArray key;
        if (!m_in.beginObject())
            return std::nullopt;
        // Members may come in any order, and unknown keys are skipped, so a file with extra
        // members still loads.
        while (m_in.nextMember(key)) {
            if (key == "playlistId")
                seen.mark(0, m_in.readString(payload.playlistId));
            else if (key == "playlistName")
                seen.mark(1, m_in.readString(payload.playlistName));
            else if (key == "syncedAt")
                seen.mark(2, readDate(payload.syncedAt));
            else if (key == "playlists")
                seen.mark(3, readList(payload.playlists, &PayloadReader::readPlaylist));
            else if (key == "tracks")
                seen.mark(4, readList(payload.tracks, &PayloadReader::readTrack, m_expectedTracks));
            else if (key == "customGenres")
                seen.mark(5, readCustomGenres(payload.customGenres));
            else
                m_in.skipValue();
        }
        // Input left after the object is refused as well, and a partly filled payload never leaves
        // this method.
        if (m_in.failed() || !m_in.atEnd() || !seen.all(6))
            return std::nullopt;
        return payload;
    }

private:
    // The required members read successfully, one bit each. A failed read leaves its bit clear,
    // and a repeated key sets the same bit again, so it cannot stand in for a missing one.
    struct Required {
        quint32 bits = 0;
        void mark(int bit, bool ok) { bits |= ok ? (1u << bit) : 0; }
        // Six members use bits 0 to 5, so all(6) wants 63; without syncedAt (bit 2) only 59 is
        // reached. The count has to match the bit numbers passed to mark() and stay below 32.
        bool all(int count) const { return bits == (1u << count) - 1; }
    };

    bool readDate(QDateTime& out)
    {
        double seconds = 0;
        if (!m_in.readDouble(seconds))
            return false;
        // Tested before the conversion, so the milliseconds stay far inside the qint64 range: the
        // largest date allowed gives about 3.2e14.
        if (!std::isfinite(seconds) || std::abs(seconds) > kMaximumDateSeconds)
            return m_in.fail();
        // A stored 1.5 becomes 978307201500 ms. Rounding matters because the sum of two doubles
        // can land just under the millisecond that was saved, and truncation would then lose one.
        out = QDateTime::fromMSecsSinceEpoch(qRound64((seconds + kReferenceDateOffset) * 1000.0), QTimeZone::utc());
        return true;
    }

    bool readInt(int& out)
    {
        qint64 wide = 0;
        // Read as 64 bits first, so a number too big for an int, such as 2147483648, fails the
        // file instead of wrapping.
        if (!m_in.readInteger(wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return m_in.fail();
        out = int(wide);
        return true;
    }

    bool readSharedText(QString& out) { return m_in.readString(out, m_pool); }

    // Absent and null both mean "none".
    bool readOptionalText(std::optional<QString>& out)
    {
        // A null still has to be read past, or the cursor would not stand at the next member.
        if (m_in.peek() == JsonCursor::Kind::Null) {
            out.reset();
            return m_in.readNull();
        }
        QString text;
        if (!readSharedText(text))
            return false;
        out = std::move(text);
        return true;
    }

    bool readShelf(GenreShelf& out)
    {
        QString text;
        if (!m_in.readString(text))
            return false;
        const auto shelf = enumFromRaw<GenreShelf>(text);
        // An unknown shelf is still a well-formed JSON string, so the cursor has to be failed by
        // hand.
        if (!shelf)
            return m_in.fail();
        out = *shelf;
        return true;
    }

    bool readTrack(LibraryTrack& track)
    {
        Required seen;
        QByteArray key;
        if (!m_in.beginObject())
            return false;
        while (m_in.nextMember(key)) {
            if (key == "id")
                seen.mark(0, m_in.readString(track.id));
            else if (key == "originalId")
                seen.mark(1, m_in.readInteger(track.originalId));
            else if (key == "title")
                seen.mark(2, m_in.readString(track.title));
            else if (key == "artist")
                seen.mark(3, readSharedText(track.artist));
            else if (key == "albumId")
                seen.mark(4, readSharedText(track.albumId));
            else if (key == "albumName")
                seen.mark(5, readSharedText(track.albumName));
            else if (key == "duration")
                seen.mark(6, m_in.readDouble(track.duration));
            else if (key == "addTime")
                seen.mark(7, m_in.readInteger(track.addTime));
            else if (key == "genre")
                seen.mark(8, readShelf(track.genre));
            else if (key == "coverURL")
                readOptionalText(track.coverURL);
            else if (key == "qualityTag")
                readOptionalText(track.qualityTag);
            else
                m_in.skipValue();
        }
        // The optional texts mark no bit, so a wrong type in one of them shows only through
        // failed(). An object lacking a required member is valid JSON, so fail() is called to stop
        // the outer loops too; it also supplies the false returned here.
        return !m_in.failed() && (seen.all(9) || m_in.fail());
    }

    // Same scheme as readTrack with five required members, bits 0 to 4.
    bool readPlaylist(NetEasePlaylistSummary& playlist)
    {
        Required seen;
        QByteArray key;
        if (!m_in.beginObject())
            return false;
        while (m_in.nextMember(key)) {
            if (key == "id")
                seen.mark(0, m_in.readString(playlist.id));
            else if (key == "originalId")
                seen.mark(1, m_in.readInteger(playlist.originalId));
            else if (key == "name")
                seen.mark(2, m_in.readString(playlist.name));
            else if (key == "trackCount")
                seen.mark(3, readInt(playlist.trackCount));
            else if (key == "specialType")
                seen.mark(4, readInt(playlist.specialType));
            else if (key == "coverURL")
                readOptionalText(playlist.coverURL);
            else
                m_in.skipValue();
        }
        return !m_in.failed() && (seen.all(5) || m_in.fail());
    }

    // Appends each element of an array to `out`, read by the given member function. It stops at
    // the first bad element and leaves `out` partly filled; the caller's bit then stays clear and
    // the payload is dropped.
    template <typename T>
    bool readList(QList<T>& out, bool (PayloadReader::*readItem)(T&), qsizetype expected = 0)
    {
        if (!m_in.beginArray())
            return false;
        out.reserve(expected);
        while (m_in.nextElement()) {
            // A new item for each element, so an optional member absent here cannot keep the
            // previous element's value.
            T item;
            if (!(this->*readItem)(item))
                return false;
            out.append(std::move(item));
        }
        // No squeeze: it would copy every track to a smaller block, while the
        // unused tail of this one is never touched and so costs no memory.
        return !m_in.failed();
    }

    // The keys here are data, not fixed names, so none is required or skipped. An empty object
    // gives an empty hash, and a repeated key keeps its last shelf.
    bool readCustomGenres(QHash<QString, GenreShelf>& out)
    {
        QByteArray key;
        if (!m_in.beginObject())
            return false;
        while (m_in.nextMember(key)) {
            GenreShelf shelf = GenreShelf::all;
            if (!readShelf(shelf))
                return false;
            out.insert(QString::fromUtf8(key), shelf);
        }
        return !m_in.failed();
    }

    JsonCursor m_in;
    // Declared after the cursor: its keys point into the cursor's bytes.
    TextPool m_pool;
    // Only a capacity hint: a file of 5,000,000 bytes reserves 50,000 tracks, while 50,000,000
    // bytes would give 500,000 and are held to 200,000. A longer list still grows as needed.
    qsizetype m_expectedTracks;
};

// JSON has no NaN or infinity, and Qt writes null in their place, which is not the number a
// duration needs on reading.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Leaves the key out when there is no value. An empty text is still written, so it stays distinct
// from none.
void putOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

// The nine members listed at once are those readTrack requires; the two added afterwards are its
// optional ones.
QJsonObject encodeTrack(const LibraryTrack& track)
{
    QJsonObject object{
        {QStringLiteral("id"), track.id},
        {QStringLiteral("originalId"), track.originalId},
        {QStringLiteral("title"), track.title},
        {QStringLiteral("artist"), track.artist},
        {QStringLiteral("albumId"), track.albumId},
        {QStringLiteral("albumName"), track.albumName},
        // A non-finite length would make the whole file unreadable.
        {QStringLiteral("duration"), finiteOrZero(track.duration)},
        {QStringLiteral("addTime"), track.addTime},
        {QStringLiteral("genre"), rawValue(track.genre)},
    };
    putOptional(object, QStringLiteral("coverURL"), track.coverURL);
    putOptional(object, QStringLiteral("qualityTag"), track.qualityTag);
    return object;
}

QJsonObject encodePlaylist(const NetEasePlaylistSummary& playlist)
{
    QJsonObject object{
        {QStringLiteral("id"), playlist.id},
        {QStringLiteral("originalId"), playlist.originalId},
        {QStringLiteral("name"), playlist.name},
        {QStringLiteral("trackCount"), playlist.trackCount},
        {QStringLiteral("specialType"), playlist.specialType},
    };
    putOptional(object, QStringLiteral("coverURL"), playlist.coverURL);
    return object;
}

} // namespace

QString LibraryCacheFile::location(LibraryBackend backend)
{
    return AppPaths::applicationSupportFile(libraryCacheFileName(backend));
}

std::optional<PersistedLibraryPayload> LibraryCacheFile::decode(const QByteArray& json)
{
    return PayloadReader(json).read();
}

QByteArray LibraryCacheFile::encode(const PersistedLibraryPayload& payload)
{
    QJsonArray playlists;
    for (const auto& playlist : payload.playlists)
        playlists.append(encodePlaylist(playlist));
    QJsonArray tracks;
    for (const auto& track : payload.tracks)
        tracks.append(encodeTrack(track));
    QJsonObject customGenres;
    for (auto it = payload.customGenres.cbegin(); it != payload.customGenres.cend(); ++it)
        customGenres.insert(it.key(), rawValue(it.value()));

    // The reverse of readDate: 978307201500 ms is stored as 1.5. An invalid date is stored as 0
    // and so comes back as a valid one, the start of 2001.
    const double syncedAt = payload.syncedAt.isValid()
        ? payload.syncedAt.toMSecsSinceEpoch() / 1000.0 - kReferenceDateOffset
        : 0.0;
    // QJsonObject keeps its members sorted by key, so the order here does not set the order in the
    // file.
    const QJsonObject root{
        {QStringLiteral("playlistId"), payload.playlistId},
        {QStringLiteral("playlistName"), payload.playlistName},
        {QStringLiteral("syncedAt"), syncedAt},
        {QStringLiteral("playlists"), playlists},
        {QStringLiteral("tracks"), tracks},
        {QStringLiteral("customGenres"), customGenres},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<PersistedLibraryPayload> LibraryCacheFile::read(const QString& path)
{
    // A snapshot released whole after decoding: the decoder copies what it
    // keeps.
    const std::optional<BoundedFile::Snapshot> file = BoundedFile::readJsonObject(
        path, kMaximumFileBytes, {"customGenres", "playlistId", "playlistName", "playlists", "syncedAt", "tracks"});
    // The caller cannot tell a file that gave no snapshot from one that failed to decode: both
    // return nothing.
    if (!file)
        return std::nullopt;
    return decode(file->bytes());
}

// The whole text is built in memory before the atomic write starts.
bool LibraryCacheFile::write(const PersistedLibraryPayload& payload, const QString& path)
{
    return AtomicFile::write(path, encode(payload));
}

} // namespace halvane
