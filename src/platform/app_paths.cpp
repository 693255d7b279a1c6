/*
 * Builds the application's folder and file paths from the system's standard locations. The folder
 * methods go through underOrTemp, which picks the base and creates the folder, so asking for a
 * path has a side effect on the disk. The file methods create the folder but not the file itself.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace halvane {

namespace {

const QString kAppFolder = QStringLiteral("Halvane");

QString ensured(const QString& path)
{
    // mkpath also succeeds when the folder already exists, so repeated calls are harmless.
    QDir().mkpath(path);
    return path;
}

QString underOrTemp(QStandardPaths::StandardLocation location, const QString& relative)
{
    // Empty when the system can name no writable location; without the fallback the path would
    // start at the root folder.
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        base = QDir::tempPath();
    return ensured(QDir::cleanPath(base + u'/' + relative));
}

} // namespace

QString AppPaths::applicationSupportDir()
{
    return underOrTemp(QStandardPaths::GenericDataLocation, kAppFolder);
}

QString AppPaths::cachesDir()
{
    return underOrTemp(QStandardPaths::GenericCacheLocation, kAppFolder);
}

QString AppPaths::cachesSubdir(const QString& name)
{
    // For the name "covers" this gives "Halvane/covers" under the cache location, with both levels
    // created.
    return underOrTemp(QStandardPaths::GenericCacheLocation, kAppFolder + u'/' + name);
}

QString AppPaths::applicationSupportFile(const QString& fileName)
{
    return applicationSupportDir() + u'/' + fileName;
}

QString AppPaths::preferencesFile()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return ensured(base + u'/' + kAppFolder) + QStringLiteral("/Halvane.conf");
}

} // namespace halvane
