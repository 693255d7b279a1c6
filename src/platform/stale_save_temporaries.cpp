/*
 * Lists one folder, recovers from each temporary-looking name the file it was meant to replace,
 * and deletes it only if the caller claims that file. The shape alone proves little:
 * `notes.backup` has it too.
 */
#include "platform/stale_save_temporaries.h"

#include "platform/logging.h"

#include <QDir>
#include <QFile>
namespace halvane {

namespace {

constexpr qsizetype kSuffixLetters = 6;

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

std::optional<QString> StaleSaveTemporaries::savedName(const QString& name)
{
    // Read by hand: a regular expression here would bring in its compiler
    // (and its JIT) at every start for one pattern.
    const qsizetype dot = name.size() - kSuffixLetters - 1;
    // For `a.json.Ab12Cd` (13 characters) dot is 6 and the result `a.json`. Shorter names give a
    // dot below 1 and leave before at() could go out of range.
    if (dot < 1 || name.at(dot) != u'.')
        return std::nullopt;
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        if (!isAsciiLetterOrDigit(name.at(i)))
            return std::nullopt;
    }
    return name.left(dot);
}

int StaleSaveTemporaries::remove(const QString& folder, const std::function<bool(const QString& name)>& isOwnFile)
{
    int removed = 0;
    // Hidden files are listed because the temporary of a dotfile is hidden as well.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const std::optional<QString> saved = savedName(name);
        if (!saved || !isOwnFile(*saved))
            continue;
        if (QFile::remove(folder + u'/' + name)) {
            ++removed;
            qCInfo(lcPlatform, "Removed the stale temporary %s", qUtf8Printable(name));
        }
    }
    return removed;
}

} // namespace halvane
