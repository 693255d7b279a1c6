#include "app/single_instance.h"

#include "platform/logging.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace halvane {

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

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
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // Nobody answered on it (the caller asked first): a stale socket.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            qCWarning(lcApp, "cannot listen for reopen requests: %s", qUtf8Printable(m_server->errorString()));
            return false;
        }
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
