#pragma once

#include "platform/process_table.h"

#include <QHash>
#include <QMutex>

namespace halvane::test {

// A made-up machine's processes: the test says which names run.
class FakeProcessTable final : public ProcessTable {
public:
    void setRunning(const QString& name, bool running)
    {
        QMutexLocker lock(&m_mutex);
        if (running)
            m_names.insert(name);
        else
            m_names.remove(name);
    }

    // One process of the machine, by its id and name (it also runs by name).
    void setProcess(qint64 processId, const QString& name)
    {
        QMutexLocker lock(&m_mutex);
        m_processes.insert(processId, name);
        m_names.insert(name);
    }

    QSet<QString> runningProcessNames() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }

    QSet<QString> namesOf(qint64 processId) const override
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_processes.constFind(processId);
        return found == m_processes.cend() ? QSet<QString>() : QSet<QString>{*found};
    }

private:
    mutable QMutex m_mutex;
    QSet<QString> m_names;
    QHash<qint64, QString> m_processes;
};

} // namespace halvane::test
