#include "platform/stale_save_temporaries.h"

#include "platform/logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace halvane {

int StaleSaveTemporaries::remove(const QString& folder, const std::function<bool(const QString& name)>& isOwnFile)
{
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = temporary.match(name);
        if (!match.hasMatch() || !isOwnFile(match.captured(1)))
            continue;
        if (QFile::remove(folder + u'/' + name)) {
            ++removed;
            qCInfo(lcPlatform, "Removed the stale temporary %s", qUtf8Printable(name));
        }
    }
    return removed;
}

} // namespace halvane
