#include "sources/local/folder_cover_finder.h"

#include <QDir>
#include <QHash>

#include <array>

namespace halvane {

namespace {

// In order of preference.
const std::array<QLatin1StringView, 10> kCoverNames{
    QLatin1StringView("cover.jpg"), QLatin1StringView("cover.jpeg"), QLatin1StringView("cover.png"),
    QLatin1StringView("folder.jpg"), QLatin1StringView("folder.jpeg"), QLatin1StringView("folder.png"),
    QLatin1StringView("front.jpg"), QLatin1StringView("front.png"),
    QLatin1StringView("album.jpg"), QLatin1StringView("album.png"),
};

} // namespace

std::optional<QString> FolderCoverFinder::find(const QString& folderPath)
{
    const QDir folder(folderPath);
    if (!folder.exists())
        return std::nullopt;
    const QStringList entries = folder.entryList(QDir::Files, QDir::Name);
    QHash<QString, QString> byLowerName;
    for (const QString& name : entries) {
        const QString lower = name.toLower();
        if (!byLowerName.contains(lower))   // the first of equal lower-case names wins
            byLowerName.insert(lower, name);
    }
    for (QLatin1StringView coverName : kCoverNames) {
        const auto it = byLowerName.constFind(QString(coverName));
        if (it != byLowerName.cend())
            return folder.filePath(*it);
    }
    return std::nullopt;
}

} // namespace halvane
