#pragma once

#include <QByteArrayView>

namespace halvane {

// Whether the bytes of a downloaded picture run to the end its own format
// marks. A reply cut short by broken framing can still decode: a JPEG
// missing its second half comes out with a grey lower half, so a picture is
// kept only when it is whole. JPEG (up to its end-of-image marker after the
// last scan), PNG (up to its IEND chunk) and WebP (as long as its RIFF
// header says) are checked; other formats are left to their decoder.
class ImageCompleteness final {
public:
    static bool isComplete(QByteArrayView bytes);

    static bool isCompleteJpeg(QByteArrayView bytes);
    static bool isCompletePng(QByteArrayView bytes);
    static bool isCompleteWebP(QByteArrayView bytes);
};

} // namespace halvane
