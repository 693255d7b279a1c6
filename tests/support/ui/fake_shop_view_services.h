/*
 * Stands in for the shop's services and its clock in UI tests, with sample records to fill a
 * shelf. A test writes the fields, calls touch() so that views listening to changed() read again,
 * and then checks the counters and lists that the view's calls filled. The getters hand back those
 * fields, so nothing is filtered, grouped or played here. Setting a field sends no signal by
 * itself, and time stands still until a test advances the clock.
 */
#pragma once

#include "shop/monotonic_clock.h"
#include "shop/shop_view_services.h"

#include <functional>

namespace halvane::test {

// Records with ids "r0", "r1", ...; record i holds `tracksPer` tracks "r<i>-t<j>".
inline QList<RecordAlbumItem> makeRecords(int count, int tracksPer = 1)
{
    // makeRecords(2, 3) gives r0 and r1, the second holding r1-t0, r1-t1 and r1-t2. A count of
    // zero or less gives an empty list, and a tracksPer of zero gives records without tracks. Ids
    // depend on position alone, so two calls give records with equal ids.
    QList<RecordAlbumItem> items;
    for (int i = 0; i < count; ++i) {
        RecordAlbumItem item;
        item.id = QStringLiteral("r%1").arg(i);
        item.title = QStringLiteral("Record %1").arg(i);
        item.subtitle = QStringLiteral("Artist %1").arg(i);
        item.genre = GenreShelf::rock;
        for (int j = 0; j < tracksPer; ++j) {
            LibraryTrack track;
            track.id = QStringLiteral("r%1-t%2").arg(i).arg(j);
            track.title = QStringLiteral("Song %1.%2").arg(i).arg(j);
            // Taken from the record's title, so a track and the record that holds it agree on the
            // album name.
            track.albumName = item.title;
            track.duration = 200;
            item.tracks.append(track);
        }
        items.append(item);
    }
    return items;
}

// The shop's services as plain fields; touch() announces a change.
class FakeShopViewServices final : public ShopViewServices {
public:
    LibraryBackend backendValue = LibraryBackend::appleMusic;
    QString playlistId;
    int tracks = 0;
    QList<RecordAlbumItem> items;
    QList<FavoriteArtistShelf> artists;
    std::optional<QString> playingAlbum;
    std::optional<QString> playingTrack;
    BrowseGroupingMode grouping = BrowseGroupingMode::byAlbum;
    QString query;
    bool syncing = false;
    bool loadingShelf = false;
    QDateTime dispatchedAt;
    QString dispatchedTitle;
    double peak = 0;
    PlaybackReadings readings;
    QImage cover;   // every record's cover (none: the placeholder)
    // When set, answers the cover lookups in place of `cover`.
    std::function<QImage(const std::optional<QString>& url, const QString& cacheKey)> coverOf;
    QImage followedCover;   // the followed track's cover (none: the record's)

    // Calls the view made.
    int showAllGenresCalls = 0;
    int refreshCalls = 0;
    int demoStops = 0;
    int cancelImports = 0;
    QList<std::pair<QString, QList<QPair<QString, QString>>>> signalsSent;
    QList<std::pair<QString, int>> playTrackCalls;
    QList<std::pair<GenreShelf, QString>> customGenres;
    QList<int> playNextIndices;
    // Empty until a test sets it, so playNext() reports no next index by default.
    std::optional<int> playNextResult;
    std::function<void(GenreShelf, const QString&)> onCustomGenre;

    void touch() { Q_EMIT changed(); }
    // `count` records of one track each, with that many tracks.
    void setShelf(int count, int tracksPer = 1)
    {
        // Sets the records and the count together, because trackCount() returns `tracks` and does
        // not count `items`: setShelf(4, 3) leaves 4 records and a count of 12. A test that
        // assigns `items` directly must set `tracks` too. No signal is sent, so touch() has to
        // follow once a view is listening.
        items = makeRecords(count, tracksPer);
        tracks = count * tracksPer;
    }

    LibraryBackend backend() const override { return backendValue; }
    QString selectedPlaylistId() const override { return playlistId; }
    int trackCount() const override { return tracks; }
    bool isLoadingShelf() const override { return loadingShelf; }
    // Returned as set, whatever `query` and `grouping` say; a test of searching puts the matching
    // records here itself.
    QList<RecordAlbumItem> filteredItems() const override { return items; }
    QList<FavoriteArtistShelf> topFavoriteArtists() const override { return artists; }
    std::optional<QString> playingAlbumId() const override { return playingAlbum; }
    std::optional<QString> playingTrackId() const override { return playingTrack; }
    BrowseGroupingMode groupingMode() const override { return grouping; }
    QString searchQuery() const override { return query; }
    bool isSyncing() const override { return syncing; }
    QDateTime lastDispatchedAt() const override { return dispatchedAt; }
    QString lastDispatchedTitle() const override { return dispatchedTitle; }
    double peakPosition() const override { return peak; }
    // Written back to the field that peakPosition() reads, so a view finds its own last value
    // again, and a test can preset it.
    void setPeakPosition(double seconds) override { peak = seconds; }
    void showAllGenres() override { ++showAllGenresCalls; }
    void setCustomGenre(GenreShelf genre, const QString& albumKey) override
    {
        // Recorded before the hook runs, so the hook already finds this call in the list and may
        // change fields or call touch() in answer.
        customGenres.append({genre, albumKey});
        if (onCustomGenre)
            onCustomGenre(genre, albumKey);
    }
    void playTrack(const RecordAlbumItem& record, int trackIndex) override
    {
        playTrackCalls.append({record.id, trackIndex});
    }
    std::optional<int> playNext(const QList<RecordAlbumItem>&, int currentIndex) override
    {
        // The records passed in are ignored: the index is noted and the prepared result returned,
        // even if it lies outside the list.
        playNextIndices.append(currentIndex);
        return playNextResult;
    }
    void refreshSessionIfNeeded() override { ++refreshCalls; }
    void cancelLocalImport() override { ++cancelImports; }
    PlaybackReadings playbackReadings() const override
    {
        // Works on a copy whose backend is overwritten with `backendValue`, so the readings cannot
        // disagree with backend(). A backend set in `readings` therefore has no effect.
        PlaybackReadings r = readings;
        r.backend = backendValue;
        return r;
    }
    void stopDemoPreview() override { ++demoStops; }
    void sendUsageSignal(const QString& type, const QList<QPair<QString, QString>>& pairs) override
    {
        signalsSent.append({type, pairs});
    }
    QImage coverImage(const std::optional<QString>& url, const QString& cacheKey) override
    {
        return coverOf ? coverOf(url, cacheKey) : cover;
    }
    // Constant, so a test that swaps covers has to announce it through touch(), not through a new
    // revision.
    int coverRevision() const override { return 0; }
    QImage followedTrackCover() override { return followedCover; }
};

// A monotonic clock moved by hand.
class FakeMonotonicClock final : public MonotonicClock {
public:
    // Starts well above zero, which leaves room for moments before the start. advance(250) makes
    // it 1'000'250; a negative step would turn the clock back, which a monotonic clock must not
    // do.
    qint64 ms = 1'000'000;
    qint64 elapsedMs() const override { return ms; }
    void advance(qint64 by) { ms += by; }
};

} // namespace halvane::test
