/*
 * Plays an awkward HTTP server over raw sockets: one thread accepts a connection, reads its
 * request, sends a scripted reply and closes it before taking the next. A reply has two parts that
 * must fit together, a head and then a body or the unfinished rest of that head. Blocking writes
 * repeat one prepared piece until the cap, a hang-up or the destructor ends them. The test's
 * thread follows through atomics, and through a mutex for the request head.
 */
#include "support/flood_peer.h"

#include "support/loopback_listener.h"

#include <QList>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

namespace halvane::test {

namespace {

constexpr qint64 kPieceBytes = 64 * 1024;
// The server side keeps little queued, so that what was sent is close to
// what the client's side of the connection took.
constexpr int kSendBufferBytes = 64 * 1024;
constexpr int kPollMs = 50;
constexpr int kHeadWaitMs = 5000;

QByteArray chunked(const QByteArray& bytes)
{
    // The size line is in hexadecimal: 4096 bytes go out under "1000". Empty input would give "0"
    // and a blank line, which ends the body.
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

// `unit` repeated until it makes a piece of at least kPieceBytes.
QByteArray pieceOf(const QByteArray& unit)
{
    QByteArray piece;
    // Only whole units are added, so a framed unit is never cut: 6-byte units stop at 10923 of
    // them, 65538 bytes. An empty unit would loop for ever.
    while (piece.size() < kPieceBytes)
        piece += unit;
    return piece;
}

// A gzip stream of zeros as a head and a block that may follow it any
// number of times: each block ends with a full flush, after which the
// compressor starts afresh, so the same input gives the same bytes.
struct GzipBomb {
    QByteArray head;
    QByteArray block;

    static const GzipBomb& shared()
    {
        static const GzipBomb bomb = make();
        return bomb;
    }

private:
    static GzipBomb make()
    {
        z_stream stream{};
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        const QByteArray zeros(4 * 1024 * 1024, '\0');
        const auto flush = [&] {
            QByteArray out(int(deflateBound(&stream, zeros.size())) + 64, '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            stream.avail_in = uInt(zeros.size());
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, Z_FULL_FLUSH);
            out.truncate(out.size() - int(stream.avail_out));
            return out;
        };
        GzipBomb bomb;
        // The first output also carries the gzip header, so it cannot be repeated; the second is
        // the repeatable block, and the third only proves that. Nothing finishes the stream, so no
        // gzip trailer is ever sent.
        bomb.head = flush();
        bomb.block = flush();
        const QByteArray again = flush();
        deflateEnd(&stream);
        if (again != bomb.block)
            throw std::runtime_error("the gzip block does not repeat");
        return bomb;
    }
};

bool sendAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
        // into an error here, where SIGPIPE would by default end the test process.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

bool sendAll(int fd, const QByteArray& bytes)
{
    return sendAll(fd, bytes.constData(), bytes.size());
}

// Reads the request head, and a body of the announced length; false when
// the client sends none within a few seconds.
bool readRequest(int fd, QByteArray* head)
{
    QByteArray received;
    // Negative until the blank line that ends the head has arrived; from then on bytes are only
    // counted, not kept.
    qint64 bodyLeft = -1;
    char buffer[16 * 1024];
    while (true) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, kHeadWaitMs) <= 0)
            return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        if (bodyLeft >= 0) {
            bodyLeft -= got;
        } else {
            received.append(buffer, got);
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            *head = received.left(end);
            bodyLeft = 0;
            for (const QByteArray& line : head->split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    bodyLeft = line.mid(15).trimmed().toLongLong();
            }
            // Body bytes that came with the head count too: a length of 10 with 4 bytes behind the
            // blank line leaves 6. Without a length header the request is complete here.
            bodyLeft -= received.size() - (end + 4);
        }
        if (bodyLeft <= 0)
            return true;
    }
}

} // namespace

FloodPeer::FloodPeer(Body body, qint64 capBytes, QByteArray payload, QByteArray contentType)
    : m_body(body)
    , m_cap(capBytes > 0 ? capBytes : std::numeric_limits<qint64>::max())
    , m_payload(std::move(payload))
    , m_contentType(std::move(contentType))
{
    // Built here so that a failure throws to the test; thrown on the serving thread it would end
    // the process.
    if (body == Body::gzipBomb)
        GzipBomb::shared();
    m_listenFd = listenOnLoopback(8, &m_port, "flood peer");
    m_thread = std::thread([this] { serve(); });
}

FloodPeer::~FloodPeer()
{
    // The flag comes first, then the shutdown that wakes a blocked send or receive. The listening
    // socket is closed only after the join, because serve() polls it until then.
    m_stopping = true;
    if (const int fd = m_clientFd.load(); fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    m_thread.join();
    ::close(m_listenFd);
}

QString FloodPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QByteArray FloodPeer::lastRequestHead() const
{
    const std::lock_guard lock(m_headMutex);
    return m_lastHead;
}

void FloodPeer::serve()
{
    while (!m_stopping) {
        const int fd = acceptWithin(m_listenFd, kPollMs, kSendBufferBytes);
        if (fd < 0)
            continue;
        // Published before m_stopping is read again: a destructor that found no client here has
        // already set the flag, so the reply is not started.
        m_clientFd = fd;
        if (!m_stopping)
            answer(fd);
        m_clientFd = -1;
        ::close(fd);
    }
}

void FloodPeer::answer(int fd)
{
    QByteArray head;
    if (!readRequest(fd, &head))
        return;
    {
        const std::lock_guard lock(m_headMutex);
        m_lastHead = head;
    }
    // Counted after the head is stored, so a test that sees the new count reads this request's
    // head or a later one.
    ++m_requests;
    m_writing = true;
    m_hungUp = !sendAll(fd, replyHead()) || !writeBody(fd);
    m_writing = false;
}

QByteArray FloodPeer::replyHead() const
{
    // The first three heads stop without the closing blank line; writeBody goes on from exactly
    // that point.
    switch (m_body) {
    case Body::endlessStatusLine:
        return "HTTP/1.1 200 OK";
    case Body::endlessHeaderValue:
        return "HTTP/1.1 200 OK\r\nX-Long: ";
    case Body::endlessHeaderLines:
        return "HTTP/1.1 200 OK\r\n";
    default:
        break;
    }
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\n";
    if (m_body == Body::endlessUntilClose)
        reply += "Connection: close\r\n";
    else
        reply += "Transfer-Encoding: chunked\r\n";
    if (m_body == Body::gzipBomb)
        reply += "Content-Encoding: gzip\r\n";
    reply += "\r\n";
    if (m_body == Body::endlessChunkExtension)
        reply += "1;";
    return reply;
}

bool FloodPeer::writeBody(int fd)
{
    switch (m_body) {
    case Body::endlessChunks: {
        const QByteArray piece = pieceOf(" ");
        return writeEndless(fd, chunked(piece), piece.size());
    }
    case Body::endlessUntilClose:
        return writeEndless(fd, pieceOf(" "));
    case Body::gzipBomb: {
        const GzipBomb& bomb = GzipBomb::shared();
        if (!sendAll(fd, chunked(bomb.head)))
            return false;
        m_sent += bomb.head.size();
        const QByteArray blocks = pieceOf(bomb.block);
        return writeEndless(fd, chunked(blocks), blocks.size());
    }
    case Body::brokenChunks:
        return writeBrokenChunks(fd);
    case Body::oneByteChunks:
        return writeEndless(fd, pieceOf(chunked("[")));
    case Body::endlessStatusLine:
    case Body::endlessHeaderValue:
    case Body::endlessChunkExtension:
        return writeEndless(fd, pieceOf("x"));
    case Body::endlessHeaderLines:
        return writeEndless(fd, pieceOf("X-More: yes\r\n"));
    case Body::endlessChunkSizeLine:
        return writeEndless(fd, pieceOf("0"));
    }
    return false;
}

bool FloodPeer::writeEndless(int fd, const QByteArray& piece)
{
    return writeEndless(fd, piece, piece.size());
}

bool FloodPeer::writeEndless(int fd, const QByteArray& framedPiece, qint64 pieceBytes)
{
    // The cap is tested between pieces, so it can be overshot by almost one: a cap of 100000 lets
    // two pieces of 65536 through. m_sent is not reset between replies, so they share the cap.
    while (!m_stopping && m_sent.load() < m_cap) {
        if (!sendAll(fd, framedPiece))
            return false;
        m_sent += pieceBytes;
    }
    // Capped: the body ends there, in its own framing.
    const bool chunks = m_body == Body::endlessChunks || m_body == Body::gzipBomb || m_body == Body::oneByteChunks;
    return chunks ? sendAll(fd, "0\r\n\r\n") : true;
}

bool FloodPeer::writeBrokenChunks(int fd)
{
    constexpr qsizetype kChunk = 4096;
    const qsizetype half = m_payload.size() / 2;
    for (qsizetype at = 0; at < m_payload.size(); at += kChunk) {
        // The bad size line goes before the chunk that holds the middle byte: for 10000 bytes,
        // half is 5000 and it precedes the chunk at 4096. The remaining chunks still follow it.
        if (at <= half && half < at + kChunk && !sendAll(fd, "zz\r\n"))
            return false;
        if (!sendAll(fd, chunked(m_payload.mid(at, kChunk))))
            return false;
        m_sent += std::min(kChunk, m_payload.size() - at);
    }
    return sendAll(fd, "0\r\n\r\n");
}

} // namespace halvane::test
