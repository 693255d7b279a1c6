#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvane {

// Reads outside files whole, but only regular files up to a size limit: a
// pipe, a device, a folder or a file past the limit gives none (the limit is
// logged), so a reader never blocks on a FIFO or holds a huge file in memory.
// Any thread.
class BoundedFile final {
public:
    // The bytes of the regular file at `path`, or none when it is missing,
    // unreadable, not a regular file or longer than `maxBytes`.
    static std::optional<QByteArray> read(const QString& path, qint64 maxBytes);
};

} // namespace halvane
