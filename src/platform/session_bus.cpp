#include "platform/session_bus.h"

#include "platform/logging.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringList>

#include <optional>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace halvane {

namespace {

// A Unix socket of a bus address: its path, and whether it is abstract.
struct UnixSocket {
    QByteArray path;
    bool abstract = false;
};

// The first Unix socket an address lists (entries split by ';', each
// "unix:key=value,..." with its values %-escaped).
std::optional<UnixSocket> unixSocketOf(const QString& address)
{
    for (const QString& entry : address.split(u';', Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("unix:")))
            continue;
        for (const QString& pair : entry.mid(5).split(u',', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            const QString key = pair.left(equals);
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
            if (equals > 0 && !value.isEmpty() && (key == QLatin1String("path") || key == QLatin1String("abstract")))
                return UnixSocket{value, key == QLatin1String("abstract")};
        }
    }
    return std::nullopt;
}

// Waits for `events` on `fd` until `deadline`.
bool await(int fd, short events, const QDeadlineTimer& deadline)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// Connects, sends the handshake's first line and waits for any answer.
bool socketAnswers(const UnixSocket& socketName, int timeLimitMs)
{
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const qsizetype offset = socketName.abstract ? 1 : 0;
    if (socketName.path.size() + offset >= qsizetype(sizeof(name.sun_path)))
        return false;
    std::memcpy(name.sun_path + offset, socketName.path.constData(), size_t(socketName.path.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + socketName.path.size()
                                       + (socketName.abstract ? 0 : 1));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const QDeadlineTimer deadline(timeLimitMs);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&name), length) == 0
        || (errno == EINPROGRESS && await(fd, POLLOUT, deadline))) {
        // A nul byte, then the authentication the daemon asks of local
        // clients: our user id in hexadecimal digits of its decimal text.
        const QByteArray hello = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex()
                                 + "\r\n";
        if (::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) == hello.size()
            && await(fd, POLLIN, deadline)) {
            char reply[64];
            answered = ::recv(fd, reply, sizeof reply, 0) > 0;
        }
    }
    ::close(fd);
    return answered;
}

} // namespace

QString SessionBus::environmentAddress()
{
    const QString named = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty())
        return named;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return QStringLiteral("unix:path=") + QString::fromUtf8(socket.toUtf8().toPercentEncoding("/", "~"));
    return {};
}

bool SessionBus::answers(const QString& address, int timeLimitMs)
{
    const std::optional<UnixSocket> socket = unixSocketOf(address);
    return !socket || socketAnswers(*socket, timeLimitMs);
}

bool SessionBus::keepQtOffASilentBus()
{
    const QString address = environmentAddress();
    if (address.isEmpty() || answers(address))
        return true;
    qCWarning(lcApp, "The session bus does not answer: the system's players join once it does");
    const QByteArray named = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool wasNamed = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    // An address of no transport fails at once, and Qt keeps its first
    // connection to the session bus, failed or not, for the whole run.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "halvane-no-bus:");
    QDBusConnection::sessionBus();
    if (wasNamed)
        qputenv("DBUS_SESSION_BUS_ADDRESS", named);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    return false;
}

} // namespace halvane
