#include "sources/spotify/spotify_callback_listener.h"

#include "sources/spotify/spotify_callback_page.h"

#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace halvane {

namespace {

const QString kCallbackPath = QStringLiteral("/callback");

struct CallbackQuery {
    std::optional<QString> code;
    std::optional<QString> error;
    std::optional<QString> state;
};

// The first value of each item; "+" stays as it is.
CallbackQuery parseQuery(const QUrl& url)
{
    CallbackQuery query;
    const QUrlQuery items(url);
    const auto value = [&items](const QString& key) -> std::optional<QString> {
        if (!items.hasQueryItem(key))
            return std::nullopt;
        return items.queryItemValue(key, QUrl::FullyDecoded);
    };
    query.code = value(QStringLiteral("code"));
    query.error = value(QStringLiteral("error"));
    query.state = value(QStringLiteral("state"));
    return query;
}

} // namespace

SpotifyCallbackListener::SpotifyCallbackListener(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_server(new QTcpServer(this))
    , m_acceptRetry(scheduler)
{
    connect(m_server, &QTcpServer::newConnection, this, &SpotifyCallbackListener::accept);
    // A failed accept pauses the server; it stays paused unless resumed.
    connect(m_server, &QTcpServer::acceptError, this, &SpotifyCallbackListener::acceptFailed);
}

SpotifyCallbackListener::~SpotifyCallbackListener()
{
    close();
}

bool SpotifyCallbackListener::listen(quint16 port, const QString& expectedState)
{
    m_expectedState = expectedState;
    m_accepted = false;
    if (m_server->listen(QHostAddress::LocalHost, port))
        return true;
    m_errorString = m_server->errorString();
    return false;
}

quint16 SpotifyCallbackListener::port() const
{
    return m_server->serverPort();
}

bool SpotifyCallbackListener::isListening() const
{
    return m_server->isListening();
}

void SpotifyCallbackListener::close()
{
    m_acceptRetry.stop();
    m_server->close();
    const QList<QTcpSocket*> open = m_connections.keys();
    for (QTcpSocket* socket : open)
        drop(socket);
}

void SpotifyCallbackListener::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_accepted) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_connections.size() >= kMaxConnections)
            dropOldest();
        Connection& connection = m_connections[socket];
        connection.order = ++m_accepts;
        connection.deadline = new TimerHandle(m_scheduler);
        connection.deadline->startSingleShot(kReadLimitMs, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        keepDescriptorFree();
        // A request that came with the connection is read now, before later
        // connections can push this one out (readyRead would come only with
        // the next round of the event loop).
        socket->waitForReadyRead(0);
    }
}

void SpotifyCallbackListener::acceptFailed(QAbstractSocket::SocketError error)
{
    // Out of file descriptors: each waiting connection holds one. The oldest
    // gives its descriptor to the next in line at once, so a stream of idle
    // connections cannot keep the browser's callback waiting in the queue
    // while the descriptors stay taken.
    if (error == QAbstractSocket::SocketResourceError && m_server->isListening() && !m_accepted && dropOldest()) {
        m_server->resumeAccepting();
        return;
    }
    retryAccepting();
}

void SpotifyCallbackListener::keepDescriptorFree()
{
    // Each waiting connection holds a descriptor. When the last one is
    // taken, the next connection could not be accepted and would wait in
    // the queue behind idle ones for as long as they hold theirs: the oldest
    // waiting connection gives its descriptor back instead.
    const int probe = fcntl(int(m_server->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (probe >= 0) {
        ::close(probe);
        return;
    }
    if ((errno == EMFILE || errno == ENFILE) && m_connections.size() > 1)
        dropOldest();
}

void SpotifyCallbackListener::retryAccepting()
{
    m_acceptRetry.startSingleShot(kAcceptRetryMs, [this] {
        if (m_server->isListening() && !m_accepted)
            m_server->resumeAccepting();
    });
}

bool SpotifyCallbackListener::dropOldest()
{
    auto oldest = m_connections.end();
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (oldest == m_connections.end() || it->order < oldest->order)
            oldest = it;
    }
    if (oldest == m_connections.end())
        return false;
    drop(oldest.key());
    return true;
}

void SpotifyCallbackListener::read(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->read(kMaxRequestBytes + 1 - it->buffer.size());
    const qsizetype headEnd = it->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (it->buffer.size() > kMaxRequestBytes)
            drop(socket);
        return;
    }
    const QByteArray head = it->buffer.left(headEnd);
    delete it->deadline;
    it->deadline = nullptr;
    handleRequest(socket, head);
}

void SpotifyCallbackListener::handleRequest(QTcpSocket* socket, const QByteArray& head)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(head);
    if (decoder.hasError() || m_accepted) {
        drop(socket);
        return;
    }
    const QStringList fields = text.section(QStringLiteral("\r\n"), 0, 0).split(u' ');
    const QString target = fields.size() >= 2 ? fields.at(1) : QStringLiteral("/");
    const QUrl url(QStringLiteral("http://127.0.0.1") + target, QUrl::StrictMode);
    if (fields.at(0) != QLatin1String("GET") || !target.startsWith(u'/') || !url.isValid()
        || url.path() != kCallbackPath) {
        answer(socket, SpotifyCallbackPage::httpMessage(SpotifyCallbackPage::notFoundPage(), "404 Not Found"));
        return;
    }
    const CallbackQuery query = parseQuery(url);
    const bool stateMatches = query.state && *query.state == m_expectedState && !m_expectedState.isEmpty();
    if (!stateMatches || (!query.code && !query.error)) {
        answer(socket, SpotifyCallbackPage::httpMessage(
                           SpotifyCallbackPage::failurePage(query.error.value_or(QStringLiteral("cancelled")))));
        return;
    }
    // The first matching callback ends the wait: nothing more is accepted.
    m_accepted = true;
    m_server->close();
    answer(socket, SpotifyCallbackPage::httpMessage(
                       query.code ? SpotifyCallbackPage::successPage()
                                  : SpotifyCallbackPage::failurePage(query.error.value_or(QStringLiteral("cancelled")))));
    const QList<QTcpSocket*> others = m_connections.keys();
    for (QTcpSocket* other : others) {
        if (other != socket)
            drop(other);
    }
    Q_EMIT callbackAccepted(query.code, query.code ? std::nullopt : query.error);
}

void SpotifyCallbackListener::answer(QTcpSocket* socket, const QByteArray& message)
{
    // An answered connection leaves the listener's care: it closes itself
    // once the page is sent, also when the listener goes away meanwhile.
    const auto it = m_connections.find(socket);
    if (it != m_connections.end()) {
        delete it->deadline;
        m_connections.erase(it);
    }
    socket->disconnect(this);
    socket->setParent(nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kReadLimitMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(message);
    socket->disconnectFromHost();
}

void SpotifyCallbackListener::drop(QTcpSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    delete it->deadline;
    m_connections.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace halvane
