/*
 * Writes bash scripts into a temporary folder and reads back the logs they leave. addTool() puts
 * the canned output in a file beside the script and has addScript() wrap a body that prints it.
 * Each script logs its arguments before its body runs.
 */
#include "support/tool_folder.h"

#include <QFile>

namespace halvane::test {

ToolFolder::ToolFolder(TempHome& home)
{
    home.setEnv("HALVANE_TOOL_DIRS", m_dir.path().toUtf8());
}

QString ToolFolder::logPath(const QString& name) const
{
    return m_dir.path() + u'/' + name + QStringLiteral(".log");
}

void ToolFolder::addScript(const QString& name, const QByteArray& body)
{
    const QString path = m_dir.path() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("#!/usr/bin/env bash\n");
    file.write("LOG='" + logPath(name).toUtf8() + "'\n");
    // The subshell keeps the changed IFS away from the body. Arguments a and "b c" are logged as
    // a, a tab, then b c, so spaces survive the split in invocations().
    file.write("(IFS=$'\\t'; printf '%s\\n' \"$*\") >> \"$LOG\"\n");
    file.write(body);
    file.write("\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void ToolFolder::addTool(const QString& name, const QByteArray& output, int exitCode)
{
    const QString dataPath = m_dir.path() + u'/' + name + QStringLiteral(".out");
    QFile data(dataPath);
    if (data.open(QIODevice::WriteOnly))
        data.write(output);
    data.close();
    // Printing from a file spares the output any shell quoting.
    addScript(name, "cat '" + dataPath.toUtf8() + "'\nexit " + QByteArray::number(exitCode));
}

QList<QStringList> ToolFolder::invocations(const QString& name) const
{
    QList<QStringList> runs;
    QFile file(logPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        runs.append(QString::fromUtf8(line).split(u'\t'));
    }
    return runs;
}

} // namespace halvane::test
