/*
 * Turns music library songs into shelf tracks. `map` walks the songs once, drops repeats by a text
 * key and, for each song kept, builds its track and files the song under its id. `track` gathers
 * the cover address, added time and shelf from the helpers. The genre keyword table is built on
 * first use and only read afterwards.
 */
#include "sources/apple_music/apple_music_song_mapping.h"

#include "model/genre_classifier.h"

#include <QSet>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace halvane {

namespace {

struct GenreGroup {
    GenreShelf shelf;
    QStringList keywords;
};

QStringList words(std::initializer_list<const char*> list)
{
    // The keyword literals include Chinese text, so they are decoded as UTF-8.
    QStringList out;
    for (const char* word : list)
        out.append(QString::fromUtf8(word));
    return out;
}

// Tested in this order; the first group with a keyword in the text wins.
const QList<GenreGroup>& genreGroups()
{
    // Group order settles overlaps: "Alternative" and "Rock" together give rock, since that group
    // is tested first. Keywords must be lower-case, because they are sought in lower-cased text.
    static const QList<GenreGroup> groups = {
        {GenreShelf::rock, words({"rock", "metal", "punk", "摇滚"})},
        {GenreShelf::indie, words({"alternative", "indie", "另类", "独立"})},
        {GenreShelf::electronic, words({"electronic", "dance", "house", "电子", "舞曲"})},
        {GenreShelf::folk, words({"folk", "singer/songwriter", "country", "民谣", "唱作"})},
        {GenreShelf::jazzSoul, words({"jazz", "blues", "soul", "爵士", "蓝调", "灵魂"})},
        {GenreShelf::hiphopRnb, words({"hip-hop", "rap", "r&b", "嘻哈", "说唱", "节奏布鲁斯"})},
        {GenreShelf::ost, words({"soundtrack", "classical", "anime", "原声", "古典", "动漫"})},
        {GenreShelf::cityPop, words({"j-pop", "kayokyoku", "日本流行"})},
        {GenreShelf::ambient, words({"new age", "instrumental", "ambient", "轻音乐", "新世纪"})},
    };
    return groups;
}

// The "::" between the parts keeps "ab" by "c" apart from "a" by "bc", which would otherwise run
// together into the same key.
QString duplicateKey(const MusicLibrarySong& song, const QString& album)
{
    return song.title.toLower() + QStringLiteral("::") + song.artistName.toLower() + QStringLiteral("::")
        + album.toLower();
}

} // namespace

QString AppleMusicSongMapping::albumText(const MusicLibrarySong& song)
{
    return song.albumTitle.value_or(song.title);
}

qint64 AppleMusicSongMapping::addTimeMs(const std::optional<double>& addedSeconds)
{
    if (!addedSeconds)
        return 0;
    // 12.3456 seconds becomes 12345.6 and is cut to 12345; a negative time is cut toward zero as
    // well.
    const double ms = std::trunc(*addedSeconds * 1000.0);
    // 2^63 as a double; anything at or beyond it (or not a number) does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Converting a double outside the range of qint64 is undefined behaviour, so the test comes
    // before the cast. The lower bound is inclusive because -2^63 itself fits, while +2^63 does
    // not.
    if (!std::isfinite(ms) || ms >= kLimit || ms < -kLimit)
        return 0;
    return qint64(ms);
}

GenreShelf AppleMusicSongMapping::genreShelf(const QStringList& genreNames, const QString& artist,
                                             const QString& title, const QString& album)
{
    const QString text = genreNames.join(QLatin1Char(' ')).toLower();
    if (!text.isEmpty()) {
        for (const GenreGroup& group : genreGroups()) {
            for (const QString& keyword : group.keywords) {
                if (text.contains(keyword))
                    return group.shelf;
            }
        }
    }
    // Names that match no group end here too: "Pop" alone lacks the "j-" that the city pop keyword
    // needs, so title, artist and album decide.
    return classifyGenre(title, artist, album);
}

LibraryTrack AppleMusicSongMapping::track(const MusicLibrarySong& song)
{
    const QString album = albumText(song);
    // Stays empty when the song has no artwork or the artwork yields no URL for this size.
    std::optional<QString> cover;
    if (song.artwork) {
        if (const std::optional<QUrl> url = song.artwork->url(kTrackArtworkSize, kTrackArtworkSize))
            cover = url->toString(QUrl::FullyEncoded);
    }
    // The values are positional and must follow the field order of LibraryTrack. The fifth joins
    // album and artist, so equally named albums by different artists get different values. The
    // fallback duration replaces a missing one only; a stored 0 stays 0.
    return LibraryTrack{
        song.id,
        0,
        song.title,
        song.artistName,
        album + QStringLiteral("::") + song.artistName,
        album,
        song.duration.value_or(kFallbackDuration),
        cover,
        QStringLiteral("Lossless"),
        addTimeMs(song.libraryAddedDate),
        genreShelf(song.genreNames, song.artistName, song.title, album),
    };
}

AppleMusicSongMapping::MappedSongs AppleMusicSongMapping::map(const QList<MusicLibrarySong>& songs)
{
    MappedSongs mapped;
    mapped.tracks.reserve(songs.size());
    mapped.songsById.reserve(songs.size());
    QSet<QString> seen;
    seen.reserve(songs.size());
    for (const MusicLibrarySong& song : songs) {
        // The key uses the same album text as the track, so a song without an album is compared
        // with its title in that place.
        const QString key = duplicateKey(song, albumText(song));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // A song skipped as a duplicate reaches neither container, so its id cannot be looked up
        // here.
        mapped.songsById.insert(song.id, song);
        mapped.tracks.append(track(song));
    }
    return mapped;
}

} // namespace halvane
