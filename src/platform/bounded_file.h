#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace halvane {

// Reads outside files whole, but only regular files up to a size limit: a
// pipe, a device, a folder or a file past the limit gives none (the limit is
// logged), so a reader never blocks on a FIFO or holds a huge file in memory.
// Any thread.
class BoundedFile final {
public:
    // A file's bytes in memory of their own, mapped for them alone: the
    // file's later changes cannot reach them (a mapping of the file itself
    // faults, and kills the process, once another program cuts the file
    // short), and the memory goes back to the system whole when the
    // snapshot ends, not into the heap.
    class Snapshot final {
    public:
        Snapshot(Snapshot&& other) noexcept;
        Snapshot& operator=(Snapshot&&) = delete;
        ~Snapshot();

        // The bytes, not copied: valid while this snapshot lives.
        QByteArray bytes() const { return QByteArray::fromRawData(m_data, m_size); }

    private:
        friend class BoundedFile;
        Snapshot(char* data, qsizetype capacity) : m_data(data), m_capacity(capacity) {}
        char* m_data = nullptr;
        qsizetype m_size = 0;
        qsizetype m_capacity = 0;   // bytes mapped
    };

    // The bytes of the regular file at `path`, or none when it is missing,
    // unreadable, not a regular file or longer than `maxBytes`.
    static std::optional<QByteArray> read(const QString& path, qint64 maxBytes);

    // The text of a JSON object file this program wrote (a cache, in
    // compact JSON), for large files read once, as a snapshot. Refused,
    // besides as `read` refuses, as soon as the bytes read show it is no
    // such file: more than kMostLeadingSpaceBytes of white space before its
    // "{", a first member whose name is not one of `keys` (the file's own
    // members), or a NUL byte anywhere. A file of spaces, of zeros or a
    // sparse one is so refused at its first block, not read whole. The file
    // is read up to the size it had when opened.
    static constexpr qint64 kMostLeadingSpaceBytes = 8;
    static std::optional<Snapshot> readJsonObject(const QString& path, qint64 maxBytes,
                                                  std::initializer_list<std::string_view> keys);
};

} // namespace halvane
