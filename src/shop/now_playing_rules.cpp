/*
 * Works out what the now-playing page shows from the values passed in, and keeps no state between
 * calls. One test, reportsTrack(), settles both the texts and the pills, so these agree on when
 * the source's own track title counts. The texts and the place take the record as an argument, so
 * a caller picks it first with nowPlayingItem().
 */
#include "shop/now_playing_rules.h"

#include <algorithm>
#include <cmath>

namespace halvane::NowPlayingRules {

namespace {

constexpr double kDiscDegreesPerSecond = 36;

// An empty text or the demo source counts as no report, and the callers then fall back to the
// record.
bool reportsTrack(const QString& text, MusicSource source)
{
    return !text.isEmpty() && source != MusicSource::demo;
}

} // namespace

std::optional<RecordAlbumItem> nowPlayingItem(const QList<RecordAlbumItem>& items,
                                              const std::optional<QString>& playingAlbumId,
                                              const std::optional<QString>& playingTrackId,
                                              const std::optional<RecordAlbumItem>& selected)
{
    if (playingAlbumId) {
        for (const RecordAlbumItem& item : items) {
            if (item.id == *playingAlbumId)
                return item;
        }
    }
    // Reached also when an album id was given but no record on the list has it.
    if (playingTrackId) {
        for (const RecordAlbumItem& item : items) {
            for (const LibraryTrack& track : item.tracks) {
                if (track.id == *playingTrackId)
                    return item;
            }
        }
    }
    return selected;
}

QString title(const TrackInfo& current, MusicSource activeSource, const std::optional<RecordAlbumItem>& item)
{
    if (reportsTrack(current.title, activeSource))
        return current.title;
    return item ? item->title : QStringLiteral("Halvane");
}

QString subtitle(const TrackInfo& current, MusicSource activeSource, const std::optional<RecordAlbumItem>& item)
{
    // Tested apart from the title: a source that gives a title but no artist is shown with the
    // record's subtitle.
    if (reportsTrack(current.artist, activeSource))
        return current.artist;
    return item ? item->subtitle : QString();
}

int position(const QList<RecordAlbumItem>& items, const std::optional<RecordAlbumItem>& item, int selectedIndex)
{
    if (item) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).id == item->id)
                return int(i + 1);
        }
    }
    // Added in 64 bits so that the largest int index cannot overflow. Index 7 on a shelf of 5
    // gives 5, and on an empty shelf 1.
    return int(std::min<qint64>(qint64(selectedIndex) + 1, std::max<qint64>(items.size(), 1)));
}

QString positionPillText(int position, int count)
{
    return QStringLiteral("第 %1 / %2 张").arg(position).arg(std::max(count, 1));
}

bool showsRecordPills(bool recordHoldsPlayingTrack, const TrackInfo& current, MusicSource activeSource)
{
    return recordHoldsPlayingTrack || !reportsTrack(current.title, activeSource);
}

QList<int> neighbourIndices(int position, int count)
{
    QList<int> result;
    if (count <= 0)
        return result;
    const qint64 k = qint64(position) - 1;
    for (const int d : {-1, 1, 2}) {
        // Adding `count` keeps the step back from the first record from going negative: position 1
        // of 40 gives 39, 1, 2. Short shelves repeat an index: position 1 of 2 gives 1, 1, 0.
        const qint64 i = (k + d + count) % count;
        // The remainder keeps the sign of its left side, so a position far below 1 could still
        // give a negative index, which is dropped.
        if (i >= 0)
            result.append(int(i));
    }
    return result;
}

double discAngle(double secondsSince2001, bool playing)
{
    if (!playing || !std::isfinite(secondsSince2001))
        return 0;
    // The angle depends on the time alone, so skipped frames do not slow the disc: 12.5 s is 450°,
    // drawn as 90°.
    return std::fmod(secondsSince2001 * kDiscDegreesPerSecond, 360.0);
}

QString tracksTabTitle(int trackCount)
{
    const QString title = QStringLiteral("专辑曲目");
    return trackCount > 0 ? title + QStringLiteral(" (%1)").arg(trackCount) : title;
}

bool isPlayingRow(const LibraryTrack& track, const std::optional<QString>& playingTrackId)
{
    return playingTrackId && *playingTrackId == track.id;
}

bool showsArtistLine(const LibraryTrack& track, const RecordAlbumItem& item)
{
    return !track.artist.isEmpty() && track.artist != item.subtitle;
}

} // namespace halvane::NowPlayingRules
