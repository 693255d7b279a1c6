#include "platform/process_table.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

namespace {

// A command line or command name is far below this; more is not a process file.
constexpr qint64 kMaximumProcFileBytes = 64 * 1024;

bool isProcessFolder(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); });
}

// The text of a /proc file, read whole without blocking; empty when it
// cannot be read, is not a regular file or holds more than the limit.
// /proc files report a size of 0, so they are read in small chunks: a
// buffer of the whole limit for every file makes a poll slow.
QString readText(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        char chunk[1024];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || bytes.size() + got > kMaximumProcFileBytes) {
                bytes.clear();
                break;
            }
            if (got == 0)
                break;
            bytes.append(chunk, got);
        }
    }
    ::close(fd);
    return QString::fromLocal8Bit(bytes);
}

} // namespace

ProcProcessTable::ProcProcessTable(QString procRoot)
    : m_root(std::move(procRoot))
{
}

QSet<QString> ProcProcessTable::runningProcessNames() const
{
    QSet<QString> names;
    QDirIterator entries(m_root, QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString entry = entries.fileName();
        if (!isProcessFolder(entry))
            continue;
        const QString folder = m_root + u'/' + entry;
        if (const QString comm = readText(folder + QStringLiteral("/comm")).trimmed(); !comm.isEmpty())
            names.insert(comm);
        const QString command = readText(folder + QStringLiteral("/cmdline")).section(QChar(u'\0'), 0, 0);
        if (const QString program = QFileInfo(command).fileName(); !program.isEmpty())
            names.insert(program);
    }
    return names;
}

} // namespace halvane
