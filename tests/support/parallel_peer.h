#pragma once

#include <QString>

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

namespace halvane::test {

// A web peer on 127.0.0.1 that serves every connection at once, each on a
// thread of its own with blocking writes: it either reads the request and
// never answers, or answers with a chunked body that never ends, as fast as
// the connection takes it (until the client hangs up or, so that a client
// that never stops cannot hold the test, `capBytes` for each connection).
class ParallelPeer final {
public:
    enum class Reply { never, endlessChunks };

    explicit ParallelPeer(Reply reply, qint64 capBytes = 0);
    ~ParallelPeer();

    ParallelPeer(const ParallelPeer&) = delete;
    ParallelPeer& operator=(const ParallelPeer&) = delete;

    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

    int connectionsAccepted() const { return m_accepted.load(); }
    // Connections the client has not closed yet.
    int connectionsOpen() const { return m_open.load(); }
    // Body bytes handed to all connections so far, framing not counted.
    qint64 bytesSent() const { return m_sent.load(); }

private:
    void acceptLoop();
    void serve(int fd);
    bool waitForHangUp(int fd);

    const Reply m_reply;
    const qint64 m_cap;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_open{0};
    std::atomic<qint64> m_sent{0};
    std::mutex m_threadsMutex;
    std::list<std::thread> m_threads;
    std::thread m_acceptThread;
};

} // namespace halvane::test
