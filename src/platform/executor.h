#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QThreadPool;

namespace halvane {

// Where slow work runs. Production executors run it on worker threads;
// tests may run it inline. Results come back to the GUI thread through
// postToMainThread.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void post(std::function<void()> work) = 0;

    // The shared pool of worker threads.
    static Executor& background();
};

// Work on one worker thread of its own, in the order posted. The thread ends
// after `idleMs` without work (Qt's 30 s unless given) and is made again for
// the next; what it kept for itself (its fonts, say) goes with it.
class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(int idleMs = -1);
    ~SerialExecutor() override;

    void post(std::function<void()> work) override;
    // Waits until everything posted so far has run (for shutdown and tests).
    bool waitForDone(int timeoutMs = -1);

private:
    std::unique_ptr<QThreadPool> m_pool;
};

// Runs `action` on the GUI thread from its event loop; an action that
// belongs to an object checks its own weak reference there.
void postToMainThread(std::function<void()> action);

} // namespace halvane
