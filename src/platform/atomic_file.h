#pragma once

#include <QByteArray>
#include <QString>

namespace halvane {

// Writes a file whole and atomically: aside first ("<name>.XXXXXX" in the
// same folder, flushed to the disk), then renamed over the path, so a reader
// sees either the old or the new content. The rename replaces the path
// itself: where the path is a symbolic link, the link is replaced and its
// target left alone. The folder must exist.
class AtomicFile final {
public:
    static bool write(const QString& path, const QByteArray& content);
};

} // namespace halvane
