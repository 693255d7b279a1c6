/*
 * Creates one shared thread under a once flag and tears it down from a Qt post routine.
 */
#include "platform/media_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace halvane {

namespace {

QThread* s_thread = nullptr;

void stopMediaThread()
{
    if (!s_thread)
        return;
    s_thread->quit();
    // Deleting a QThread that still runs is fatal.
    s_thread->wait();
    delete s_thread;
    // From here get() returns null: call_once starts no second thread.
    s_thread = nullptr;
}

} // namespace

QThread* MediaThread::get()
{
    static std::once_flag started;
    std::call_once(started, [] {
        s_thread = new QThread;
        s_thread->setObjectName(QStringLiteral("halvane-media"));
        s_thread->start();
        qAddPostRoutine(stopMediaThread);
    });
    return s_thread;
}

} // namespace halvane
