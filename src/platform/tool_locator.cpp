/*
 * Builds an ordered folder list without duplicates and returns the first match in it. PATH is not
 * consulted, so a tool elsewhere needs a preferred folder or the override.
 */
#include "platform/tool_locator.h"

#include <QDir>
#include <QFileInfo>

namespace halvane {

QStringList ToolLocator::searchFolders(const QStringList& preferredFolders)
{
    const QString override = qEnvironmentVariable(kFoldersVariable);
    QStringList candidates;
    if (!override.isEmpty()) {
        // An override of colons alone gives an empty list, and locate() then finds nothing instead
        // of trying the defaults.
        candidates = override.split(u':', Qt::SkipEmptyParts);
    } else {
        candidates = preferredFolders;
        candidates << QDir::homePath() + QStringLiteral("/.local/bin") << QStringLiteral("/usr/local/bin")
                   << QStringLiteral("/usr/bin");
    }
    QStringList folders;
    for (const QString& folder : candidates) {
        // Cleaned before the comparison, so `/usr/bin/` and `/usr/bin` count once, at the earlier
        // position.
        const QString clean = QDir::cleanPath(folder);
        if (!clean.isEmpty() && !folders.contains(clean))
            folders.append(clean);
    }
    return folders;
}

QString ToolLocator::locate(const QString& name, const QStringList& preferredFolders)
{
    for (const QString& folder : searchFolders(preferredFolders)) {
        const QFileInfo file(folder + u'/' + name);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return {};
}

} // namespace halvane
