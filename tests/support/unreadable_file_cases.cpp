#include "support/unreadable_file_cases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace halvane::test {

QList<UnreadableFileCase> unreadableFileCases(const QByteArray& content)
{
    return {
        {"a FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         [](const QString& kept) {
             struct stat status {};
             return ::lstat(QFile::encodeName(kept).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
         }},
        {"a folder", [](const QString& path) { return QDir().mkpath(path + QStringLiteral("/inside")); },
         [](const QString& kept) { return QFileInfo(kept + QStringLiteral("/inside")).isDir(); }},
        {"a file without read permission",
         [content](const QString& path) {
             QFile file(path);
             return ::geteuid() != 0 && file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
                 && file.setPermissions(QFileDevice::Permissions());
         },
         [content](const QString& kept) {
             QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             QFile file(kept);
             return file.open(QIODevice::ReadOnly) && file.readAll() == content;
         }},
    };
}

} // namespace halvane::test
