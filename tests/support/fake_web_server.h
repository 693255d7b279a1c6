#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <utility>
#include <memory>
#include <vector>

class QHttpServerResponder;
class QTcpSocket;

namespace halvane::test {

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QString rawPath;   // as sent, percent-encodings kept
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;   // names lower-cased
    QByteArray body;
};

// What the fake server answers. `respond == false` keeps the connection
// open without an answer (a peer that never replies). A body that never
// ends is sent in chunked framing with no length: `flood` sends chunks as
// fast as the connection takes them, `trickle` one byte every
// `trickleIntervalMs` of real time (the peer's own clock).
struct FakeResponse {
    enum class EndlessBody { none, flood, trickle };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool respond = true;
    QList<std::pair<QByteArray, QByteArray>> headers = {};   // sent besides the content type
    EndlessBody endless = EndlessBody::none;
    int trickleIntervalMs = 0;

    static FakeResponse json(const QByteArray& body, int status = 200) { return {status, body}; }
    static FakeResponse silence() { return {200, {}, {}, false}; }
    static FakeResponse redirect(int status, const QString& location)
    {
        return {status, {}, "text/plain", true, {{"Location", location.toUtf8()}}};
    }
    static FakeResponse endlessChunks() { return {200, {}, "application/json", true, {}, EndlessBody::flood}; }
    static FakeResponse trickle(int intervalMs)
    {
        return {200, {}, "application/json", true, {}, EndlessBody::trickle, intervalMs};
    }
};

// A web peer on 127.0.0.1: records every request and answers what the test
// scripted for its path (or 404).
class FakeWebServer {
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    FakeWebServer();
    ~FakeWebServer();

    // "http://127.0.0.1:<port>", for HALVANE_ENDPOINT_* variables.
    QString baseUrl() const;

    void on(const QString& path, Handler handler);
    void on(const QString& path, FakeResponse response);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;

    // Spins the event loop until `count` requests arrived or `timeoutMs` passed.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    // Body bytes written so far by endless bodies, framing not counted: an
    // upper bound of what the clients received of them.
    qint64 endlessBytesSent() const { return m_endlessBytes; }
    // Endless bodies whose client has not closed the connection yet.
    int openEndlessBodies() const { return m_openEndless; }

private:
    void startEndlessBody(QHttpServerResponder&& responder, const FakeResponse& response);
    void writeChunk(QTcpSocket& socket, const QByteArray& bytes);

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers;
    QList<RecordedRequest> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
    qint64 m_endlessBytes = 0;
    int m_openEndless = 0;
};

} // namespace halvane::test
