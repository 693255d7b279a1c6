#include "app/single_instance.h"

#include "platform/logging.h"

#include "platform/native_path.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace halvane {

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance()
{
    m_server.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::defaultServerName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("halvane.socket"));
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QStringLiteral("user");
    return QStringLiteral("halvane-") + user;
}

QString SingleInstance::lockFileName(const QString& serverName)
{
    // A bare name is a socket in the temporary folder, as QLocalServer puts it.
    const QString socket = QDir::isAbsolutePath(serverName) ? serverName : QDir(QDir::tempPath()).filePath(serverName);
    return socket + QStringLiteral(".lock");
}

SingleInstance::Lock SingleInstance::takeLock()
{
    if (m_lockFd >= 0)
        return Lock::taken;
    const QByteArray path = NativePath::encode(lockFileName(m_serverName));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcApp, "cannot open the instance lock %s: %s", path.constData(), strerror(errno));
        return Lock::unusable;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (!held)
            qCWarning(lcApp, "cannot take the instance lock %s: %s", path.constData(), strerror(errno));
        ::close(fd);
        return held ? Lock::held : Lock::unusable;
    }
    m_lockFd = fd;
    return Lock::taken;
}

SingleInstance::ReopenAnswer SingleInstance::askRunningInstanceToReopen() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return ReopenAnswer::noInstance;
    socket.write(kReopenRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return ReopenAnswer::noAnswer;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs))
            return ReopenAnswer::noAnswer;
    }
    return socket.readLine(kMaxRequestBytes) == kReopenAnswer ? ReopenAnswer::reopened : ReopenAnswer::noAnswer;
}

bool SingleInstance::listen()
{
    // Listening puts a fresh socket in the place of any file there, even of
    // a live instance's socket: only the lock's holder may, and for it
    // anything there was left behind by an instance that has ended.
    if (m_lockFd < 0) {
        qCWarning(lcApp, "not listening for reopen requests: this process does not hold the instance lock");
        return false;
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcApp, "cannot listen for reopen requests: %s", qUtf8Printable(m_server->errorString()));
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            handleConnection(socket);
    });
    return true;
}

void SingleInstance::handleConnection(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequestBytes)
                socket->abort();
            return;
        }
        const QByteArray request = socket->readLine(kMaxRequestBytes);
        const bool reopen = request == kReopenRequest;
        // The answer goes out before the shop is brought forward, which may
        // take a while, so the waiting launch is not left to time out.
        if (reopen) {
            socket->write(kReopenAnswer);
            socket->flush();
        }
        socket->disconnectFromServer();
        if (reopen)
            Q_EMIT reopenRequested();
    });
}

} // namespace halvane
