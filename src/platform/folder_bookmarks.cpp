#include "platform/folder_bookmarks.h"

#include <QDir>
#include <QFileInfo>

namespace halvane {

std::optional<QByteArray> FolderBookmarks::create(const QString& folderPath)
{
    if (folderPath.isEmpty())
        return std::nullopt;
    return standardizedPath(folderPath).toUtf8();
}

std::optional<QString> FolderBookmarks::resolve(const QByteArray& bookmark)
{
    if (bookmark.isEmpty() || bookmark.contains('\0'))
        return std::nullopt;
    const QString path = QString::fromUtf8(bookmark);
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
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
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace halvane
