#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/temp_home.h"

namespace halvane::test {

// A temporary folder of fake command-line tools, named by HALVANE_TOOL_DIRS
// while the object lives. Each tool is a small script that appends its
// arguments (one line, separated by tabs) to a log and prints canned output.
class ToolFolder {
public:
    explicit ToolFolder(TempHome& home);

    QString path() const { return m_dir.path(); }

    // A tool that prints `output` and exits with `exitCode`.
    void addTool(const QString& name, const QByteArray& output, int exitCode = 0);

    // A tool with a script body of its own (bash); "$LOG" names its log file.
    void addScript(const QString& name, const QByteArray& body);

    // Argument lists of every run of `name` so far, oldest first.
    QList<QStringList> invocations(const QString& name) const;

private:
    QString logPath(const QString& name) const;

    QTemporaryDir m_dir;
};

} // namespace halvane::test
