#pragma once

#include "playback/now_playing_artwork.h"

namespace halvane {

class ArtworkStore;
class CoverImageLoader;

// The controller's covers from the artwork store and the cover loader.
class MediaNowPlayingArtwork final : public NowPlayingArtwork {
    Q_OBJECT
public:
    MediaNowPlayingArtwork(ArtworkStore& store, CoverImageLoader& loader, QObject* parent = nullptr);

    QImage coverImage(const TrackInfo& track) override;
    QColor averageColor(const QImage& image, const QColor& fallback) override;
    std::optional<QImage> loadedCover(const QString& address, const QString& cacheKey) override;

private:
    ArtworkStore& m_store;
    CoverImageLoader& m_loader;
};

} // namespace halvane
