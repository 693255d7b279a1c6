#pragma once

#include "library/system_now_playing.h"
#include "playback/mpris_player_choice.h"
#include "playback/mpris_player_reading.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDateTime>
#include <QMutex>

#include <functional>
#include <optional>

namespace halvane {

class Clock;

// The system's now-playing centre on Linux: the MPRIS players on the D-Bus
// session bus. A reading asks every player at once (each ask with a time
// limit, so a player that never answers costs one limit, not a stall),
// follows one of them (MprisPlayerChoice; the application's own process, and
// a player that names no track, are never followed) and reports it as the
// media-control report would. The commands of that report go to the followed
// player as MPRIS calls that are never waited for. Without a bus connection, or with no player, it reports
// nothing and sends nothing. The bus is connected to by the first reading,
// on its worker thread, and again by a reading after the connection failed
// or was lost: a bus that does not answer holds up a reading, never the
// thread that builds or drives this object. Readings run on worker threads;
// commands on any.
class MprisNowPlaying final : public SystemNowPlaying {
public:
    static constexpr int kReadTimeLimitMs = 1000;      // each ask of one reading
    static constexpr int kCommandTimeLimitMs = 3000;   // each command
    static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

    // Makes a connection to the bus; it may block (a bus that does not
    // answer). Called on a reading's worker thread.
    using BusConnector = std::function<QDBusConnection()>;

    // `ownProcessId`: the process whose players are never followed.
    MprisNowPlaying(BusConnector connect, Clock& clock, qint64 ownProcessId);
    // An open connection (tests).
    MprisNowPlaying(QDBusConnection bus, Clock& clock, qint64 ownProcessId);

    // The connector of the user's session bus: the address the environment
    // names (else the default), under a connection name of its own that is
    // closed before each new attempt; a bus that does not answer in time
    // (SessionBus::answers) gives no connection.
    static BusConnector sessionBus(const QString& connectionName);

    // A player was followed at the last reading.
    bool isAvailable() const override;
    // "toggle-play-pause", "play", "pause", "previous-track", "next-track",
    // "seek" with whole seconds; others are dropped.
    void send(const QStringList& arguments) override;
    // The followed player's track; blocks up to twice kReadTimeLimitMs. A
    // reading whose players sent more than kHeavyReadingChars of metadata
    // text hands what it read back to the system before it returns.
    std::optional<LiveTrack> fetchNowPlaying() override;
    static constexpr qsizetype kHeavyReadingChars = 256 * 1024;

    // The live track of one reading taken at `now` (its cover read as a local
    // cover is: a file of at most the cover loader's size that decodes as a
    // picture; a web address is left to the cover loader). A cover file read
    // before is read again only once its size or modification time changes.
    std::optional<LiveTrack> liveTrack(const MprisPlayerReading& player, const QDateTime& now);
    // The cover bytes of a file: address, or none.
    static std::optional<QByteArray> coverFileBytes(const QString& fileAddress);

    // The bus name followed at the last reading; empty for none.
    QString followedPlayer() const;

private:
    struct CoverFile {
        QString address;
        qint64 size = -1;
        qint64 modifiedNs = -1;
        std::optional<QByteArray> bytes;
    };
    std::optional<QByteArray> cachedCoverFileBytes(const QString& fileAddress);

    struct Followed {
        MprisPlayerReading reading;
        QDateTime readAt;
    };

    std::optional<LiveTrack> followPlayers(bool* heavy);
    // The bus, connected to first when there is no open connection.
    std::optional<QDBusConnection> connectedBus();
    QList<MprisPlayerReading> readPlayers(const QDBusConnection& bus) const;
    QStringList playerNames(const QDBusConnection& bus) const;
    QDBusMessage seekCall(const Followed& followed, qint64 seconds) const;
    void call(const QDBusConnection& bus, QDBusMessage message);

    BusConnector m_connect;
    QMutex m_connecting;   // one attempt at a time; held while it blocks
    std::optional<QDBusConnection> m_bus;   // under m_mutex
    Clock& m_clock;
    const qint64 m_ownProcessId;
    mutable QMutex m_mutex;
    MprisPlayerChoice m_choice;
    std::optional<Followed> m_followed;
    CoverFile m_lastCover;
};

} // namespace halvane
