#include "platform/folder_bookmarks.h"

#include "platform/native_path.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace halvane {

namespace {

// The clean form of a path's bytes: every byte kept, "." and ".." and
// repeated slashes removed. The bytes pass through Latin-1, which maps each
// to one character, so the cleaning (which looks only at "/" and ".")
// leaves the others as they were.
QByteArray cleanBytes(const QByteArray& path)
{
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

} // namespace

std::optional<QByteArray> FolderBookmarks::create(const QString& folderPath)
{
    if (folderPath.isEmpty())
        return std::nullopt;
    return NativePath::encode(standardizedPath(folderPath));
}

std::optional<QString> FolderBookmarks::resolve(const QByteArray& bookmark)
{
    if (!bookmark.startsWith('/') || bookmark.contains('\0'))
        return std::nullopt;
    return NativePath::decode(cleanBytes(bookmark));
}

bool FolderBookmarks::startAccessing(const QString&)
{
    return true;
}

void FolderBookmarks::stopAccessing(const QString&)
{
}

QString FolderBookmarks::standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QByteArray bytes = NativePath::encode(path);
    if (!bytes.startsWith('/'))
        bytes = QFile::encodeName(QDir::currentPath()) + '/' + bytes;
    return NativePath::decode(cleanBytes(bytes));
}

bool FolderBookmarks::exists(const QString& path)
{
    struct stat status {};
    return !path.isEmpty() && ::stat(NativePath::encode(path).constData(), &status) == 0;
}

} // namespace halvane
