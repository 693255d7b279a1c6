/*
 * Runs a real HTTP server on the loopback address that records each request and answers it from
 * handlers registered by path. A reply can be normal, withheld, or a body that never ends, sent
 * either as a slow trickle or as a flood. Held responders stay in one list for the server's
 * lifetime, which keeps their connections usable. The server works through the event loop, so a
 * test has to let that loop run before requests are seen.
 */
#include "support/fake_web_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace halvane::test {

FakeWebServer::FakeWebServer()
{
    // No routes are registered, so requests land here and are matched by path on arrival; a
    // handler may therefore be added after the server has started.
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        RecordedRequest recorded;
        // The enum key is mixed case, so Get becomes "GET".
        recorded.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>()
                                         .valueToKey(int(request.method())))
                              .toUpper();
        recorded.path = request.url().path();
        recorded.rawPath = request.url().path(QUrl::FullyEncoded);
        recorded.query = request.query();
        // Header names are case-insensitive in HTTP; storing them in lower case gives tests one
        // spelling to look up.
        for (const auto& [name, value] : request.headers())
            recorded.headers.insert(name.toLower(), value);
        recorded.body = request.body();
        // Stored before a handler is chosen, so requests that get a 404 or no reply are counted
        // too.
        m_requests.append(recorded);

        const auto handler = m_handlers.constFind(recorded.path);
        const FakeResponse response = handler != m_handlers.cend()
            ? (*handler)(recorded)
            : FakeResponse{404, QByteArrayLiteral("not found"), "text/plain"};
        if (!response.respond) {
            // Holding the responder leaves the request open with nothing sent, which lets a
            // client's timeout be tested.
            m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        if (response.endless != FakeResponse::EndlessBody::none) {
            startEndlessBody(std::move(responder), response);
            return;
        }
        const auto status = static_cast<QHttpServerResponder::StatusCode>(response.status);
        if (response.headers.isEmpty()) {
            responder.write(response.body, response.contentType, status);
            return;
        }
        QHttpServerResponse withHeaders(response.contentType, response.body, status);
        withHeaders.addHeaders(response.headers);
        withHeaders.write(std::move(responder));
    });
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

FakeWebServer::~FakeWebServer() = default;

void FakeWebServer::startEndlessBody(QHttpServerResponder&& responder, const FakeResponse& response)
{
    // The responder stays alive (its socket with it) while the body runs.
    m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
    QTcpSocket* socket = m_silent.back()->socket();
    ++m_openEndless;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { --m_openEndless; });
    // Written by hand because the body has no end and so no length to declare; chunked encoding
    // allows that.
    socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\nContent-Type: " + response.contentType
                  + "\r\nTransfer-Encoding: chunked\r\n\r\n");
    if (response.endless == FakeResponse::EndlessBody::trickle) {
        // The timer is a child of the socket and dies with it, so it cannot write to a deleted
        // socket.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket] { writeChunk(*socket, " "); });
        timer->start(response.trickleIntervalMs);
        return;
    }
    // Flood: keep a little queued and top it up as the client reads.
    static const QByteArray piece(64 * 1024, ' ');
    // The limit is 4 * 65536 = 262144 queued bytes, about four pieces. Without it the loop would
    // fill memory, since writes only queue data until the event loop runs.
    auto topUp = [this, socket] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * piece.size())
            writeChunk(*socket, piece);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

void FakeWebServer::writeChunk(QTcpSocket& socket, const QByteArray& bytes)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    // A chunk is its size in hexadecimal, the bytes, and a line end: 65536 bytes are announced as
    // "10000".
    socket.write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    // Counts body bytes as they are queued, without the chunk framing; the client may not have
    // read them yet.
    m_endlessBytes += bytes.size();
}

QString FakeWebServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// Registering a path again replaces its earlier handler.
void FakeWebServer::on(const QString& path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void FakeWebServer::on(const QString& path, FakeResponse response)
{
    on(path, [response](const RecordedRequest&) { return response; });
}

QList<RecordedRequest> FakeWebServer::requestsTo(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const auto& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool FakeWebServer::waitForRequests(int count, int timeoutMs) const
{
    // Counts requests to any path, and keeps events running while it waits so the server can
    // receive them.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

} // namespace halvane::test
