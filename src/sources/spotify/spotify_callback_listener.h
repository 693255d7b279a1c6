#pragma once

#include "platform/scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <optional>

class QTcpServer;

namespace halvane {

// The loopback listener that receives the browser's redirect at the end of a
// login. It listens on 127.0.0.1 only and answers only "GET /callback":
// - any other method or path gets a 404 page and the wait goes on;
// - a callback whose `state` is missing or differs from the expected one gets
//   the failure page and changes nothing;
// - the first callback with the expected state and a `code` or an `error`
//   is accepted: the listener stops accepting connections, answers (success
//   page for a code, failure page otherwise), and emits `callbackAccepted`.
//   Later requests are dropped.
// Each connection may send at most kMaxRequestBytes before the end of its
// request head and has kReadLimitMs to do so; otherwise it is dropped. A
// request that arrived with its connection is read as the connection is
// accepted. At most kMaxConnections wait at once: a new one pushes out the
// oldest, so idle connections cannot keep the browser's callback out. When
// the process runs out of file descriptors, fewer wait: one descriptor is
// kept free for the next connection by pushing out the oldest, so idle
// connections cannot hold the descriptors while the callback waits in the
// queue. When a connection still cannot be accepted, the oldest waiting one
// is pushed out and accepting goes on at once; with none waiting, accepting
// resumes after kAcceptRetryMs.
class SpotifyCallbackListener final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRequestBytes = 8192;
    static constexpr int kReadLimitMs = 10'000;
    static constexpr int kMaxConnections = 16;
    static constexpr int kAcceptRetryMs = 250;

    explicit SpotifyCallbackListener(Scheduler& scheduler, QObject* parent = nullptr);
    ~SpotifyCallbackListener() override;

    // Starts listening on 127.0.0.1:`port` (0: any free port) for a callback
    // that carries `expectedState`. False, with `errorString`, when the port
    // cannot be bound.
    bool listen(quint16 port, const QString& expectedState);
    QString errorString() const { return m_errorString; }
    quint16 port() const;
    bool isListening() const;

    // Stops accepting and drops open connections; no signal follows.
    void close();

Q_SIGNALS:
    // The browser came back with the expected state: a code, or an error text
    // (absent when the service named none).
    void callbackAccepted(std::optional<QString> code, std::optional<QString> error);

private:
    struct Connection {
        QByteArray buffer;
        TimerHandle* deadline = nullptr;
        quint64 order = 0;   // accepted as the order-th connection
    };

    void accept();
    void acceptFailed(QAbstractSocket::SocketError error);
    void keepDescriptorFree();
    void retryAccepting();
    // Drops the connection accepted first; false when none waits.
    bool dropOldest();
    void read(QTcpSocket* socket);
    void drop(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& message);
    void handleRequest(QTcpSocket* socket, const QByteArray& head);

    Scheduler& m_scheduler;
    QTcpServer* m_server;
    QString m_expectedState;
    QString m_errorString;
    bool m_accepted = false;
    QHash<QTcpSocket*, Connection> m_connections;
    quint64 m_accepts = 0;
    TimerHandle m_acceptRetry;
};

} // namespace halvane
