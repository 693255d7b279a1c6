#pragma once

#include "platform/workspace.h"

#include <QMutex>
#include <QSet>
#include <QStringList>

namespace halvane::test {

// A desktop of made-up applications: the test says which run and which is
// in front, and reads back what was hidden, activated and opened.
class FakeWorkspace final : public Workspace {
    Q_OBJECT
public:
    using Workspace::Workspace;

    void setRunning(const QString& bundleIdentifier, bool running)
    {
        QMutexLocker lock(&m_mutex);
        if (running)
            m_running.insert(bundleIdentifier);
        else
            m_running.remove(bundleIdentifier);
    }
    void setFrontmost(std::optional<RunningApplication> application)
    {
        QMutexLocker lock(&m_mutex);
        m_front = std::move(application);
    }
    void setTerminated(qint64 processId) { m_terminated.insert(processId); }

    // Brings `application` to the front and announces it, as the desktop does.
    void bringToFront(const RunningApplication& application)
    {
        setFrontmost(application);
        Q_EMIT applicationActivated(application);
    }

    bool isRunning(const QString& bundleIdentifier) const override
    {
        QMutexLocker lock(&m_mutex);
        ++m_runningQueries;
        return m_running.contains(bundleIdentifier);
    }
    // How often isRunning was asked (each answer is a process lookup).
    int runningQueries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_runningQueries;
    }
    std::optional<RunningApplication> frontmostApplication() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_front;
    }
    bool isTerminated(const RunningApplication& application) const override
    {
        return m_terminated.contains(application.processId);
    }
    void hide(const RunningApplication& application) override { hidden.append(application); }
    void activate(const RunningApplication& application) override
    {
        activated.append(application);
        setFrontmost(application);
    }
    bool openURL(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }

    QList<RunningApplication> hidden;
    QList<RunningApplication> activated;
    QList<QUrl> opened;

private:
    mutable QMutex m_mutex;
    QSet<QString> m_running;
    QSet<qint64> m_terminated;
    std::optional<RunningApplication> m_front;
    mutable int m_runningQueries = 0;
};

} // namespace halvane::test
