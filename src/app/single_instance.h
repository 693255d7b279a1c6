#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace halvane {

// One running application per user. The instance is the process that holds
// the instance lock (an exclusive lock on a file beside the socket, held
// until the process ends, however it ends), never one that merely found no
// answer: a stopped or busy instance still holds its lock. The holder alone
// creates and removes the socket, on which it listens for later launches;
// only its user may open it. A later launch asks it to reopen (show the
// record shop) and then ends.
//
// The socket and its lock sit in a folder of the user's own: the runtime
// folder, or without one a folder made for them in the cache folder. Before
// the lock is taken the folder is checked: a folder (not a link) owned by
// this user that nobody else may read, write or enter; the lock file a
// regular file of this user. Anything else is refused, never used: another
// user could hold or replace the lock there.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // How long a later launch waits for the first instance's answer.
    static constexpr int kAnswerTimeoutMs = 1500;
    static constexpr qint64 kMaxRequestBytes = 64;
    static inline const QByteArray kReopenRequest = QByteArrayLiteral("reopen\n");
    static inline const QByteArray kReopenAnswer = QByteArrayLiteral("ok\n");

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    // Stops listening (removing the socket) before the lock goes.
    ~SingleInstance() override;

    // The user's socket: in the user's runtime folder when there is one,
    // else in "instance" in the application's cache folder.
    static QString defaultServerName();
    // The lock file of a socket: the socket's file with ".lock" added.
    static QString lockFileName(const QString& serverName);

    enum class Lock {
        taken,      // this process is the instance now
        held,       // another process is the instance
        unusable,   // no lock to go by (the reason is logged): no instance can be told apart
    };
    // Takes the instance lock without waiting, making its folder (mode 0700)
    // when missing; once taken it stays taken.
    Lock takeLock();

    enum class ReopenAnswer {
        reopened,    // a running instance answered
        noInstance,  // nobody listens (an instance may still be starting)
        noAnswer,    // an instance took the request but did not answer in time
    };

    // Asks a running instance to reopen.
    ReopenAnswer askRunningInstanceToReopen() const;

    // Starts answering later launches, in the place of any socket left
    // behind by an instance that ended. Only with the lock taken: false
    // without it, or when listening failed.
    bool listen();

    // Takes the lock or hands this launch over to the running instance: none
    // when this process is the instance now, otherwise the exit status of
    // this launch (0 when the running instance reopened; 1 when it did not
    // answer, or when there is no lock to go by: a launch never runs
    // unlocked). Says why on the log when it ends the launch.
    std::optional<int> exitStatusUnlessTheInstance();

Q_SIGNALS:
    void reopenRequested();

private:
    void handleConnection(QLocalSocket* socket);

    QString m_serverName;
    int m_lockFd = -1;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace halvane
