/*
 * Follows one media player on the session bus, turning its properties into a live track and
 * commands into calls to it. A reading runs from fetchNowPlaying() through followPlayers(),
 * connectedBus() and readPlayers() to liveTrack(), and stores the chosen player with the time it
 * was read. send() works from that stored state alone, so it does nothing before a reading has
 * found a player. m_mutex guards the shared state and is not held across bus calls or file reads;
 * m_connecting is held while a connection attempt blocks, and is taken before m_mutex.
 */
#include "playback/mpris_now_playing.h"

#include "media/cover_image_loader.h"
#include "media/image_completeness.h"
#include "platform/bounded_file.h"
#include "platform/heap_retention.h"
#include "platform/native_path.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/logging.h"
#include "platform/session_bus.h"
#include "playback/media_control_payload.h"
#include "playback/system_media_bridge.h"

#include <QBuffer>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImageReader>
#include <QUrl>

#include <limits>

#include <sys/stat.h>

namespace halvane {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage propertiesCall(const QString& busName, const QString& interface)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName, kObjectPath, kPropertiesInterface,
                                                          QStringLiteral("GetAll"));
    message << interface;
    return message;
}

QDBusMessage playerCall(const QString& busName, const QString& method)
{
    return QDBusMessage::createMethodCall(busName, kObjectPath, QString::fromLatin1(MprisNowPlaying::kPlayerInterface),
                                          method);
}

// The asks of one player in one reading.
struct PlayerAsks {
    QString busName;
    QDBusPendingCall player;
    QDBusPendingCall root;
    QDBusPendingCall processId;
};

// Blocks until the reply or its time limit. A failed call gives an empty map, so a caller that
// must tell failure from "no properties" tests the call itself afterwards.
QVariantMap propertiesOf(QDBusPendingCall& call)
{
    call.waitForFinished();
    const QDBusPendingReply<QVariantMap> reply(call);
    return reply.isValid() ? reply.value() : QVariantMap();
}

std::optional<qint64> processIdOf(QDBusPendingCall& call)
{
    call.waitForFinished();
    const QDBusPendingReply<uint> reply(call);
    return reply.isValid() ? std::optional<qint64>(reply.value()) : std::nullopt;
}

// An object path as D-Bus spells them: "/" or "/"-separated runs of [A-Za-z0-9_].
bool isObjectPath(const QString& path)
{
    if (!path.startsWith(u'/'))
        return false;
    if (path.size() == 1)
        return true;
    // True at the start and after each slash, which catches empty elements: "/a//b" fails inside
    // the loop, "/a/" at the final return.
    bool afterSlash = true;
    for (const QChar c : QStringView(path).mid(1)) {
        if (c == u'/') {
            if (afterSlash)
                return false;
            afterSlash = true;
            continue;
        }
        // isLetterOrNumber() alone would let letters such as é through, hence the ASCII bound
        // before it.
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
        afterSlash = false;
    }
    return !afterSlash;
}

// MPRIS counts in microseconds, the payload in seconds: 215000000 becomes 215.0. A missing value
// stays missing rather than becoming zero.
std::optional<double> seconds(const std::optional<qint64>& microseconds)
{
    return microseconds ? std::optional<double>(double(*microseconds) / 1e6) : std::nullopt;
}

} // namespace

MprisNowPlaying::MprisNowPlaying(BusConnector connect, Clock& clock, qint64 ownProcessId)
    : m_connect(std::move(connect))
    , m_clock(clock)
    , m_ownProcessId(ownProcessId)
{
}

// Each attempt returns this same connection, so once it is lost a later reading does not reopen
// it.
MprisNowPlaying::MprisNowPlaying(QDBusConnection bus, Clock& clock, qint64 ownProcessId)
    : MprisNowPlaying([bus] { return bus; }, clock, ownProcessId)
{
}

MprisNowPlaying::BusConnector MprisNowPlaying::sessionBus(const QString& connectionName)
{
    return [connectionName] {
        // connectToBus() returns an existing connection of the same name, so without this a retry
        // would get the lost one back.
        QDBusConnection::disconnectFromBus(connectionName);
        const QString address = SessionBus::environmentAddress();
        if (address.isEmpty())
            return QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        // A bus that takes the connection but answers nothing would hold the
        // connection attempt, and with it every other D-Bus user of the
        // process, for as long as it stays silent.
        if (!SessionBus::answers(address))
            return QDBusConnection(connectionName);
        return QDBusConnection::connectToBus(address, connectionName);
    };
}

std::optional<QDBusConnection> MprisNowPlaying::connectedBus()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_bus && m_bus->isConnected())
            return m_bus;
    }
    // Readings that come meanwhile wait for this attempt, then use its connection.
    QMutexLocker attempt(&m_connecting);
    {
        // Another reading may have connected while this one waited for m_connecting. Without this
        // second look each waiter would make a new connection in turn, closing the one just made
        // when the connector is sessionBus().
        QMutexLocker lock(&m_mutex);
        if (m_bus && m_bus->isConnected())
            return m_bus;
    }
    QDBusConnection bus = m_connect();
    // A connector reports failure by returning a connection that is not open. m_bus is left as it
    // was, so the next reading tries again.
    if (!bus.isConnected()) {
        qCDebug(lcPlayback, "No session bus for MPRIS: %s", qUtf8Printable(bus.lastError().message()));
        return std::nullopt;
    }
    QMutexLocker lock(&m_mutex);
    m_bus = bus;
    return bus;
}

bool MprisNowPlaying::isAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_followed.has_value();
}

QString MprisNowPlaying::followedPlayer() const
{
    QMutexLocker lock(&m_mutex);
    return m_followed ? m_followed->reading.busName : QString();
}

QStringList MprisNowPlaying::playerNames(const QDBusConnection& bus) const
{
    const QDBusMessage list = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("ListNames"));
    // This call is waited for before any player is asked, which is why a reading can take two
    // limits: 1000 ms here and 1000 ms for the players.
    const QDBusMessage reply = bus.call(list, QDBus::Block, kReadTimeLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QStringList names = reply.arguments().constFirst().toStringList();
    // The bus lists all its connections, unique names such as ":1.42" included; the prefix picks
    // out the players.
    names.removeIf([](const QString& name) { return !name.startsWith(kPlayerPrefix); });
    return names;
}

QList<MprisPlayerReading> MprisNowPlaying::readPlayers(const QDBusConnection& bus) const
{
    // Every player is asked at once; the waits below overlap.
    QList<PlayerAsks> asks;
    for (const QString& name : playerNames(bus)) {
        QDBusMessage processId = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                                QStringLiteral("GetConnectionUnixProcessID"));
        processId << name;
        // Three asks per player, all sent before the first wait: nine asks to three silent players
        // still cost about one limit, not nine.
        asks.append({name, bus.asyncCall(propertiesCall(name, QString::fromLatin1(kPlayerInterface)), kReadTimeLimitMs),
                     bus.asyncCall(propertiesCall(name, kRootInterface), kReadTimeLimitMs),
                     bus.asyncCall(processId, kReadTimeLimitMs)});
    }
    QList<MprisPlayerReading> players;
    for (PlayerAsks& ask : asks) {
        // A process id that could not be read compares unequal, so that player is kept.
        if (processIdOf(ask.processId) == m_ownProcessId)
            continue;
        const QVariantMap player = propertiesOf(ask.player);
        if (ask.player.isError())
            continue;   // gone, or no answer in time
        // A failed root ask only leaves its map empty; unlike a failed ask for the player's own
        // properties, it does not drop the player.
        players.append(MprisPlayerReading::read(ask.busName, player, propertiesOf(ask.root)));
    }
    return players;
}

std::optional<LiveTrack> MprisNowPlaying::fetchNowPlaying()
{
    bool heavy = false;
    std::optional<LiveTrack> live = followPlayers(&heavy);
    // The replies of a reading are gone by now: what a player sent in many
    // megabytes goes back to the system, not into this worker's keeping.
    if (heavy)
        HeapRetention::releaseThisThreadsFreedMemory();
    return live;
}

std::optional<LiveTrack> MprisNowPlaying::followPlayers(bool* heavy)
{
    const std::optional<QDBusConnection> bus = connectedBus();
    QList<MprisPlayerReading> players = bus ? readPlayers(*bus) : QList<MprisPlayerReading>();
    // Counted before the players without a track are removed, because their text was received as
    // well.
    qsizetype characters = 0;
    for (const MprisPlayerReading& player : players)
        characters += player.metadataChars;
    *heavy = characters > kHeavyReadingChars;
    // A player that names no track is not followed: what is shown and what
    // the commands reach stay one player.
    players.removeIf([](const MprisPlayerReading& player) { return !player.hasTrack(); });
    const QDateTime now = m_clock.now();
    std::optional<MprisPlayerReading> chosen;
    {
        QMutexLocker lock(&m_mutex);
        chosen = m_choice.choose(players);
        // With no player chosen this clears the followed one, so isAvailable() turns false and
        // send() drops commands. It is set under the same lock as the choice, so readings on two
        // threads cannot mix their results.
        m_followed = chosen ? std::optional<Followed>(Followed{*chosen, now}) : std::nullopt;
    }
    if (!chosen)
        return std::nullopt;
    return liveTrack(*chosen, now);
}

// Fills the same payload a media-control report decodes to, so both sources go through the same
// conversion in SystemMediaBridge.
std::optional<LiveTrack> MprisNowPlaying::liveTrack(const MprisPlayerReading& player, const QDateTime& now)
{
    MediaControlPayload payload;
    payload.title = player.title;
    payload.artist = player.artist;
    payload.album = player.album;
    payload.playing = player.isPlaying();
    payload.duration = seconds(player.lengthUs);
    payload.elapsedTime = seconds(player.positionUs);   // read just now: no time to carry it over
    payload.playbackRate = player.rate;
    payload.bundleIdentifier = player.playerIdentifier();
    std::optional<LiveTrack> live = SystemMediaBridge::liveTrack(payload, now);
    if (!live || !player.artUrl)
        return live;
    const QUrl address(*player.artUrl, QUrl::StrictMode);
    // A file is read now and travels as bytes, while a web address is only passed on. An address
    // of another kind adds no cover.
    if (address.isLocalFile())
        live->track.artworkData = cachedCoverFileBytes(*player.artUrl);
    else if (HttpClient::isWebUrl(address))
        live->track.artworkURL = address;
    return live;
}

std::optional<QByteArray> MprisNowPlaying::coverFileBytes(const QString& fileAddress)
{
    const QUrl address(fileAddress, QUrl::StrictMode);
    if (!address.isLocalFile())
        return std::nullopt;
    std::optional<QByteArray> bytes = BoundedFile::read(NativePath::fromFileUrl(address), CoverImageLoader::kMaximumFileBytes);
    // A picture the player is still writing is no cover yet.
    if (!bytes || !ImageCompleteness::isComplete(*bytes))
        return std::nullopt;
    // The buffer works on the bytes in place, so they must not change while the reader is in use.
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture whose size cannot be told, or is empty, counts as no cover.
    if (!reader.canRead() || !reader.size().isValid() || reader.size().isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> MprisNowPlaying::cachedCoverFileBytes(const QString& fileAddress)
{
    const QByteArray path = NativePath::encode(NativePath::fromFileUrl(QUrl(fileAddress, QUrl::StrictMode)));
    struct stat status {};
    // Taken before the file is read: if the file changes in between, the older size and time are
    // stored, no longer match at the next reading, and the file is read again.
    const bool found = ::stat(path.constData(), &status) == 0;
    const qint64 size = found ? qint64(status.st_size) : -1;
    // Nanoseconds keep two writes within one second apart: 5 s and 20 ns give 5000000020.
    const qint64 modifiedNs = found ? qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec : -1;
    {
        QMutexLocker lock(&m_mutex);
        // A stored failure is returned as well, so a half-written picture is tried again only once
        // its size or time changes. A file that stat() cannot find is not answered from the store.
        if (found && m_lastCover.address == fileAddress && m_lastCover.size == size
            && m_lastCover.modifiedNs == modifiedNs)
            return m_lastCover.bytes;
    }
    // Read without the lock, so a slow disk does not hold up send(). Two readings may both read
    // the file; the later one to finish is kept.
    std::optional<QByteArray> bytes = coverFileBytes(fileAddress);
    QMutexLocker lock(&m_mutex);
    m_lastCover = CoverFile{fileAddress, size, modifiedNs, bytes};
    return bytes;
}

void MprisNowPlaying::send(const QStringList& arguments)
{
    // Copied under the lock and used after it, so a reading that switches players meanwhile does
    // not change where this command goes.
    std::optional<Followed> followed;
    std::optional<QDBusConnection> bus;
    {
        QMutexLocker lock(&m_mutex);
        followed = m_followed;
        bus = m_bus;
    }
    if (!followed || !bus || arguments.isEmpty())
        return;
    static const QHash<QString, QString> methods{
        {QStringLiteral("toggle-play-pause"), QStringLiteral("PlayPause")},
        {QStringLiteral("play"), QStringLiteral("Play")},
        {QStringLiteral("pause"), QStringLiteral("Pause")},
        {QStringLiteral("previous-track"), QStringLiteral("Previous")},
        {QStringLiteral("next-track"), QStringLiteral("Next")},
    };
    const QString& command = arguments.constFirst();
    // Further arguments to these commands are ignored; only "seek" uses one.
    if (const auto method = methods.constFind(command); method != methods.cend()) {
        call(*bus, playerCall(followed->reading.busName, *method));
        return;
    }
    bool isNumber = false;
    // A missing second argument reads as an empty string and fails the conversion. "90" is
    // accepted, "90.5" is not.
    const qint64 target = arguments.value(1).toLongLong(&isNumber);
    if (command == QLatin1String("seek") && isNumber && arguments.size() == 2)
        call(*bus, seekCall(*followed, target));
}

QDBusMessage MprisNowPlaying::seekCall(const Followed& followed, qint64 secondsTarget) const
{
    // Bounded before the multiplication, so it cannot overflow: 90 becomes 90000000 and -5 becomes
    // 0.
    const qint64 targetUs = qBound<qint64>(0, secondsTarget, std::numeric_limits<qint64>::max() / 1'000'000) * 1'000'000;
    const MprisPlayerReading& player = followed.reading;
    // SetPosition is preferred because it names the track: by the MPRIS standard a player that has
    // moved on to another track ignores it. The id comes from the player, so its form is checked
    // before it is sent as an object path.
    if (player.trackId && isObjectPath(*player.trackId)) {
        QDBusMessage message = playerCall(player.busName, QStringLiteral("SetPosition"));
        // D-Bus matches arguments by type, so the id must go as an object path and the target as a
        // 64-bit integer, not as a string or a double.
        message << QVariant::fromValue(QDBusObjectPath(*player.trackId)) << QVariant::fromValue(targetUs);
        return message;
    }
    // Without a track id only a move by an offset from where it is now.
    double position = double(player.positionUs.value_or(0));
    // Carries the position from the reading to now, one millisecond at rate 1 being 1000
    // microseconds: read at 60 s and 2000 ms old, it becomes 62000000. A clock that was set back
    // counts as no time passed, and a paused player stays where it was read.
    if (player.isPlaying())
        position += player.rate.value_or(1) * 1000.0 * double(qMax<qint64>(0, followed.readAt.msecsTo(m_clock.now())));
    QDBusMessage message = playerCall(player.busName, QStringLiteral("Seek"));
    // The offset is signed: from 62 s, a target of 90 s sends 28000000 and a target of 30 s sends
    // -32000000.
    message << QVariant::fromValue(qint64(double(targetUs) - position));
    return message;
}

void MprisNowPlaying::call(const QDBusConnection& bus, QDBusMessage message)
{
    const QString what = message.service() + u' ' + message.member();
    // The watcher has no parent and deletes itself in its finished handler, whether or not the
    // call failed. A failure is only logged; the caller of send() does not learn of it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kCommandTimeLimitMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, what] {
        if (watcher->isError())
            qCDebug(lcPlayback, "MPRIS %s failed: %s", qUtf8Printable(what), qUtf8Printable(watcher->error().message()));
        watcher->deleteLater();
    });
}

} // namespace halvane
