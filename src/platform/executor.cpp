/*
 * Hands callables to Qt: the background executor uses the global thread pool, a SerialExecutor a
 * pool of its own, and postToMainThread queues on the application object.
 */
#include "platform/executor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace halvane {

namespace {

class PoolExecutor final : public Executor {
public:
    void post(std::function<void()> work) override
    {
        QThreadPool::globalInstance()->start(std::move(work));
    }
};

} // namespace

Executor& Executor::background()
{
    static PoolExecutor executor;
    return executor;
}

SerialExecutor::SerialExecutor(int idleMs)
    : m_pool(std::make_unique<QThreadPool>())
{
    // With one thread, posted work never overlaps and runs in the order it was queued.
    m_pool->setMaxThreadCount(1);
    if (idleMs >= 0)
        m_pool->setExpiryTimeout(idleMs);
}

SerialExecutor::~SerialExecutor()
{
    m_pool->waitForDone();
}

void SerialExecutor::post(std::function<void()> work)
{
    m_pool->start(std::move(work));
}

bool SerialExecutor::waitForDone(int timeoutMs)
{
    return m_pool->waitForDone(timeoutMs);
}

void postToMainThread(std::function<void()> action)
{
    // Without an application object the action is dropped.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(action), Qt::QueuedConnection);
}

} // namespace halvane
