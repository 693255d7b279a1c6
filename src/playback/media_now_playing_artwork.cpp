/*
 * Serves covers from two borrowed sources, the artwork store by track and the loader by address,
 * and passes the store's revision changes on as its own signal. Both must outlive this object.
 */
#include "playback/media_now_playing_artwork.h"

#include "media/artwork_store.h"
#include "media/cover_image_loader.h"

namespace halvane {

MediaNowPlayingArtwork::MediaNowPlayingArtwork(ArtworkStore& store, CoverImageLoader& loader, QObject* parent)
    : NowPlayingArtwork(parent)
    , m_store(store)
    , m_loader(loader)
{
    connect(&m_store, &ArtworkStore::revisionChanged, this, &NowPlayingArtwork::revisionChanged);
}

QImage MediaNowPlayingArtwork::coverImage(const TrackInfo& track)
{
    return m_store.image(track);
}

QColor MediaNowPlayingArtwork::averageColor(const QImage& image, const QColor& fallback)
{
    return ArtworkStore::averageColor(image, fallback);
}

std::optional<QImage> MediaNowPlayingArtwork::loadedCover(const QString& address, const QString& cacheKey)
{
    QImage image = m_loader.image(address, cacheKey);
    // The loader's null image becomes an empty optional, so a caller has one test for "no cover".
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace halvane
