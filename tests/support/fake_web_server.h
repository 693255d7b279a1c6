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
// open without an answer (a peer that never replies).
struct FakeResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool respond = true;
    QList<std::pair<QByteArray, QByteArray>> headers = {};   // sent besides the content type

    static FakeResponse json(const QByteArray& body, int status = 200) { return {status, body}; }
    static FakeResponse silence() { return {200, {}, {}, false}; }
    static FakeResponse redirect(int status, const QString& location)
    {
        return {status, {}, "text/plain", true, {{"Location", location.toUtf8()}}};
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

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers;
    QList<RecordedRequest> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
};

} // namespace halvane::test
