#pragma once

#include "shop/shop_view_services.h"

namespace halvane {

class ArtworkStore;
class CoverImageLoader;
class DemoPreviewPlayer;
class LibrarySources;
class MusicController;
class RecordLibraryStore;
class Telemetry;

// The record shop view's services over the application's store,
// now-playing controller, library sources (the active one's player
// reading), demo preview player, cover loader and usage signals. Announces
// a change on every signal of the values it reads.
class ApplicationShopViewServices final : public ShopViewServices {
    Q_OBJECT
public:
    struct Parts {
        RecordLibraryStore& store;
        MusicController& music;
        DemoPreviewPlayer& demo;
        const LibrarySources& sources;
        CoverImageLoader& covers;
        Telemetry& telemetry;
        ArtworkStore& artwork;   // the covers of followed tracks, as the widget shows them
    };

    explicit ApplicationShopViewServices(const Parts& parts, QObject* parent = nullptr);

    LibraryBackend backend() const override;
    QString selectedPlaylistId() const override;
    int trackCount() const override;
    bool isLoadingShelf() const override;
    QList<RecordAlbumItem> filteredItems() const override;
    QList<FavoriteArtistShelf> topFavoriteArtists() const override;
    std::optional<QString> playingAlbumId() const override;
    std::optional<QString> playingTrackId() const override;
    BrowseGroupingMode groupingMode() const override;
    QString searchQuery() const override;
    bool isSyncing() const override;
    QDateTime lastDispatchedAt() const override;
    QString lastDispatchedTitle() const override;
    double peakPosition() const override;
    void setPeakPosition(double seconds) override;
    void showAllGenres() override;
    void setCustomGenre(GenreShelf genre, const QString& albumKey) override;
    void playTrack(const RecordAlbumItem& record, int trackIndex) override;
    std::optional<int> playNext(const QList<RecordAlbumItem>& items, int currentIndex) override;
    void refreshSessionIfNeeded() override;
    void cancelLocalImport() override;
    PlaybackReadings playbackReadings() const override;
    void stopDemoPreview() override;
    void sendUsageSignal(const QString& type, const QList<QPair<QString, QString>>& pairs) override;
    QImage coverImage(const std::optional<QString>& url, const QString& cacheKey) override;
    int coverRevision() const override;
    QImage followedTrackCover() override;

private:
    Parts m_parts;
};

} // namespace halvane
