/*
 * Puts a record from a music library on show and keeps the ambient colour and synced lyrics in
 * step with the current track. A library track is converted to a TrackInfo, becomes the shown
 * list, and then drives the flip, the colour and the lyrics request. Lyrics come back through a
 * callback and are matched to their record by id. Changes of the source preference also arrive
 * here and lead to a NetEase sync, the demo list or a poll.
 */
#include "playback/music_controller.h"

#include "model/color_hex.h"
#include "model/library_backend_traits.h"
#include "library/library_sources.h"
#include "library/widget_settings.h"
#include "playback/now_playing_artwork.h"
#include "playback/synced_lyrics_source.h"

#include <QBuffer>
#include <QImageWriter>

#include <utility>

namespace halvane {

namespace {

// Cover bytes handed to the artwork store. Shelf covers are photographs
// without transparency, and a step may show a new one every 90 ms while a
// flip is held: JPEG of a cover no larger than the views ever draw is the
// cheap form (PNG of a 3000-pixel cover takes most of a second).
constexpr int kHandedCoverEdge = 1024;
constexpr int kHandedCoverQuality = 90;

// A cover is scaled only when a side exceeds the limit, and never enlarged: 3000 by 1500 becomes
// 1024 by 512, while 600 by 600 keeps its size.
QByteArray coverHandOverBytes(const QImage& image)
{
    const QImage bounded = (image.width() > kHandedCoverEdge || image.height() > kHandedCoverEdge)
        ? image.scaled(kHandedCoverEdge, kHandedCoverEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(kHandedCoverQuality);
    writer.write(bounded);
    return bytes;
}

} // namespace

SourcePreference MusicController::storedSourcePreference() const
{
    // A stored value that matches no preference counts as autoDetect.
    return enumFromRaw<SourcePreference>(m_settings.sourcePrefRaw()).value_or(SourcePreference::autoDetect);
}

std::optional<QByteArray> MusicController::coverBytes(const std::optional<QString>& address, const QString& cacheKey)
{
    const std::optional<QImage> image = m_services.artwork->loadedCover(address.value_or(QString()), cacheKey);
    // An absent or null image gives nullopt rather than empty bytes, so artworkData stays unset
    // and reads as "no cover".
    if (!image || image->isNull())
        return std::nullopt;
    return coverHandOverBytes(*image);
}

void MusicController::showLibraryTrack(const LibraryTrack& libraryTrack, LibraryBackend backend, bool playing)
{
    const MusicSource source = traitsOf(backend).musicSource;
    TrackInfo track;
    track.source = source;
    // The source prefix keeps equal ids from two libraries apart.
    track.id = rawValue(source) + u'-' + libraryTrack.id;
    track.title = libraryTrack.title;
    track.artist = libraryTrack.artist;
    track.album = libraryTrack.albumName;
    track.genre = genreShortName(libraryTrack.genre);
    if (libraryTrack.coverURL) {
        // A relative address such as "covers/1.jpg" parses as a valid URL, hence the extra test
        // for a scheme.
        const QUrl url(*libraryTrack.coverURL, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            track.artworkURL = url;
    }
    track.artworkData = coverBytes(libraryTrack.coverURL, libraryTrack.albumId);
    track.accentHex = QStringLiteral("#FF4B5C");
    track.secondaryHex = QStringLiteral("#12151E");
    // A zero or negative length becomes one second.
    track.duration = qMax(1.0, libraryTrack.duration);
    track.isLiked = true;
    // Runs after the defaults are set and before showRecords, so whatever it changes is part of
    // the record shown.
    m_services.sources->of(backend).completeShownRecord(libraryTrack, track);

    showRecords({track});
    setIsPlaying(playing);
    setActiveSource(source);
    m_poller.rememberLiveTrack(track.id);
    bumpFlipTrigger();
    // Both this and the lyrics request read currentTrack, so they have to follow showRecords.
    updateAmbientColor();
    fetchLyricsIfNeeded();
}

void MusicController::handleSourcePreferenceChange()
{
    const SourcePreference preference = storedSourcePreference();
    // Repeated notifications with the same preference stop here; otherwise each one would start
    // another sync or poll.
    if (preference == m_lastHandledSourcePref)
        return;
    m_lastHandledSourcePref = preference;
    switch (preference) {
    case SourcePreference::netease:
        syncNetEase();
        break;
    case SourcePreference::demo:
        setTracks(m_demoTracks);
        // Keeps the index inside the demo list: with six records, index 9 becomes 5 and index 3
        // stays.
        setCurrentIndex(qBound(0, m_currentIndex, int(m_demoTracks.size()) - 1));
        setActiveSource(MusicSource::demo);
        updateAmbientColor();
        break;
    default:
        pollNowPlaying();
        break;
    }
}

QColor MusicController::currentAmbientColor() const
{
    const TrackInfo track = currentTrack();
    const QColor fallback = colorFromHex(track.accentHex);
    return m_services.artwork->averageColor(m_services.artwork->coverImage(track), fallback);
}

QColor MusicController::ambientColor() const
{
    // The first call sets the flag and computes the colour; later calls return the stored value.
    // Until someone asks, updateAmbientColor does nothing, which spares averaging covers for a
    // colour nobody uses.
    if (!std::exchange(m_ambientColorAsked, true))
        m_ambientColor = currentAmbientColor();
    return m_ambientColor;
}

void MusicController::updateAmbientColor()
{
    if (!m_ambientColorAsked)
        return;
    const QColor color = currentAmbientColor();
    if (color == m_ambientColor)
        return;
    m_ambientColor = color;
    Q_EMIT ambientColorChanged();
}

void MusicController::fetchLyricsIfNeeded()
{
    const TrackInfo track = currentTrack();
    if (track.source == MusicSource::demo || !track.syncedLyrics.isEmpty())
        return;
    QPointer<MusicController> self(this);
    // The answer may come after the controller is gone or another track is showing, so the
    // callback holds a QPointer and the id of the track it was asked for.
    m_services.lyrics->fetchLyrics(track, [self, id = track.id](const QList<LyricLine>& lines) {
        if (self)
            self->applySyncedLyrics(lines, id);
    });
}

void MusicController::applySyncedLyrics(const QList<LyricLine>& lines, const QString& trackId)
{
    // An empty answer leaves the lyrics already held untouched. An id no longer in the list is
    // dropped without a signal.
    if (lines.isEmpty())
        return;
    for (TrackInfo& track : m_tracks) {
        if (track.id == trackId) {
            track.syncedLyrics = lines;
            Q_EMIT tracksChanged();
            return;
        }
    }
}

void MusicController::setCurrentTrackPosition(double seconds)
{
    // The index test must come first because the second test indexes the list. An unchanged
    // position emits nothing.
    if (!hasCurrentIndex() || m_tracks[m_currentIndex].position == seconds)
        return;
    m_tracks[m_currentIndex].position = seconds;
    Q_EMIT positionChanged();
}

void MusicController::setCurrentTrackLyrics(const QList<LyricLine>& lines)
{
    if (!hasCurrentIndex())
        return;
    m_tracks[m_currentIndex].syncedLyrics = lines;
    Q_EMIT tracksChanged();
}

} // namespace halvane
