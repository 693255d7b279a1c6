#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace halvane::test {

// A web peer on 127.0.0.1 that answers every request with one scripted
// reply from a thread of its own, with blocking writes: its body goes out as
// fast as the connection takes it, whatever the client's event loop is
// doing. An endless body stops when the client hangs up or, so that a test
// of a client that never stops stays bounded, at `capBytes`.
class FloodPeer final {
public:
    enum class Body {
        endlessChunks,       // chunked framing, chunks for ever
        endlessUntilClose,   // neither a length nor chunks: ends with the connection
        gzipBomb,            // chunked, "Content-Encoding: gzip" of endless zeros (about 1000:1)
        brokenChunks,        // `payload` in chunks, with an unreadable chunk-size line half-way
        oneByteChunks,       // chunked, one byte a chunk for ever
        // Replies whose framing never ends, so that no body ever starts:
        endlessStatusLine,       // "HTTP/1.1 200 OK" and a reason that goes on for ever
        endlessHeaderValue,      // a header line "X-Long: " that never ends
        endlessHeaderLines,      // header lines for ever, none of them the last
        endlessChunkSizeLine,    // chunked, a chunk-size line of endless zeros
        endlessChunkExtension,   // chunked, "1;" and an extension that never ends
    };

    explicit FloodPeer(Body body, qint64 capBytes = 0, QByteArray payload = {},
                       QByteArray contentType = "application/json");
    ~FloodPeer();

    FloodPeer(const FloodPeer&) = delete;
    FloodPeer& operator=(const FloodPeer&) = delete;

    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

    // Body bytes handed to the connection so far (as sent: compressed for
    // the bomb), framing not counted; for the endless framings, the bytes of
    // the part that never ends, and for one-byte chunks all the bytes.
    qint64 bytesSent() const { return m_sent.load(); }
    int requestCount() const { return m_requests.load(); }
    // The head (request line and headers) of the last request.
    QByteArray lastRequestHead() const;
    // Whether the last reply stopped because the client hung up.
    bool clientHungUp() const { return m_hungUp.load(); }
    // Whether a reply is being written now.
    bool isWriting() const { return m_writing.load(); }

private:
    void serve();
    void answer(int fd);
    bool writeBody(int fd);
    QByteArray replyHead() const;
    // Sends `framedPiece` until the cap, counting `pieceBytes` for each;
    // a piece sent as it is counts all its bytes.
    bool writeEndless(int fd, const QByteArray& framedPiece, qint64 pieceBytes);
    bool writeEndless(int fd, const QByteArray& piece);
    bool writeBrokenChunks(int fd);

    const Body m_body;
    const qint64 m_cap;
    const QByteArray m_payload;
    const QByteArray m_contentType;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_clientFd{-1};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_hungUp{false};
    std::atomic<bool> m_writing{false};
    mutable std::mutex m_headMutex;
    QByteArray m_lastHead;
    std::thread m_thread;
};

} // namespace halvane::test
