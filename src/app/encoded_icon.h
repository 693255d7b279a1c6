#pragma once

#include <QIcon>
#include <QImage>

namespace halvane {

// An icon of one picture kept packed (zlib) instead of as pixels: a large
// icon that is handed to the window system now and then (the application's
// window icon, set on each new window) costs a few kilobytes between those
// times instead of its full image. Every pixmap asked of it is unpacked anew.
// Packing it loads no image format plugin.
class EncodedIcon final {
public:
    // The icon of `image`; a null image gives a null icon.
    static QIcon fromImage(const QImage& image);
};

} // namespace halvane
