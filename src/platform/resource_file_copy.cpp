/*
 * Turns a "qrc" address into that of a file on disk, copying the packaged resource into the caches
 * folder when sizes differ.
 */
#include "platform/resource_file_copy.h"

#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace halvane {

namespace {

constexpr auto kCopiesFolder = u"resources";

} // namespace

QUrl ResourceFileCopy::playable(const QUrl& resource)
{
    if (resource.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) != 0)
        return resource;
    const QString path = QDir::cleanPath(resource.path());
    const QFileInfo packaged(u':' + path);
    // The path is appended to the caches folder below, so one that still holds ".." is refused.
    if (path.contains(QLatin1String("..")) || !packaged.isFile())
        return {};

    const QString copy = AppPaths::cachesSubdir(QString::fromUtf16(kCopiesFolder)) + path;
    static QMutex writing;
    // Held over both the size check and the write, so two threads never write the same copy at
    // once.
    QMutexLocker lock(&writing);
    if (QFileInfo(copy).size() != packaged.size()) {
        QFile source(packaged.filePath());
        if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(copy).path())
            || !AtomicFile::write(copy, source.readAll())) {
            qCWarning(lcPlatform, "Could not copy the packaged %s to %s", qUtf8Printable(path), qUtf8Printable(copy));
            return {};
        }
    }
    return QUrl::fromLocalFile(copy);
}

} // namespace halvane
