#pragma once

#include "model/browse_grouping_mode.h"
#include "model/favorite_artist_shelf.h"
#include "model/genre_shelf.h"
#include "model/library_backend.h"
#include "model/record_album_item.h"
#include "shop/playback_readings.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

namespace halvane {

// What the record shop view reads and calls of the record store, the
// now-playing controller, the providers, the demo preview player, the cover
// loader and the usage signals. The application implements it over its
// shared objects; tests give a fake. Everything runs on the GUI thread.
//
// `changed()` is emitted (any number of times) whenever any value read here
// may have changed, `clockChanged()` when only a player's position moved;
// the view coalesces them into one pass per event-loop turn. Values must be
// complete (derived lists rebuilt) before either is emitted.
class ShopViewServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ShopViewServices() override = default;

    // --- the record store
    virtual LibraryBackend backend() const = 0;
    virtual QString selectedPlaylistId() const = 0;
    virtual int trackCount() const = 0;
    // The start-up read of a cached shelf is under way: tracks are coming.
    virtual bool isLoadingShelf() const = 0;
    virtual QList<RecordAlbumItem> filteredItems() const = 0;
    virtual QList<FavoriteArtistShelf> topFavoriteArtists() const = 0;
    virtual std::optional<QString> playingAlbumId() const = 0;
    virtual std::optional<QString> playingTrackId() const = 0;
    virtual BrowseGroupingMode groupingMode() const = 0;
    virtual QString searchQuery() const = 0;
    virtual bool isSyncing() const = 0;
    // The last dispatch of a shelf track (invalid before the first one), its
    // title and the highest position seen of it.
    virtual QDateTime lastDispatchedAt() const = 0;
    virtual QString lastDispatchedTitle() const = 0;
    virtual double peakPosition() const = 0;
    virtual void setPeakPosition(double seconds) = 0;

    // The `all` shelf, filters re-applied.
    virtual void showAllGenres() = 0;
    virtual void setCustomGenre(GenreShelf genre, const QString& albumKey) = 0;
    virtual void playTrack(const RecordAlbumItem& record, int trackIndex) = 0;
    // The next record by the playback order, started; its index in `items`.
    virtual std::optional<int> playNext(const QList<RecordAlbumItem>& items, int currentIndex) = 0;
    virtual void refreshSessionIfNeeded() = 0;
    virtual void cancelLocalImport() = 0;

    // --- playback of the active source and the now-playing controller
    virtual PlaybackReadings playbackReadings() const = 0;

    // --- the demo preview: stopped, not playing, time 0
    virtual void stopDemoPreview() = 0;

    // --- usage signals, fire and forget
    virtual void sendUsageSignal(const QString& type, const QList<QPair<QString, QString>>& pairs) = 0;

    // --- covers: the cached cover for the key (a download may start), else null
    virtual QImage coverImage(const std::optional<QString>& url, const QString& cacheKey) = 0;
    // Raised whenever a downloaded cover was stored.
    virtual int coverRevision() const = 0;
    // The cover the desktop widget shows for the now-playing controller's
    // track while that track is followed from the system's now-playing
    // centre and brings a cover (its player's, or one found for it); null
    // otherwise.
    virtual QImage followedTrackCover() = 0;

Q_SIGNALS:
    void changed();
    // Only a player's clock moved on (its position): the views that show the
    // time or follow it look again; nothing else read here changed.
    void clockChanged();
};

} // namespace halvane
