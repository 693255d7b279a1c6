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

namespace {

enum class Aside { kept, gone, failed };

// Moves `path` to the first free aside name; `kept` gets that name.
Aside moveAside(const QString& path, QByteArray& kept)
{
    const QByteArray from = NativePath::encode(path);
    for (int attempt = 1; attempt <= kAsideAttempts; ++attempt) {
        const QByteArray to = NativePath::encode(asideName(path, attempt));
        // Never over another file: a name that is taken is passed over.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            kept = to;
            return Aside::kept;
        }
        if (errno == ENOENT)   // gone meanwhile: nothing left to keep
            return Aside::gone;
        if (errno != EEXIST) {
            qCWarning(lcPlatform, "Cannot keep the unreadable %s aside (%s): not writing over it", from.constData(),
                      strerror(errno));
            return Aside::failed;
        }
    }
    qCWarning(lcPlatform, "Cannot keep the unreadable %s aside: every name is taken; not writing over it",
              from.constData());
    return Aside::failed;
}

} // namespace

bool UnreadableFileGuard::clearForWrite(const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (!m_unreadable.contains(path))
        return true;
    QByteArray kept;
    const Aside aside = moveAside(path, kept);
    if (aside == Aside::failed)
        return false;
    if (aside == Aside::kept)
        qCWarning(lcPlatform, "The unreadable %s was kept as %s before a new one is written",
                  qUtf8Printable(path), kept.constData());
    m_unreadable.remove(path);
    return true;
}

bool UnreadableFileGuard::keepAside(const QString& path, const char* what, const QString& why)
{
    QByteArray kept;
    const Aside aside = moveAside(path, kept);
    if (aside == Aside::kept)
        qCWarning(lcPlatform, "The %s %s cannot be read (%s): it was kept as %s and a new one is started",
                  what, qUtf8Printable(path), qUtf8Printable(why), kept.constData());
    return aside != Aside::failed;
}

} // namespace halvane
