/*
 * Opens a path once and holds the descriptor until the object is destroyed or assigned over. The
 * constructor sets either descriptor and address or a failure reason, and a move hands the
 * descriptor on so that just one object closes it.
 */
#include "sources/local/local_playback_file.h"

#include "platform/native_path.h"

#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

LocalPlaybackFile::LocalPlaybackFile(const QString& path)
{
    // Not blocking on a FIFO in the file's place; checked on the open file.
    const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is no folder, so the file cannot exist either.
        m_failure = errno == ENOENT || errno == ENOTDIR ? Failure::missing : Failure::unreadable;
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        m_failure = Failure::unreadable;
        return;
    }
    m_fd = fd;
    // A /proc/self/fd address names this descriptor, so it works only while this object stays
    // open.
    m_url = !NativePath::isPlain(path)
        ? QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(fd))
        : NativePath::fileUrl(path);
}

LocalPlaybackFile::LocalPlaybackFile(LocalPlaybackFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_failure(other.m_failure)
    , m_url(std::move(other.m_url))
{
}

LocalPlaybackFile& LocalPlaybackFile::operator=(LocalPlaybackFile&& other) noexcept
{
    // Without this check a self-move would close the descriptor it should keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_failure = other.m_failure;
        m_url = std::move(other.m_url);
    }
    return *this;
}

LocalPlaybackFile::~LocalPlaybackFile()
{
    close();
}

void LocalPlaybackFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace halvane
