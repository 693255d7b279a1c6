#pragma once

#include <QSet>
#include <QString>

namespace halvane {

// The names of the processes running on this machine, as the workspace looks
// applications up. Any thread.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // The names of all running processes (each process by its command name
    // and by its program's file name).
    virtual QSet<QString> runningProcessNames() const = 0;
    // The names of one process, alike; empty when it does not run.
    virtual QSet<QString> namesOf(qint64 processId) const = 0;
};

// Reads the processes from the /proc file system (or a folder laid out like
// it, for tests): every numeric folder's "comm" and the file name of the
// first word of its "cmdline". Processes that end while being read, or whose
// files cannot be read, are left out.
class ProcProcessTable final : public ProcessTable {
public:
    explicit ProcProcessTable(QString procRoot = QStringLiteral("/proc"));

    QSet<QString> runningProcessNames() const override;
    QSet<QString> namesOf(qint64 processId) const override;

private:
    void addNames(const QString& folder, QSet<QString>& names) const;

    QString m_root;
};

} // namespace halvane
