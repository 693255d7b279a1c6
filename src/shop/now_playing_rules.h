#pragma once

#include "model/music_source.h"
#include "model/record_album_item.h"
#include "model/track_info.h"

#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// The pure rules of the shop's now-playing page: which shelf record counts
// as playing, its texts and place, the covers fetched ahead, the disc's
// angle, the tracks tab's title and how a track row looks.
namespace NowPlayingRules {

// The first record whose id is the playing album's; else the first (in
// shelf order) holding the playing track; else `selected` (the centred
// record, none on an empty shelf).
std::optional<RecordAlbumItem> nowPlayingItem(const QList<RecordAlbumItem>& items,
                                              const std::optional<QString>& playingAlbumId,
                                              const std::optional<QString>& playingTrackId,
                                              const std::optional<RecordAlbumItem>& selected);

// The controller's title (artist) while a non-demo source reports one, else
// the record's title (subtitle); without a record "Halvane" (empty).
QString title(const TrackInfo& current, MusicSource activeSource, const std::optional<RecordAlbumItem>& item);
QString subtitle(const TrackInfo& current, MusicSource activeSource, const std::optional<RecordAlbumItem>& item);

// 1-based place of the record among `items`; a record that is not there
// (or none) gives min(selectedIndex + 1, max(count, 1)).
int position(const QList<RecordAlbumItem>& items, const std::optional<RecordAlbumItem>& item, int selectedIndex);
// "第 4 / 40 张" (an empty shelf counts as 1).
QString positionPillText(int position, int count);
// The page shows the record's pills (its genre and its place on the shelf)
// unless its texts name a playing track that the record does not hold: they
// would be claimed for a track that is not on the shelf.
bool showsRecordPills(bool recordHoldsPlayingTrack, const TrackInfo& current, MusicSource activeSource);

// The records whose covers are fetched ahead: before, after and two after
// the one at `position`, wrapping around the `count` records.
QList<int> neighbourIndices(int position, int count);

// The disc's angle in degrees: a turn every 10 s by the wall clock
// (`secondsSince2001`) while playing, 0 otherwise.
double discAngle(double secondsSince2001, bool playing);

// "专辑曲目 (12)" with tracks, "专辑曲目" without.
QString tracksTabTitle(int trackCount);

// A row's track is the playing one.
bool isPlayingRow(const LibraryTrack& track, const std::optional<QString>& playingTrackId);
// The artist line under a row's title: only when it says something new.
bool showsArtistLine(const LibraryTrack& track, const RecordAlbumItem& item);

} // namespace NowPlayingRules

} // namespace halvane
