/*
 * Builds, slices, grows and compares the tracks of a record, held as a window of start and count
 * over a track list, reached directly or through a list of indices. Slicing moves only the window,
 * while growing first gives the record a plain list of exactly its own tracks. Comparison goes by
 * the tracks seen through the window, so two records can be equal though they hold them
 * differently.
 */
#include "model/record_tracks.h"

#include <algorithm>

namespace halvane {

// m_count reads the list after it has moved into m_all, so m_all must stay declared before it.
RecordTracks::RecordTracks(QList<LibraryTrack> tracks)
    : m_all(std::move(tracks))
    , m_count(m_all.size())
{
}

RecordTracks RecordTracks::run(QList<LibraryTrack> all, qsizetype start, qsizetype count)
{
    Q_ASSERT(start >= 0 && count >= 0 && start + count <= all.size());
    RecordTracks tracks;
    tracks.m_all = std::move(all);
    tracks.m_start = start;
    tracks.m_count = count;
    return tracks;
}

RecordTracks RecordTracks::picked(QList<LibraryTrack> all, QList<int> order, qsizetype start, qsizetype count)
{
    Q_ASSERT(start >= 0 && count >= 0 && start + count <= order.size());
    // indexOf takes an empty m_order for a plain run of m_all, so an empty pick keeps neither
    // list.
    if (count == 0)
        return {};
    RecordTracks tracks;
    tracks.m_all = std::move(all);
    tracks.m_order = std::move(order);
    tracks.m_start = start;
    tracks.m_count = count;
    return tracks;
}

RecordTracks RecordTracks::mid(qsizetype position, qsizetype length) const
{
    position = std::clamp<qsizetype>(position, 0, m_count);
    // With 5 tracks, mid(3, 10) gives the last 2, and mid(9) is clamped to position 5 and gives
    // none.
    length = length < 0 ? m_count - position : std::min(length, m_count - position);
    RecordTracks tracks = *this;
    tracks.m_start = m_start + position;
    tracks.m_count = length;
    return tracks;
}

void RecordTracks::append(const LibraryTrack& track)
{
    // Only a record that holds the whole of its list may grow it in place.
    if (!ownsItsList())
        *this = RecordTracks(toList());
    m_all.append(track);
    ++m_count;
}

void RecordTracks::reserve(qsizetype size)
{
    if (!ownsItsList())
        *this = RecordTracks(toList());
    m_all.reserve(size);
}

QList<LibraryTrack> RecordTracks::toList() const
{
    if (ownsItsList())
        return m_all;
    QList<LibraryTrack> tracks;
    tracks.reserve(m_count);
    // Goes through indexOf, so picked tracks come out in the record's order.
    for (const LibraryTrack& track : *this)
        tracks.append(track);
    return tracks;
}

bool RecordTracks::operator==(const RecordTracks& other) const
{
    if (m_count != other.m_count)
        return false;
    // Records of one shelf share its track list: the same place in the same
    // list is the same track, with no need to compare its texts.
    const bool sameList = m_all.constData() == other.m_all.constData();
    for (qsizetype i = 0; i < m_count; ++i) {
        const qsizetype mine = indexOf(i);
        const qsizetype theirs = other.indexOf(i);
        if (!(sameList && mine == theirs) && !(m_all.at(mine) == other.m_all.at(theirs)))
            return false;
    }
    return true;
}

} // namespace halvane
