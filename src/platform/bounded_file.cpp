#include "platform/bounded_file.h"

#include "platform/logging.h"

#include <QFile>   // encodeName

#include <algorithm>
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

BoundedFile::Mapping::Mapping(Mapping&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_read(std::move(other.m_read))
{
}

BoundedFile::Mapping::~Mapping()
{
    if (m_data)
        ::munmap(const_cast<char*>(m_data), size_t(m_size));
}

std::optional<BoundedFile::Mapping> BoundedFile::map(const QString& path, qint64 maxBytes)
{
    struct stat status {};
    const int fd = openWithinLimit(path, maxBytes, status);
    if (fd < 0)
        return std::nullopt;
    if (status.st_size == 0) {
        ::close(fd);
        return Mapping(QByteArray());
    }
    // Every page is mapped at once: the caller reads the whole file.
    void* data = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        std::optional<QByteArray> bytes = read(path, maxBytes);
        if (!bytes)
            return std::nullopt;
        return Mapping(std::move(*bytes));
    }
    return Mapping(static_cast<const char*>(data), qsizetype(status.st_size));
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
