#pragma once

#include "model/track_info.h"

#include <QColor>
#include <QImage>
#include <QObject>

#include <optional>

namespace halvane {

// The covers the now-playing controller reads: the artwork store's image of a
// record with its average colour, and the cover loader's image for an
// address. Main thread.
class NowPlayingArtwork : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The record's cover (never null; a placeholder at worst). Asking may
    // start a download that ends with revisionChanged.
    virtual QImage coverImage(const TrackInfo& track) = 0;
    virtual QColor averageColor(const QImage& image, const QColor& fallback) = 0;
    // The loaded cover for an address under a cache key, or nothing yet.
    virtual std::optional<QImage> loadedCover(const QString& address, const QString& cacheKey) = 0;

Q_SIGNALS:
    // A new cover arrived in the artwork store.
    void revisionChanged();
};

} // namespace halvane
