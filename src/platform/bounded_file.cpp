#include "platform/bounded_file.h"

#include "platform/logging.h"

#include "platform/native_path.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

namespace {

// The smallest buffer a read starts with: /proc files say they are empty,
// and most of them fit.
constexpr qint64 kSmallestBufferBytes = 4 * 1024;
// Buffers from this size on get their pages in one go before the read.
constexpr qint64 kPrefaultFromBytes = 1024 * 1024;
// A snapshot is read in blocks of this size, each looked at before the next.
constexpr qint64 kSnapshotBlockBytes = 1024 * 1024;

// Asks the kernel to provide every whole page of the buffer at once: one call
// instead of a fault per page while the file is copied in, which costs
// several times the copy on virtual machines. Where the kernel cannot, the
// pages come one by one as before.
void prefault(char* data, qint64 size)
{
#if defined(MADV_POPULATE_WRITE)
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// Reads up to `size` bytes at `data`; how many were read, or -1 on an error.
qint64 readFully(int fd, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void logTooLarge(const QString& path, qint64 maxBytes)
{
    qCWarning(lcPlatform, "Not reading %s: larger than the %lld bytes allowed", qUtf8Printable(path),
              static_cast<long long>(maxBytes));
}

// The regular file at `path` opened for reading, its status in `status`; -1
// when it is missing, unreadable, not a regular file or longer than
// `maxBytes`. Opened without blocking and checked on the open descriptor, so
// a FIFO put in the file's place never stalls the reader.
int openWithinLimit(const QString& path, qint64 maxBytes, struct stat& status)
{
    const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        logTooLarge(path, maxBytes);
        return -1;
    }
    return fd;
}

} // namespace

BoundedFile::Snapshot::Snapshot(Snapshot&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

BoundedFile::Snapshot::~Snapshot()
{
    if (m_data)
        ::munmap(m_data, size_t(m_capacity));
}

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether `begin`..`end`, the first block of a file, can open a compact
// JSON object of this program's: a few bytes of white space at most, "{",
// then "}" or the quoted name of one of `keys` and ":".
bool opensOwnObject(const char* begin, const char* end, std::initializer_list<std::string_view> keys)
{
    const char* const open = std::find_if_not(begin, end, isJsonSpace);
    if (open == end || *open != '{' || open - begin > BoundedFile::kMostLeadingSpaceBytes)
        return false;
    const std::string_view rest(open + 1, size_t(end - (open + 1)));
    if (rest.starts_with('}'))
        return true;
    return std::any_of(keys.begin(), keys.end(), [&rest](std::string_view key) {
        return rest.size() > key.size() + 2 && rest[0] == '"' && rest.substr(1, key.size()) == key
            && rest.substr(1 + key.size(), 2) == "\":";
    });
}

// Reads the file into `data` block by block (`got` counts the bytes read);
// false as soon as a block shows the bytes are no JSON object text of the
// program's, or on a read error.
bool readJsonBlocks(int fd, char* data, qint64 size, std::initializer_list<std::string_view> keys, qsizetype& got)
{
    got = 0;
    while (got < size) {
        const qint64 block = std::min(kSnapshotBlockBytes, size - got);
        prefault(data + got, block);
        const qint64 read = readFully(fd, data + got, block);
        if (read < 0)
            return false;
        const char* const begin = data + got;
        const char* const end = begin + read;
        if (std::memchr(begin, '\0', size_t(read)))
            return false;
        // The opening is whole in the first block: it is far smaller.
        if (got == 0 && !opensOwnObject(begin, end, keys))
            return false;
        got += read;
        if (read < block)
            break;   // cut short since it was opened
    }
    return true;
}

} // namespace

std::optional<BoundedFile::Snapshot> BoundedFile::readJsonObject(const QString& path, qint64 maxBytes,
                                                                 std::initializer_list<std::string_view> keys)
{
    struct stat status {};
    const int fd = openWithinLimit(path, maxBytes, status);
    if (fd < 0)
        return std::nullopt;
    const qint64 size = status.st_size;
    if (size == 0) {
        ::close(fd);
        return Snapshot(nullptr, 0);
    }
    void* data = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        ::close(fd);
        return std::nullopt;
    }
    Snapshot snapshot(static_cast<char*>(data), qsizetype(size));
    const bool whole = readJsonBlocks(fd, snapshot.m_data, size, keys, snapshot.m_size);
    ::close(fd);
    if (!whole) {
        qCWarning(lcPlatform, "Not reading %s: not a JSON object file", qUtf8Printable(path));
        return std::nullopt;
    }
    return snapshot;
}

std::optional<QByteArray> BoundedFile::read(const QString& path, qint64 maxBytes)
{
    struct stat status {};
    const int fd = openWithinLimit(path, maxBytes, status);
    if (fd < 0)
        return std::nullopt;
    // The file may grow between the look and the read: reading goes on to
    // its end, the buffer doubling, and one byte more than allowed tells.
    // The buffer starts at the file's own size, not the limit (a buffer of
    // the whole limit for every read costs the address space and time of a
    // huge allocation).
    const qint64 expected = std::min<qint64>(maxBytes, std::max<qint64>(status.st_size, kSmallestBufferBytes)) + 1;
    QByteArray bytes(expected, Qt::Uninitialized);
    if (expected >= kPrefaultFromBytes)
        prefault(bytes.data(), expected);
    qint64 got = readFully(fd, bytes.data(), expected);
    while (got == bytes.size() && bytes.size() <= maxBytes) {
        const qint64 before = bytes.size();
        bytes.resize(std::min<qint64>(before * 2, maxBytes + 1));
        const qint64 more = readFully(fd, bytes.data() + before, bytes.size() - before);
        got = more < 0 ? -1 : before + more;
    }
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    bytes.truncate(got);
    if (bytes.size() > maxBytes) {
        logTooLarge(path, maxBytes);
        return std::nullopt;
    }
    return bytes;
}

} // namespace halvane
