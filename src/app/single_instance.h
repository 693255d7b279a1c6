#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace halvane {

// One running application per user. The first instance listens on a local
// socket that only its user may open; a later launch asks it to reopen (show
// the record shop) and then ends.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // How long a later launch waits for the first instance's answer.
    static constexpr int kAnswerTimeoutMs = 1500;
    static constexpr qint64 kMaxRequestBytes = 64;
    static inline const QByteArray kReopenRequest = QByteArrayLiteral("reopen\n");
    static inline const QByteArray kReopenAnswer = QByteArrayLiteral("ok\n");

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's socket: in the user's runtime folder when there is one.
    static QString defaultServerName();

    enum class ReopenAnswer {
        reopened,    // a running instance answered
        noInstance,  // nobody listens: this launch becomes the instance
        noAnswer,    // an instance took the request but did not answer in time
    };

    // Asks a running instance to reopen.
    ReopenAnswer askRunningInstanceToReopen() const;

    // Starts answering later launches; a socket left behind by an instance
    // that no longer runs is replaced (only after `noInstance`: a socket
    // that took a request belongs to a running, busy instance). False when
    // listening failed.
    bool listen();

Q_SIGNALS:
    void reopenRequested();

private:
    void handleConnection(QLocalSocket* socket);

    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace halvane
