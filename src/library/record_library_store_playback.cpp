// The store's playback side: which track plays next or before under the
// user's playback order, and handing one shelf track to the active source.
#include "library/record_library_store.h"

#include "platform/telemetry.h"
#include "library/library_source.h"
#include "platform/clock.h"
#include "library/now_playing_target.h"

#include <QRandomGenerator>

#include <algorithm>


namespace halvane {

namespace {

// The current record: the playing album when it is listed, else the
// fallback index clamped into the list.
int currentRecordIndex(const QList<RecordAlbumItem>& items, const std::optional<QString>& playingAlbumId,
                       int fallbackIndex)
{
    if (playingAlbumId) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].id == *playingAlbumId)
                return int(i);
        }
    }
    // The list must not be empty, or the upper bound would be -1; both callers return before this
    // on an empty list. A fallback of 7 among three records gives 2.
    return qBound(0, fallbackIndex, int(items.size()) - 1);
}

} // namespace

void RecordLibraryStore::setPlaybackServices(PlaybackServices services)
{
    m_playback = std::move(services);
}

std::optional<int> RecordLibraryStore::playNext(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    if (items.isEmpty())
        return std::nullopt;
    const int count = int(items.size());
    const int i = currentRecordIndex(items, m_playingAlbumId, fallbackIndex);
    const int trackCount = int(items[i].tracks.size());
    const int t = m_playingTrackIndexInAlbum;
    switch (m_playbackOrder) {
    case PlaybackOrderMode::sequential:
        // With 10 tracks, index 8 moves on to 9, while index 9 leaves the record. The modulo wraps
        // the last record to the first: among three, 2 gives 0.
        if (t + 1 < trackCount) {
            playTrack(items[i], t + 1);
            return i;
        }
        playTrack(items[(i + 1) % count], 0);
        return (i + 1) % count;
    case PlaybackOrderMode::repeatOne:
        // The inner qMax keeps the upper bound at 0 for a record without tracks, and playTrack
        // then turns that index down.
        playTrack(items[i], qBound(0, t, qMax(0, trackCount - 1)));
        return i;
    case PlaybackOrderMode::shuffle: {
        if (count == 1) {
            playTrack(items[0], 0);
            return 0;
        }
        int r = int(QRandomGenerator::system()->bounded(count));
        // Shuffle picks a record, not a track. Drawing the current one moves on to its neighbour,
        // so with two or more records the same one never comes up twice running: of four, drawing
        // 3 while on 3 gives 0.
        if (r == i)
            r = (i + 1) % count;
        playTrack(items[r], 0);
        return r;
    }
    }
    return std::nullopt;
}

std::optional<int> RecordLibraryStore::playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    if (items.isEmpty())
        return std::nullopt;
    const int count = int(items.size());
    const int i = currentRecordIndex(items, m_playingAlbumId, fallbackIndex);
    // The remembered index may lie past a record that a search has shrunk.
    const int t = qMin(m_playingTrackIndexInAlbum, int(items[i].tracks.size()));
    // The index is clamped to the track count, not to the last index, so t - 1 stays valid: a
    // remembered 9 in a record of four becomes 4 and plays index 3.
    if (m_playbackOrder == PlaybackOrderMode::sequential && t > 0) {
        playTrack(items[i], t - 1);
        return i;
    }
    // Adding count keeps the left side of the modulo from going negative: from record 0 of three,
    // (0 - 1 + 3) % 3 gives 2.
    const int previous = (i - 1 + count) % count;
    playTrack(items[previous], 0);
    return previous;
}

void RecordLibraryStore::playTrack(const RecordAlbumItem& record, int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= record.tracks.size())
        return;
    setPlayingAlbumId(record.id);
    setPlayingTrackIndexInAlbum(trackIndex);
    dispatchPlayback(record.tracks[trackIndex]);
}

// Finds the playing track again by its ids and corrects the index that playNext and playPrevious
// step from. When the filtered list lacks the record or the track, the old index stays.
void RecordLibraryStore::followPlayingTrack()
{
    if (!m_playingAlbumId || !m_playingTrackId)
        return;
    const auto record = std::find_if(m_filteredItems.cbegin(), m_filteredItems.cend(),
                                     [&](const RecordAlbumItem& item) { return item.id == *m_playingAlbumId; });
    if (record == m_filteredItems.cend())
        return;
    const auto track = std::find_if(record->tracks.cbegin(), record->tracks.cend(),
                                    [&](const LibraryTrack& t) { return t.id == *m_playingTrackId; });
    if (track != record->tracks.cend())
        setPlayingTrackIndexInAlbum(int(track - record->tracks.cbegin()));
}

void RecordLibraryStore::dispatchPlayback(const LibraryTrack& track)
{
    const QDateTime now = m_clock.now();
    // Only a quick repeat of the same track is dropped; a different track goes through at once.
    if (m_playingTrackId == track.id && m_lastDispatchedAt.isValid()
        && m_lastDispatchedAt.msecsTo(now) < kDispatchDebounceMs)
        return;

    LibrarySource& source = this->source();
    const bool launching = source.needsLaunch(m_workspace);
    if (m_playback.stopDemoPreview)
        m_playback.stopDemoPreview();

    // Only a failure set by showSourceFailure is cleared; one from failSync leaves the flag false
    // and stays on show.
    if (m_failureFromSource && m_syncFailed && !m_isSyncing) {
        // A new play: why the last one failed is told no more.
        m_failureFromSource = false;
        setSyncProgressText({});
        setSyncFailed(false);
    }
    setPlayingTrackId(track.id);
    m_lastDispatchedAt = now;
    m_lastDispatchedTitle = track.title;
    m_peakPositionForCurrentTrack = 0;
    m_telemetry.send(QStringLiteral("trackPlayed"), {{QStringLiteral("backend"), rawValue(m_backend)}});
    m_nowPlaying.showLibraryTrack(track, m_backend, !launching);

    // Play comes last, so the source finds the store already describing this track.
    source.play(*this, track, launching);
}

} // namespace halvane
