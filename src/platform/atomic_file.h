#pragma once

#include <QByteArray>
#include <QString>

namespace halvane {

// Writes a file whole and atomically: aside first, then moved into place, so
// a reader sees either the old or the new content. The folder must exist.
class AtomicFile final {
public:
    static bool write(const QString& path, const QByteArray& content);
};

} // namespace halvane
