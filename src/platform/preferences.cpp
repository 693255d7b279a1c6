#include "platform/preferences.h"

#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/bounded_file.h"
#include "platform/logging.h"
#include "platform/native_path.h"
#include "platform/unreadable_file_guard.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

namespace {

// Far above a real preferences file.
constexpr qint64 kMaximumCopiedBytes = 16LL * 1024 * 1024;

// QSettings saves through the link at its file's place, into the link's
// target, and keeps the link; every other file of this program is saved in
// the link's place, its target left alone. The preferences go the same way:
// a link found there is replaced, atomically, by a file of its own holding
// what the target holds (nothing, when the target cannot be read), so what
// QSettings reads and writes from then on is that file.
void replaceLinkByCopy(const QString& path)
{
    struct stat status {};
    if (::lstat(NativePath::encode(path).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return;
    const std::optional<QByteArray> content = BoundedFile::read(path, kMaximumCopiedBytes);
    if (!content)
        qCWarning(lcPlatform, "The preferences file %s links to nothing readable: starting from empty preferences",
                  qUtf8Printable(path));
    if (AtomicFile::write(path, content.value_or(QByteArray())))
        qCInfo(lcPlatform, "The preferences file %s was a link: it is now a file of its own, the link's target is left as it was",
               qUtf8Printable(path));
    else
        qCWarning(lcPlatform, "The preferences file %s is a link and could not be replaced", qUtf8Printable(path));
}

// Why the store cannot be read from the file at `path`; empty when it can,
// or when no file is there. Opened without blocking and looked at on the
// open descriptor, so a FIFO never stalls the look.
QString whyUnreadable(const QString& path)
{
    const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(strerror(errno));
    struct stat status {};
    QString why;
    if (::fstat(fd, &status) != 0)
        why = QString::fromLocal8Bit(strerror(errno));
    else if (S_ISDIR(status.st_mode))
        why = QStringLiteral("it is a folder");
    else if (S_ISFIFO(status.st_mode))
        why = QStringLiteral("it is a FIFO");
    else if (!S_ISREG(status.st_mode))
        why = QStringLiteral("it is not a regular file");
    ::close(fd);
    return why;
}

std::unique_ptr<QSettings> settingsAt(const QString& path)
{
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

std::unique_ptr<QSettings> Preferences::open()
{
    const QString path = AppPaths::preferencesFile();
    replaceLinkByCopy(path);
    const QString why = whyUnreadable(path);
    if (why.isEmpty())
        return settingsAt(path);
    if (UnreadableFileGuard::keepAside(path, "preferences file", why))
        return settingsAt(path);
    qCWarning(lcPlatform, "The preferences file %s cannot be read (%s) nor moved aside: what changes in this run is "
              "not saved", qUtf8Printable(path), qUtf8Printable(why));
    // A store without a file: shared like any other, never written.
    return settingsAt(QString());
}

std::unique_ptr<QSettings> Preferences::openForReading()
{
    const QString path = AppPaths::preferencesFile();
    if (!whyUnreadable(path).isEmpty())
        return nullptr;
    return settingsAt(path);
}

} // namespace halvane
