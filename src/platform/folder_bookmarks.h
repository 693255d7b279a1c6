#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvane {

// Keeps a chosen folder from one run to the next. On Linux a bookmark is the
// folder's clean absolute path, its bytes as the file system has them (not
// necessarily UTF-8); there is no sandbox, so every folder may be read and
// starting or stopping access does nothing. Folder paths here are path texts
// (see NativePath), which keep every byte of a name.
class FolderBookmarks final {
public:
    // The bookmark of a folder, or nothing when the path is empty.
    static std::optional<QByteArray> create(const QString& folderPath);

    // The folder path a bookmark names, or nothing when the bytes do not hold
    // an absolute path. The folder need not exist. Bookmarks stored as UTF-8
    // read as they always did.
    static std::optional<QString> resolve(const QByteArray& bookmark);

    // Access to a folder for this run. Always granted here.
    static bool startAccessing(const QString& folderPath);
    static void stopAccessing(const QString& folderPath);

    // The standardized form of a folder path: absolute, "." and ".." removed,
    // no trailing separator, every byte of the names kept. Folders are
    // compared by it.
    static QString standardizedPath(const QString& path);

    // Whether a file or folder is at the path.
    static bool exists(const QString& path);
};

} // namespace halvane
