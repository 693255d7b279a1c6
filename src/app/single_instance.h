#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace halvane {

// One running application per home. The instance is the process that holds
// the instance lock (an exclusive lock on a file in the cache folder, held
// until the process ends, however it ends), never one that merely found no
// answer: a stopped or busy instance still holds its lock. The lock is in
// the same place for every launch on one home, with or without a runtime
// folder (a shell from su or ssh has none), and names the socket on which
// its holder listens for later launches; only the holder creates and removes
// the socket, and only its user may open it. A later launch asks it to
// reopen (show the record shop) and then ends.
//
// The lock sits in a folder of the user's own, and the socket in the
// runtime folder or, without one, beside the lock. Before the lock is taken
// its folder is checked: a folder (not a link) owned by this user that
// nobody else may read, write or enter; the lock file a regular file of this
// user; and every folder above it, links followed, one that only this user
// or the system may change (writable by others only when sticky). Anything
// else is refused, never used: another user could hold or replace the lock
// there, or move its folder away.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // How long a later launch waits for the first instance's answer.
    static constexpr int kAnswerTimeoutMs = 1500;
    static constexpr qint64 kMaxRequestBytes = 64;
    static inline const QByteArray kReopenRequest = QByteArrayLiteral("reopen\n");
    static inline const QByteArray kReopenAnswer = QByteArrayLiteral("ok\n");

    // The lock in `lockFile`; this process listens on `serverName` once it
    // holds it.
    SingleInstance(QString lockFile, QString serverName, QObject* parent = nullptr);
    // The lock beside the socket (lockFileName()).
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    // Stops listening (removing the socket) before the lock goes.
    ~SingleInstance() override;

    // The user's socket: in the user's runtime folder when there is one,
    // else in "instance" in the application's cache folder.
    static QString defaultServerName();
    // The user's lock: "instance/halvane.lock" in the application's cache
    // folder, wherever the launch comes from.
    static QString defaultLockFile();
    // A lock beside a socket: the socket's file with ".lock" added.
    static QString lockFileName(const QString& serverName);

    enum class Lock {
        taken,      // this process is the instance now
        held,       // another process is the instance
        unusable,   // no lock to go by (the reason is logged): no instance can be told apart
    };
    // Takes the instance lock without waiting, making its folder (mode 0700)
    // when missing, and writes the socket's name into it; once taken it
    // stays taken.
    Lock takeLock();

    enum class ReopenAnswer {
        reopened,    // a running instance answered
        noInstance,  // nobody listens (an instance may still be starting)
        noAnswer,    // an instance took the request but did not answer in time
    };

    // Asks a running instance to reopen, on the socket its lock names (this
    // launch's own socket when the lock names none yet).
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
    QString serverNamedByTheLock() const;

    QString m_lockFile;
    QString m_serverName;
    int m_lockFd = -1;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace halvane
