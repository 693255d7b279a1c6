#pragma once

#include "media/scaled_cover.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace halvane {

// Writes the embedded cover of an album once into the covers folder, as
// "<album id>.jpg": scaled down to a longer side of at most 600 pixels,
// JPEG at quality 86, written atomically. An existing file is never
// rewritten. Safe on any thread: readers of one album that arrive together
// wait for the first one's file instead of each writing their own.
class LocalCoverWriter final {
public:
    static constexpr int kMaxCoverSide = ScaledCover::kMaxSide;
    static constexpr int kJpegQuality = 86;

    // The path of the album's cover file, or none when the album id is no
    // plain file name, the picture does not decode or the file cannot be
    // written.
    static std::optional<QString> writeEmbeddedCover(const QByteArray& pictureBytes, const QString& albumId,
                                                     const QString& coversDir);

    // The pixel size of a cover made from a picture of the given size.
    static QSize coverSize(const QSize& pictureSize);
};

} // namespace halvane
