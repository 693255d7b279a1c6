#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace halvane {

// Reads one HTTP/1.x reply as its bytes arrive, in pieces of any size, and
// holds no more than it is allowed: the head (status line and header lines,
// interim 1xx replies and chunk trailers included) counts against a bound of
// its own, and every byte after the head on the wire, chunk framing included,
// counts against the body's limit. Besides the body it keeps only the line
// being read, and that line is bounded too. Once a limit is passed or the
// framing breaks, it takes nothing more.
class HttpReplyParser final {
public:
    // Far above what the services send (a few hundred bytes to a few KiB).
    static constexpr qint64 kMaximumHeadBytes = 64 * 1024;
    // A chunk-size line with its extensions.
    static constexpr qint64 kMaximumChunkLineBytes = 1024;

    enum class State { head, body, done, failed };
    enum class Failure {
        none,
        headTooLong,   // the head passed kMaximumHeadBytes
        bodyTooLong,   // the body on the wire (or its announced length) passed the limit
        malformed,     // not HTTP/1.x, or framing that cannot be read
        truncated,     // the connection ended before the reply did
    };

    // `bodyless`: the reply to a HEAD request, which has a head only.
    explicit HttpReplyParser(qint64 maxBodyBytes, bool bodyless = false);

    // Takes the next bytes of the connection. Bytes after a done or failed
    // reply are ignored.
    void feed(const char* data, qint64 size);
    // The peer closed the connection: ends a body that runs until then, and
    // fails a reply that is not whole.
    void finish();

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    bool isOver() const { return m_state == State::done || m_state == State::failed; }

    // The final status, 0 until its line was read.
    int status() const { return m_status; }
    // The first field of that name (any case), empty when none.
    QByteArray header(QByteArrayView name) const;

    // The body read so far; empty after a failure.
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    enum class Framing { none, length, chunkSize, chunkData, chunkDataEnd, trailers, untilClose };

    void fail(Failure why);
    qint64 feedHead(const char* data, qint64 size);
    qint64 feedBody(const char* data, qint64 size);
    // Adds bytes to the line being read; true once it ended (its line break
    // is dropped, and a carriage return before it).
    bool takeLine(const char* data, qint64 size, qint64* used, qint64 bound);
    void readHeadLine();
    void startBody();
    void readChunkSizeLine();

    const qint64 m_maxBody;
    const bool m_bodyless;
    State m_state = State::head;
    Failure m_failure = Failure::none;
    Framing m_framing = Framing::none;
    bool m_statusLineRead = false;
    int m_status = 0;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_line;
    qint64 m_headBytes = 0;
    qint64 m_bodyWireBytes = 0;
    qint64 m_left = 0;   // of the body's length or of the current chunk
    QByteArray m_body;
};

} // namespace halvane
