#include "app/single_instance.h"

#include "platform/app_paths.h"
#include "platform/logging.h"
#include "platform/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

SingleInstance::SingleInstance(QString lockFile, QString serverName, QObject* parent)
    : QObject(parent)
    , m_lockFile(std::move(lockFile))
    , m_serverName(std::move(serverName))
{
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : SingleInstance(lockFileName(serverName), serverName, parent)
{
}

SingleInstance::~SingleInstance()
{
    m_server.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

namespace {

constexpr mode_t kOthersModeBits = S_IRWXG | S_IRWXO;
constexpr mode_t kOthersWriteBits = S_IWGRP | S_IWOTH;
// Far above any socket path (the system allows 108 bytes).
constexpr qsizetype kMaxNamedBytes = 4096;

// Where QLocalServer puts the socket of `serverName`: a bare name goes into
// the temporary folder.
QString socketPath(const QString& serverName)
{
    return QDir::isAbsolutePath(serverName) ? serverName : QDir(QDir::tempPath()).filePath(serverName);
}

// Why the folder at `path` is not one of this user's own (a folder, not a
// link, owned by this user, closed to everyone else); empty when it is.
QString whyNotOwnFolder(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return QString::fromLocal8Bit(strerror(errno));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("it is not a folder (a link or a file is there)");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(status.st_uid);
    if ((status.st_mode & kOthersModeBits) != 0)
        return QStringLiteral("other users have access to it (mode %1)").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

// Whether `gid` is this user's private group: named after the user and
// listing no other member, as systems that give each user a group of their
// own make it (where homes are often group-writable).
bool isOwnPrivateGroup(gid_t gid)
{
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_gid != gid)
        return false;
    const QByteArray userName(user->pw_name);
    const group* entry = ::getgrgid(gid);
    if (entry == nullptr || userName != entry->gr_name)
        return false;
    for (char** member = entry->gr_mem; *member != nullptr; ++member) {
        if (userName != *member)
            return false;
    }
    return true;
}

// Why another user could change the folder at `path`, a real path without
// links, that is rename or replace what is in it: empty when only this user
// or the system can (it belongs to one of them, and others may write to it
// only when it is sticky, which keeps them to their own entries, or when its
// group is the user's private one).
QString whyOthersMayChange(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return QString::fromLocal8Bit(strerror(errno));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("it is not a folder");
    if (status.st_uid != 0 && status.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(status.st_uid);
    mode_t othersWrite = status.st_mode & kOthersWriteBits;
    if (isOwnPrivateGroup(status.st_gid))
        othersWrite &= ~S_IWGRP;
    if (othersWrite != 0 && (status.st_mode & S_ISVTX) == 0)
        return QStringLiteral("other users may write to it (mode %1)").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

QByteArray parentFolder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Why another user could move `folder` (absolute and clean) or what is in
// it away; empty when nobody but this user or the system can. Checked are
// the folders a look-up of `folder` reads names from, links followed: the
// real folder of each step of its path, and every folder above that one.
QString whyOthersMayChangeAbove(const QByteArray& folder)
{
    QList<QByteArray> steps{QByteArrayLiteral("/")};
    for (qsizetype i = 1; i < folder.size(); ++i) {
        if (folder.at(i) == '/')
            steps.append(folder.left(i));
    }
    QSet<QByteArray> checked;
    for (const QByteArray& step : steps) {
        char real[PATH_MAX];
        if (::realpath(step.constData(), real) == nullptr)
            return QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(step), QString::fromLocal8Bit(strerror(errno)));
        for (QByteArray above(real);; above = parentFolder(above)) {
            if (!checked.contains(above)) {
                checked.insert(above);
                const QString why = whyOthersMayChange(above);
                if (!why.isEmpty())
                    return QStringLiteral("the folder %1 above it may be changed by others: %2")
                        .arg(QString::fromLocal8Bit(above), why);
            }
            if (above == "/")
                break;
        }
    }
    return {};
}

// Makes the folder of the instance lock (mode 0700, its parents as usual)
// when it is missing; true when it is then one of this user's own. Logs why
// not.
bool ensureOwnFolder(const QString& folder)
{
    const QByteArray path = NativePath::encode(folder);
    QDir().mkpath(QFileInfo(folder).path());
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        qCWarning(lcApp, "cannot make the folder %s for the instance lock: %s", path.constData(), strerror(errno));
        return false;
    }
    QString why = whyNotOwnFolder(path);
    if (why.isEmpty())
        why = whyOthersMayChangeAbove(path);
    if (!why.isEmpty()) {
        qCWarning(lcApp, "not using the folder %s for the instance lock: %s", path.constData(), qUtf8Printable(why));
        return false;
    }
    return true;
}

} // namespace

QString SingleInstance::defaultServerName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString why = whyNotOwnFolder(NativePath::encode(runtime));
        if (why.isEmpty())
            return QDir(runtime).filePath(QStringLiteral("halvane.socket"));
        qCInfo(lcApp, "not using the runtime folder %s for the socket: %s", qUtf8Printable(runtime),
               qUtf8Printable(why));
    }
    return QDir(AppPaths::cachesDir()).filePath(QStringLiteral("instance/halvane.socket"));
}

QString SingleInstance::defaultLockFile()
{
    return QDir(AppPaths::cachesDir()).filePath(QStringLiteral("instance/halvane.lock"));
}

QString SingleInstance::lockFileName(const QString& serverName)
{
    return socketPath(serverName) + QStringLiteral(".lock");
}

SingleInstance::Lock SingleInstance::takeLock()
{
    if (m_lockFd >= 0)
        return Lock::taken;
    const QFileInfo lockFile(m_lockFile);
    if (!ensureOwnFolder(lockFile.absolutePath()))
        return Lock::unusable;
    const QByteArray path = NativePath::encode(lockFile.absoluteFilePath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcApp, "cannot open the instance lock %s: %s", path.constData(), strerror(errno));
        return Lock::unusable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        qCWarning(lcApp, "not using the instance lock %s: it is not a file of this user's own", path.constData());
        ::close(fd);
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
    // Later launches find the socket through the lock, wherever this launch
    // put it.
    const QByteArray named = QFile::encodeName(socketPath(m_serverName)) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, named.constData(), size_t(named.size()), 0) != named.size())
        qCWarning(lcApp, "cannot name the socket in the instance lock %s: %s", path.constData(), strerror(errno));
    return Lock::taken;
}

QString SingleInstance::serverNamedByTheLock() const
{
    const int fd = ::open(NativePath::encode(m_lockFile).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return m_serverName;
    struct stat status {};
    QByteArray named(kMaxNamedBytes, Qt::Uninitialized);
    ssize_t got = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
        do {
            got = ::pread(fd, named.data(), size_t(named.size()), 0);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    // Only a whole name counts: one the holder is still writing does not.
    const qsizetype end = got > 0 ? named.left(got).indexOf('\n') : -1;
    if (end <= 0 || named.at(0) != '/')
        return m_serverName;
    return QFile::decodeName(named.left(end));
}

std::optional<int> SingleInstance::exitStatusUnlessTheInstance()
{
    const Lock lock = takeLock();
    if (lock == Lock::taken)
        return std::nullopt;
    // Without a lock to go by, no launch can tell whether another runs, and
    // the socket beside an unusable lock is not to be trusted either.
    if (lock == Lock::unusable) {
        qCWarning(lcApp, "Halvane does not start: without its instance lock it cannot tell whether it already runs");
        return 1;
    }
    // With the lock held elsewhere, another process is the instance even when
    // it cannot answer now (stopped, busy or still starting): this launch
    // never becomes a second.
    if (askRunningInstanceToReopen() == ReopenAnswer::reopened) {
        qCInfo(lcApp, "Halvane already runs: its record shop was brought forward");
        return 0;
    }
    qCWarning(lcApp, "Halvane already runs but did not answer in time; try again in a moment");
    return 1;
}

SingleInstance::ReopenAnswer SingleInstance::askRunningInstanceToReopen() const
{
    QLocalSocket socket;
    socket.connectToServer(serverNamedByTheLock());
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
