/*
 * Records what transport code asks of its services, while the public fields supply the answers
 * that code reads. A test fills the fields, calls touch() to announce the change, and compares the
 * calls list. Apart from setPlaybackOrder(), the recorded calls leave the fields as they are, and
 * none of them emits changed().
 */
#pragma once

#include "shop/shop_transport_services.h"

#include <QStringList>

namespace halvane::test {

// The transport services as plain fields; every call is recorded in
// `calls` as one short text ("order repeatOne", "toggle controller",
// "seek provider 2 12.5" ...), in order.
class FakeTransportServices final : public ShopTransportServices {
public:
    int indexInAlbum = 0;
    PlaybackOrderMode order = PlaybackOrderMode::sequential;
    TrackInfo track;
    MusicSource source = MusicSource::localFiles;
    // playPrevious() returns this whatever its arguments are; it starts empty, so no index comes
    // back unless a test sets one.
    std::optional<int> previousResult;
    QStringList calls;

    void touch() { Q_EMIT changed(); }

    int playingTrackIndexInAlbum() const override { return indexInAlbum; }
    PlaybackOrderMode playbackOrder() const override { return order; }
    void setPlaybackOrder(PlaybackOrderMode mode) override
    {
        order = mode;
        calls.append(QStringLiteral("order ") + rawValue(mode));
    }
    void setPlayingAlbumId(const QString& albumId) override { calls.append(QStringLiteral("album ") + albumId); }
    // Leaves indexInAlbum alone, so playingTrackIndexInAlbum() keeps returning the old value until
    // a test sets the field.
    void setPlayingTrackIndexInAlbum(int index) override { calls.append(QStringLiteral("index %1").arg(index)); }
    void dispatchPlayback(const LibraryTrack& t) override { calls.append(QStringLiteral("dispatch ") + t.id); }
    std::optional<int> playPrevious(const QList<RecordAlbumItem>&, int currentIndex) override
    {
        calls.append(QStringLiteral("previous from %1").arg(currentIndex));
        return previousResult;
    }
    TrackInfo currentTrack() const override { return track; }
    MusicSource activeSource() const override { return source; }
    void toggleController() override { calls.append(QStringLiteral("toggle controller")); }
    // arg() writes a double in its short form: 12.5 is logged as "12.5" and 60.0 as "60".
    void seekController(double seconds) override { calls.append(QStringLiteral("seek controller %1").arg(seconds)); }
    void toggleProvider(LibraryBackend backend) override
    {
        calls.append(QStringLiteral("toggle provider ") + rawValue(backend));
    }
    void seekProvider(LibraryBackend backend, double seconds) override
    {
        calls.append(QStringLiteral("seek provider %1 %2").arg(rawValue(backend)).arg(seconds));
    }
};

// Synced lines "line 0", "line 1" ... at the given times.
inline QList<LyricLine> lyricLines(std::initializer_list<double> times)
{
    QList<LyricLine> lines;
    // Ids count up in argument order and the times are not sorted: {0, 5} gives id 0 at 0 s and id
    // 1 at 5 s.
    int id = 0;
    for (double t : times) {
        lines.append({id, t, QStringLiteral("line %1").arg(id)});
        ++id;
    }
    return lines;
}

} // namespace halvane::test
