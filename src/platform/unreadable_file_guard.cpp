#include "platform/unreadable_file_guard.h"

#include "platform/logging.h"
#include "platform/native_path.h"

#include <QDateTime>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace halvane {

namespace {

// Names tried for one file before giving up.
constexpr int kAsideAttempts = 100;

bool isThere(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// The name a noted file is moved to, beside it.
QString asideName(const QString& path, int attempt)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = path + QStringLiteral(".unreadable-") + stamp;
    if (attempt > 1)
        name += u'-' + QString::number(attempt);
    return name;
}

} // namespace

void UnreadableFileGuard::noteRead(const QString& path, bool read, const char* what)
{
    const bool unreadable = !read && isThere(NativePath::encode(path));
    {
        std::lock_guard lock(m_mutex);
        if (!unreadable) {
            m_unreadable.remove(path);
            return;
        }
        m_unreadable.insert(path);
    }
    qCWarning(lcPlatform, "The %s %s cannot be read: running without it; the file is left as it is", what,
              qUtf8Printable(path));
}

bool UnreadableFileGuard::clearForWrite(const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (!m_unreadable.contains(path))
        return true;
    const QByteArray from = NativePath::encode(path);
    for (int attempt = 1; attempt <= kAsideAttempts; ++attempt) {
        const QString aside = asideName(path, attempt);
        const QByteArray to = NativePath::encode(aside);
        // Never over another file: a name that is taken is passed over.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            qCWarning(lcPlatform, "The unreadable %s was kept as %s before a new one is written",
                      from.constData(), to.constData());
            m_unreadable.remove(path);
            return true;
        }
        if (errno == ENOENT) {   // gone meanwhile: nothing left to keep
            m_unreadable.remove(path);
            return true;
        }
        if (errno != EEXIST) {
            qCWarning(lcPlatform, "Cannot keep the unreadable %s aside (%s): not writing over it", from.constData(),
                      strerror(errno));
            return false;
        }
    }
    qCWarning(lcPlatform, "Cannot keep the unreadable %s aside: every name is taken; not writing over it",
              from.constData());
    return false;
}

} // namespace halvane
