/*
 * Turns a track list into shelf records, genre counts and favourite-artist shelves. setTracks does
 * the work that depends on the tracks alone: it numbers the album groups and marks the favourites'
 * tracks, in lists that run parallel to m_tracks. build then narrows the track indices by the
 * search, makes one record per track or album, and counts and shelves those records. Tracks are
 * passed around as indices, so the derived lists hold only for the track list they were made from.
 * build also updates the remembered search, so it is not a read-only call.
 */
#include "library/shelf_builder.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <utility>

namespace halvane {

namespace {

// Tracks of this artist never form a favourite shelf.
const QString kUnknownArtist = QStringLiteral("未知歌手");

bool hasFeaturingWord(const QString& text)
{
    // The featuring pattern needs one of these letter runs, so most names
    // skip the expression altogether.
    return text.contains(u"ft", Qt::CaseInsensitive) || text.contains(u"feat", Qt::CaseInsensitive);
}

} // namespace

// "A feat. B/C" first becomes "A feat. B" and then "A". The result can be empty, as for "ft. B",
// and countFavoriteArtists leaves such names out.
QString ShelfBuilder::primaryArtistName(const QString& artist)
{
    QString name = artist;
    if (artist.contains(u'/')) {
        // Empty pieces are skipped, so "/A" gives "A". A text of slashes alone has no piece and
        // stays as it is.
        const QStringList pieces = artist.split(u'/', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            name = pieces.first();
    }
    if (hasFeaturingWord(name)) {
        // The word boundaries keep "Daft" and "Features" whole. With Unicode properties, an
        // accented or Chinese letter directly before "ft" also counts as part of the word, so
        // nothing is cut there.
        static const QRegularExpression featuring(QStringLiteral("\\s*(?i:\\bfeat\\.?|\\bft\\.?)\\b"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch match = featuring.match(name);
        if (match.hasMatch())
            name.truncate(match.capturedStart());
    }
    return name.trimmed();
}

namespace {

// Whether two tracks have the same album key, without building the keys.
bool sameAlbumKey(const LibraryTrack& a, const LibraryTrack& b)
{
    // This test has to agree with albumKey, because setTracks skips building the key on the
    // strength of it. A track with an album id never equals one without.
    if (a.albumId.isEmpty() != b.albumId.isEmpty())
        return false;
    if (!a.albumId.isEmpty())
        return a.albumId == b.albumId;
    return a.albumName == b.albumName && a.artist == b.artist;
}

} // namespace

void ShelfBuilder::setTracks(const QList<LibraryTrack>& tracks)
{
    m_tracks = tracks;
    // The search texts and the last result are tied to positions in the old list. They must be
    // dropped here, since the size check in shownTrackIndices cannot tell a new list of the same
    // length from the old one.
    m_searchTexts.clear();
    m_lastQuery.clear();
    m_lastShown.clear();
    m_groupKeys.clear();
    m_albumGroup.clear();
    m_albumGroup.reserve(tracks.size());
    m_albumGroupCount = 0;
    QHash<QString, int> groupOfKey;   // album key -> its group number + 1
    // Tracks of one album mostly follow one another: such a track joins the
    // group of the one before it without building and hashing its key.
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const LibraryTrack& track = tracks.at(i);
        // Every earlier track has appended exactly one entry, so the last group number is that of
        // the track just before this one.
        if (i > 0 && sameAlbumKey(tracks.at(i - 1), track)) {
            m_albumGroup.append(m_albumGroup.last());
            continue;
        }
        QString key = albumKey(track);
        // A new key gets a slot of 0 from the hash, which is why slots hold the group number plus
        // one. Keys A, B, A give slots 1, 2, 1 and so groups 0, 1, 0.
        int& slot = groupOfKey[key];
        if (slot == 0) {
            slot = ++m_albumGroupCount;
            m_groupKeys.append(std::move(key));
        }
        m_albumGroup.append(slot - 1);
    }
    groupOfKey = {};
    m_groupKeys.squeeze();
    m_groupsByHash.resize(m_albumGroupCount);
    for (int g = 0; g < m_albumGroupCount; ++g)
        m_groupsByHash[g] = {quint32(qHash(m_groupKeys.at(g))), g};
    // groupGenres searches this list by halving, so it must be sorted by hash. Two keys can share
    // a 32-bit hash and then stand next to each other.
    std::sort(m_groupsByHash.begin(), m_groupsByHash.end());
    countFavoriteArtists();
}

// Counts tracks per distinct artist text, adds those counts up under the primary names, then marks
// each track that belongs to a favourite. Four tracks by "A" and three by "A feat. B" make seven
// for "A", which reaches the minimum of six.
void ShelfBuilder::countFavoriteArtists()
{
    // Libraries repeat artist texts a lot: work each distinct text out once.
    QHash<QString, int> artistIndex;   // artist text -> index + 1
    // For each track, the index of its artist text in `artists`; tracksOfArtist is indexed the
    // same way.
    QList<int> artistOfTrack;
    QList<int> tracksOfArtist;
    QStringList artists;
    artistOfTrack.reserve(m_tracks.size());
    for (qsizetype i = 0; i < m_tracks.size(); ++i) {
        const LibraryTrack& track = m_tracks.at(i);
        // Neighbouring tracks mostly share their artist text: no hashing then.
        if (i > 0 && m_tracks.at(i - 1).artist == track.artist) {
            ++tracksOfArtist[artistOfTrack.last()];
            artistOfTrack.append(artistOfTrack.last());
            continue;
        }
        int& slot = artistIndex[track.artist];
        if (slot == 0) {
            artists.append(track.artist);
            // Starts at zero because the shared increment below counts this track too.
            tracksOfArtist.append(0);
            slot = int(artists.size());
        }
        ++tracksOfArtist[slot - 1];
        artistOfTrack.append(slot - 1);
    }

    QStringList primaryNames;
    QHash<QString, int> counts;
    for (qsizetype a = 0; a < artists.size(); ++a) {
        primaryNames.append(primaryArtistName(artists.at(a)));
        const QString& name = primaryNames.last();
        // Tracks without a usable artist name take no part in the ranking.
        if (!name.isEmpty() && name != kUnknownArtist)
            counts[name] += tracksOfArtist.at(a);
    }

    m_favoriteArtists.clear();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= kFavoriteArtistMinTracks)
            m_favoriteArtists.append({it.key(), it.value()});
    }
    std::sort(m_favoriteArtists.begin(), m_favoriteArtists.end(), [](const auto& a, const auto& b) {
        // Equal counts are ordered by name. Without that, the iteration order of the hash, which
        // can differ between runs, would decide which artist makes the cut.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (m_favoriteArtists.size() > kFavoriteArtistShelfCount)
        m_favoriteArtists.resize(kFavoriteArtistShelfCount);

    // Filled before the early return, so that build finds an entry for every track even when there
    // are no favourites.
    m_favoriteMask.fill(0, m_tracks.size());
    if (m_favoriteArtists.isEmpty())
        return;
    // One bit per favourite in a quint8 allows eight at most; raising kFavoriteArtistShelfCount
    // beyond that needs a wider mask type here, in m_favoriteMask and in build.
    QList<quint8> artistMask(artists.size(), 0);
    for (qsizetype a = 0; a < artists.size(); ++a) {
        for (qsizetype k = 0; k < m_favoriteArtists.size(); ++k) {
            // Case is ignored as in itemMatchesArtist, so favourite shelves and the artist filter
            // choose tracks by the same rule.
            if (primaryNames.at(a).compare(m_favoriteArtists.at(k).first, Qt::CaseInsensitive) == 0)
                artistMask[a] |= quint8(1u << k);
        }
    }
    for (qsizetype i = 0; i < m_tracks.size(); ++i)
        m_favoriteMask[i] = artistMask.at(artistOfTrack.at(i));
}

QList<std::optional<GenreShelf>> ShelfBuilder::groupGenres(const CustomGenres& customGenres) const
{
    // The user changes few albums: look each change up once rather than
    // every track's key.
    QList<std::optional<GenreShelf>> genres(m_albumGroupCount);
    for (auto it = customGenres.cbegin(); it != customGenres.cend(); ++it) {
        const quint32 hash = quint32(qHash(it.key()));
        // Group numbers start at 0, so the pair (hash, 0) sorts no later than any group with this
        // hash, and the search lands on the first of them.
        auto group = std::lower_bound(m_groupsByHash.cbegin(), m_groupsByHash.cend(), std::pair(hash, 0));
        for (; group != m_groupsByHash.cend() && group->first == hash; ++group) {
            // Equal hashes do not prove equal keys, so the text decides. A change for an album
            // that is not in the library matches nothing and is passed over.
            if (m_groupKeys.at(group->second) == it.key())
                genres[group->second] = it.value();
        }
    }
    return genres;
}

void ShelfBuilder::makeSearchTexts()
{
    m_searchTexts.clear();
    // Each track takes three entries in a row: title at 3 * i, artist at 3 * i + 1 and album at 3
    // * i + 2. shownTrackIndices relies on this layout.
    m_searchTexts.reserve(3 * m_tracks.size());
    // Tracks of one album mostly follow one another with the same artist and
    // album name: those are lower-cased once and shared.
    const LibraryTrack* previous = nullptr;
    for (const LibraryTrack& track : std::as_const(m_tracks)) {
        // The list still ends with the previous track's artist and album at this point, so both
        // texts must be taken before this track's title is appended.
        QString artist = previous && previous->artist == track.artist ? m_searchTexts.at(m_searchTexts.size() - 2)
                                                                       : track.artist.toLower();
        QString album = previous && previous->albumName == track.albumName ? m_searchTexts.last()
                                                                            : track.albumName.toLower();
        m_searchTexts.append(track.title.toLower());
        m_searchTexts.append(std::move(artist));
        m_searchTexts.append(std::move(album));
        previous = &track;
    }
}

// Gives the matching track indices in ascending order. The query must already be trimmed and in
// lower case, as build passes it, because it is compared with lower-cased texts.
QList<int> ShelfBuilder::shownTrackIndices(const QString& query)
{
    QList<int> shown;
    if (query.isEmpty()) {
        m_lastQuery.clear();
        m_lastShown.clear();
        shown.resize(m_tracks.size());
        std::iota(shown.begin(), shown.end(), 0);
        return shown;
    }
    // The sizes differ only while the texts have not been made for a list that has tracks.
    if (m_searchTexts.size() != 3 * m_tracks.size())
        makeSearchTexts();
    // A query that holds the last one (the user typed on) can only match
    // tracks the last one matched.
    const bool narrows = !m_lastQuery.isEmpty() && query.contains(m_lastQuery);
    const qsizetype candidates = narrows ? m_lastShown.size() : m_tracks.size();
    shown.reserve(candidates);
    for (qsizetype k = 0; k < candidates; ++k) {
        // When narrowing, k is a position in the last result, not a track index.
        const int i = narrows ? m_lastShown.at(k) : int(k);
        // The three texts are searched one by one, so a query that runs from the title into the
        // artist finds nothing.
        if (m_searchTexts.at(3 * i).contains(query) || m_searchTexts.at(3 * i + 1).contains(query)
            || m_searchTexts.at(3 * i + 2).contains(query))
            shown.append(i);
    }
    m_lastQuery = query;
    // An empty result is remembered as well; a longer query then has no candidates to test.
    m_lastShown = shown;
    return shown;
}

ShelfContents ShelfBuilder::build(const CustomGenres& customGenres, BrowseGroupingMode mode, const QString& searchQuery)
{
    // A search of blanks alone becomes empty here and shows all tracks.
    const QList<int> shown = shownTrackIndices(searchQuery.trimmed().toLower());

    ShelfContents contents;
    QList<quint8> recordMasks;   // favourite-artist bits of each record
    if (mode == BrowseGroupingMode::byTrack) {
        // Resolved per group once, so each track below needs only an index and no key lookup.
        const QList<std::optional<GenreShelf>> customOfGroup = groupGenres(customGenres);
        // Tracks of one album mostly share artist and album name, so their
        // records share one subtitle text: per group, the last record made.
        QList<int> lastItemOfGroup(m_albumGroupCount, -1);
        contents.allDisplayItems.reserve(shown.size());
        recordMasks.reserve(shown.size());
        for (int i : shown) {
            const LibraryTrack& track = m_tracks.at(i);
            const int group = m_albumGroup.at(i);
            // Stores the position the new record is about to take and gets back that of the
            // group's previous record, or -1 for the first one.
            const int last = std::exchange(lastItemOfGroup[group], int(contents.allDisplayItems.size()));
            const RecordAlbumItem* previous = last < 0 ? nullptr : &contents.allDisplayItems.at(last);
            // One album id can cover tracks of different artists or album names, so sharing a
            // group is not enough to share the subtitle.
            const bool sameSubtitle = previous && previous->tracks.first().artist == track.artist
                && previous->tracks.first().albumName == track.albumName;
            contents.allDisplayItems.append(trackItem(RecordTracks::run(m_tracks, i, 1),
                                                      customOfGroup.at(group).value_or(track.genre),
                                                      sameSubtitle ? previous->subtitle : trackSubtitle(track)));
            // Kept in step with allDisplayItems: the favourite shelves below pick records by the
            // same index.
            recordMasks.append(m_favoriteMask.at(i));
        }
    } else {
        // Number the albums in order of their first shown track, then lay the
        // shown tracks out album after album, keeping their order.
        QList<int> localOfGroup(m_albumGroupCount, -1);
        QList<int> albumStart;   // becomes the start offset of each album
        for (int i : shown) {
            int& local = localOfGroup[m_albumGroup.at(i)];
            if (local < 0) {
                local = int(albumStart.size());
                albumStart.append(0);
            }
            // For now this holds the number of shown tracks in each album.
            ++albumStart[local];
        }
        int offset = 0;
        // Turns counts into start offsets: 2, 3, 1 become 0, 2, 5, and the offset ends at 6.
        for (int& start : albumStart)
            offset += std::exchange(start, offset);
        // The extra end offset lets every album, the last included, run from its own start to the
        // next one.
        albumStart.append(offset);
        // The next free place of each album. It is a copy because the starts are still needed
        // below.
        QList<int> fill(albumStart.begin(), albumStart.end() - 1);
        QList<int> ordered(shown.size());
        // With albums A, B, A for tracks 0, 1, 2, the order becomes 0, 2, 1.
        for (int i : shown)
            ordered[fill[localOfGroup.at(m_albumGroup.at(i))]++] = i;

        const qsizetype albumCount = albumStart.size() - 1;
        contents.allDisplayItems.reserve(albumCount);
        recordMasks.reserve(albumCount);
        // Each record refers to its run of `ordered` in the shared track list.
        for (qsizetype a = 0; a < albumCount; ++a) {
            const int start = albumStart.at(a);
            const int end = albumStart.at(a + 1);
            // One matching track among those shown is enough to put the whole album on a
            // favourite's shelf.
            quint8 mask = 0;
            for (int k = start; k < end; ++k)
                mask |= m_favoriteMask.at(ordered.at(k));
            // An album is numbered only when a shown track belongs to it, so its run is never
            // empty and makeAlbumItem always has a record to give.
            contents.allDisplayItems.append(*makeAlbumItem(m_groupKeys.at(m_albumGroup.at(ordered.at(start))),
                                                           RecordTracks::picked(m_tracks, ordered, start, end - start),
                                                           customGenres));
            recordMasks.append(mask);
        }
    }

    // Indexed by the numeric value of the genre, so those values must stay below the number of
    // entries in the enum's text table.
    int perShelf[std::size(EnumTextTable<GenreShelf>::entries)] = {};
    for (const RecordAlbumItem& item : std::as_const(contents.allDisplayItems))
        ++perShelf[int(item.genre)];
    // The total is present even at zero, while the other shelves appear only when they hold a
    // record.
    contents.genreCounts.insert(GenreShelf::all, int(contents.allDisplayItems.size()));
    for (GenreShelf shelf : allCases<GenreShelf>()) {
        if (shelf != GenreShelf::all && perShelf[int(shelf)] > 0)
            contents.genreCounts.insert(shelf, perShelf[int(shelf)]);
    }

    for (qsizetype k = 0; k < m_favoriteArtists.size(); ++k) {
        // The track count comes from the whole library and does not shrink with the search. A
        // favourite keeps its shelf even when no shown record belongs to it.
        FavoriteArtistShelf shelf{m_favoriteArtists.at(k).first, m_favoriteArtists.at(k).second, {}};
        for (qsizetype r = 0; r < recordMasks.size(); ++r) {
            if (recordMasks.at(r) & (1u << k))
                shelf.albums.append(contents.allDisplayItems.at(r));
        }
        contents.topFavoriteArtists.append(std::move(shelf));
    }
    return contents;
}

QList<RecordAlbumItem> ShelfBuilder::filter(const QList<RecordAlbumItem>& items, GenreShelf genre,
                                            const std::optional<QString>& artistFilter)
{
    if (artistFilter && !artistFilter->isEmpty()) {
        QList<RecordAlbumItem> shown;
        for (const RecordAlbumItem& item : items) {
            if (itemMatchesArtist(item, *artistFilter))
                shown.append(item);
        }
        return shown;
    }
    // QList shares its data, so handing back the whole list copies no records.
    if (genre == GenreShelf::all)
        return items;
    QList<RecordAlbumItem> shown;
    for (const RecordAlbumItem& item : items) {
        if (item.genre == genre)
            shown.append(item);
    }
    return shown;
}

std::optional<RecordAlbumItem> ShelfBuilder::makeAlbumItem(const QString& key, const RecordTracks& group,
                                                           const CustomGenres& customGenres)
{
    if (group.isEmpty())
        return std::nullopt;
    const LibraryTrack& first = group.first();
    RecordAlbumItem item;
    item.id = key;
    item.latestAddTime = first.addTime;
    // Tracks without an album name still need a heading, so the first track's title stands in.
    item.title = first.albumName.isEmpty() ? first.title : first.albumName;
    item.subtitle = first.artist;
    item.tracks = group;
    // Without a user's choice, the first track's genre decides for the whole album.
    item.genre = customGenres.value(key, first.genre);
    bool lossless = false;
    for (const LibraryTrack& track : group) {
        // The first track that has a cover supplies it, which need not be the first track.
        if (!item.coverURL && track.coverURL)
            item.coverURL = track.coverURL;
        // One Hi-Res track marks the record at once, while Lossless is only noted until all tracks
        // have been seen. Lossless followed by Hi-Res therefore gives Hi-Res.
        if (track.qualityTag == u"Hi-Res")
            item.qualityTag = QStringLiteral("Hi-Res");
        else if (track.qualityTag == u"Lossless")
            lossless = true;
        item.latestAddTime = std::max(item.latestAddTime, track.addTime);
    }
    if (!item.qualityTag && lossless)
        item.qualityTag = QStringLiteral("Lossless");
    return item;
}

RecordAlbumItem ShelfBuilder::makeTrackItem(const LibraryTrack& track, const CustomGenres& customGenres)
{
    // The choice is looked up by album key, so it applies alike to every track of that album.
    return trackItem({track}, customGenres.value(albumKey(track), track.genre), trackSubtitle(track));
}

QString ShelfBuilder::trackSubtitle(const LibraryTrack& track)
{
    return track.artist + QStringLiteral(" · ") + track.albumName;
}

RecordAlbumItem ShelfBuilder::trackItem(RecordTracks tracks, GenreShelf genre, QString subtitle)
{
    // The list must hold at least one track; both callers pass exactly one.
    const LibraryTrack& track = tracks.first();
    RecordAlbumItem item;
    item.id = track.id;
    item.title = track.title;
    item.subtitle = std::move(subtitle);
    item.coverURL = track.coverURL;
    item.qualityTag = track.qualityTag;
    item.genre = genre;
    item.latestAddTime = track.addTime;
    // Moved last, because the lines above still read the first track from it.
    item.tracks = std::move(tracks);
    return item;
}

bool ShelfBuilder::itemMatchesArtist(const RecordAlbumItem& item, const QString& name)
{
    return std::any_of(item.tracks.cbegin(), item.tracks.cend(), [&name](const LibraryTrack& track) {
        // Only the track's artist is cut down to its primary name, so the name passed in must
        // already be in that form: "A" matches "A feat. B", but "A feat. B" as the name does not.
        return primaryArtistName(track.artist).compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace halvane
