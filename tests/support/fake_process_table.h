#pragma once

#include "platform/process_table.h"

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

    QSet<QString> runningProcessNames() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }

private:
    mutable QMutex m_mutex;
    QSet<QString> m_names;
};

} // namespace halvane::test
