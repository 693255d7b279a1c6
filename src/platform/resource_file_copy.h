#pragma once

#include <QUrl>

namespace halvane {

// Media back-ends (GStreamer) read files, not the application's embedded
// resources: this gives a packaged resource ("qrc:/demo/demo-1.ogg") as a
// file of its own, a copy in the caches folder written once and written
// again when its size differs. Any thread.
class ResourceFileCopy final {
public:
    // The file address of the copy of `resource`, an invalid address when
    // there is no such resource or the copy cannot be written. Any other
    // address comes back as it is.
    static QUrl playable(const QUrl& resource);
};

} // namespace halvane
