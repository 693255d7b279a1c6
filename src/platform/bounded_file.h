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
    // A file's bytes mapped read-only into memory, for as long as it lives.
    // Reading them copies nothing and touches only the page cache, where a
    // read into a buffer would fill fresh memory. Files this program writes
    // are replaced whole (renamed into place), which leaves a mapping of the
    // old file intact.
    class Mapping final {
    public:
        Mapping(Mapping&& other) noexcept;
        Mapping& operator=(Mapping&&) = delete;
        ~Mapping();

        // The mapped bytes, not copied: valid while this mapping lives.
        QByteArray bytes() const { return m_data ? QByteArray::fromRawData(m_data, m_size) : m_read; }

    private:
        friend class BoundedFile;
        Mapping(const char* data, qsizetype size) : m_data(data), m_size(size) {}
        explicit Mapping(QByteArray read) : m_read(std::move(read)) {}
        const char* m_data = nullptr;
        qsizetype m_size = 0;
        QByteArray m_read;   // where the file could not be mapped: its bytes, read
    };

    // The bytes of the regular file at `path`, or none when it is missing,
    // unreadable, not a regular file or longer than `maxBytes`.
    static std::optional<QByteArray> read(const QString& path, qint64 maxBytes);

    // The same file mapped instead of read, for large files read once; read
    // after all where the file system cannot map it.
    static std::optional<Mapping> map(const QString& path, qint64 maxBytes);
};

} // namespace halvane
