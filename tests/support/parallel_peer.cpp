/*
 * An accept thread takes loopback connections and starts one thread for each, which runs serve()
 * and then closes the socket. By reply mode, a connection is either drained in silence until the
 * client hangs up, or read to the end of its request head and then fed identical chunks up to the
 * cap. The connection threads wait in polls of at most kPollMs, so their loops notice m_stopping
 * soon after the destructor sets it.
 */
#include "support/parallel_peer.h"

#include "support/loopback_listener.h"

#include <QByteArray>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace halvane::test {

namespace {

constexpr int kPollMs = 50;
constexpr int kSendBufferBytes = 64 * 1024;

// Waits for room while the client does not read, but not past `stopping`.
bool sendAll(int fd, const QByteArray& bytes, const std::atomic<bool>& stopping)
{
    const char* data = bytes.constData();
    qint64 size = bytes.size();
    while (size > 0) {
        if (stopping)
            return false;
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, kPollMs) <= 0)
            continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE;
        // MSG_DONTWAIT keeps a full buffer from blocking the thread past the stop flag.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

ParallelPeer::ParallelPeer(Reply reply, qint64 capBytes)
    : m_reply(reply)
    , m_cap(capBytes > 0 ? capBytes : std::numeric_limits<qint64>::max())
{
    m_listenFd = listenOnLoopback(64, &m_port, "parallel peer");
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

ParallelPeer::~ParallelPeer()
{
    m_stopping = true;
    // The accept thread goes first: it alone adds to m_threads, so the list no longer changes
    // while the loop below joins it.
    m_acceptThread.join();
    for (std::thread& thread : m_threads)
        thread.join();
    ::close(m_listenFd);
}

QString ParallelPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ParallelPeer::acceptLoop()
{
    while (!m_stopping) {
        const int fd = acceptWithin(m_listenFd, kPollMs, kSendBufferBytes);
        if (fd < 0)
            continue;
        ++m_accepted;
        // Counted before the thread starts, so that the thread's own decrement cannot come first.
        ++m_open;
        const std::lock_guard lock(m_threadsMutex);
        m_threads.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
            --m_open;
        });
    }
}

// Reads whatever the client sends until it hangs up; true once it has.
bool ParallelPeer::waitForHangUp(int fd)
{
    char buffer[4096];
    while (!m_stopping) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, kPollMs) <= 0)
            continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EINTR))
            return true;
    }
    return false;
}

void ParallelPeer::serve(int fd)
{
    if (m_reply == Reply::never) {
        waitForHangUp(fd);
        return;
    }
    // The request head, then the body for ever.
    QByteArray head;
    char buffer[4096];
    while (!head.contains("\r\n\r\n") && !m_stopping) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, kPollMs) <= 0)
            continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        head.append(buffer, got);
    }
    if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: chunked\r\n\r\n", m_stopping))
        return;
    const QByteArray piece(64 * 1024, ' ');
    // The size line is hexadecimal: 65536 bytes give "10000".
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    qint64 sent = 0;
    // The cap is checked between whole chunks: with a cap of 100000, two pieces (131072 bytes) go
    // out.
    while (!m_stopping && sent < m_cap) {
        if (!sendAll(fd, chunk, m_stopping))
            return;
        sent += piece.size();
        m_sent += piece.size();
    }
    // No zero-size chunk is sent at the cap, so the body stays unfinished for the client.
    if (!m_stopping)
        waitForHangUp(fd);
}

} // namespace halvane::test
