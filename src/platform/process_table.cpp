#include "platform/process_table.h"

#include "platform/bounded_file.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace halvane {

namespace {

// A command line or command name is far below this; more is not a process file.
constexpr qint64 kMaximumProcFileBytes = 64 * 1024;

bool isProcessFolder(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); });
}

// The text of a /proc file (they report a size of 0: the limit is what
// counts), empty when it cannot be read.
QString readText(const QString& path)
{
    const std::optional<QByteArray> bytes = BoundedFile::read(path, kMaximumProcFileBytes);
    return bytes ? QString::fromLocal8Bit(*bytes) : QString();
}

} // namespace

ProcProcessTable::ProcProcessTable(QString procRoot)
    : m_root(std::move(procRoot))
{
}

QSet<QString> ProcProcessTable::runningProcessNames() const
{
    QSet<QString> names;
    QDirIterator entries(m_root, QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString entry = entries.fileName();
        if (!isProcessFolder(entry))
            continue;
        addNames(m_root + u'/' + entry, names);
    }
    return names;
}

QSet<QString> ProcProcessTable::namesOf(qint64 processId) const
{
    QSet<QString> names;
    if (processId > 0)
        addNames(m_root + u'/' + QString::number(processId), names);
    return names;
}

void ProcProcessTable::addNames(const QString& folder, QSet<QString>& names) const
{
    if (const QString comm = readText(folder + QStringLiteral("/comm")).trimmed(); !comm.isEmpty())
        names.insert(comm);
    const QString command = readText(folder + QStringLiteral("/cmdline")).section(QChar(u'\0'), 0, 0);
    if (const QString program = QFileInfo(command).fileName(); !program.isEmpty())
        names.insert(program);
}

} // namespace halvane
