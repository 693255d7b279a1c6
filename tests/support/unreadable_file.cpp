#include "support/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace halvane::test {

namespace {

bool capabilities(__user_cap_data_struct* data, bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

UnreadableFile::UnreadableFile(const QString& path)
    : m_path(path)
{
    ::chmod(QFile::encodeName(path).constData(), 0);
    if (::geteuid() != 0 || !capabilities(m_saved, false))
        return;
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(reduced, m_saved, sizeof reduced);
    reduced[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    reduced[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective &= ~CAP_TO_MASK(CAP_DAC_READ_SEARCH);
    m_dropped = capabilities(reduced, true);
}

UnreadableFile::~UnreadableFile()
{
    if (m_dropped)
        capabilities(m_saved, true);
}

bool UnreadableFile::refusesReading() const
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd < 0 && errno == EACCES;
}

bool UnreadableFile::hasModeZero(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & 07777) == 0;
}

QList<QByteArray> UnreadableFile::keptAside(const QString& path)
{
    const QFileInfo info(path);
    QList<QByteArray> kept;
    const QStringList names =
        info.dir().entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        QFile file(info.dir().filePath(name));
        file.setPermissions(file.permissions() | QFileDevice::ReadOwner);
        kept.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return kept;
}

} // namespace halvane::test
