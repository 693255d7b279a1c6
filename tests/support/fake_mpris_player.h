#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace halvane::test {

class PrivateSessionBus;

// A small MPRIS player on a private bus, on a connection of its own: it
// publishes the properties a test sets and keeps every command it gets
// (method name, then its arguments as text). Its answers come from the
// thread it lives in, so a test blocks that thread to make a player that
// never answers, and reads it from another thread.
class FakeMprisPlayer final : public QObject {
    Q_OBJECT
public:
    // Publishes "org.mpris.MediaPlayer2.<name>" on `bus`.
    FakeMprisPlayer(PrivateSessionBus& bus, const QString& name, const QString& desktopEntry = {});
    ~FakeMprisPlayer() override;

    QString busName() const { return m_busName; }
    bool isPublished() const { return m_published; }

    void setStatus(const QString& status) { m_status = status; }
    void setMetadata(const QVariantMap& metadata) { m_metadata = metadata; }
    // Metadata of any type, as a faulty player may send it.
    void setMetadataValue(const QVariant& metadata) { m_metadata = metadata; }
    void setPositionUs(qint64 position) { m_positionUs = position; }
    void setRate(double rate) { m_rate = rate; }
    // Leaves the bus, as a player that quits.
    void quit();

    QList<QStringList> commands() const;

    // For the adaptors.
    QString desktopEntry() const { return m_desktopEntry; }
    QString status() const { return m_status; }
    QVariant metadata() const { return m_metadata; }
    qlonglong positionUs() const { return m_positionUs; }
    double rate() const { return m_rate; }
    void record(const QStringList& command);

private:
    PrivateSessionBus& m_bus;
    QString m_connectionName;
    QString m_busName;
    QString m_desktopEntry;
    QString m_status = QStringLiteral("Stopped");
    QVariant m_metadata = QVariantMap();
    qlonglong m_positionUs = 0;
    double m_rate = 1;
    bool m_published = false;
    mutable QMutex m_mutex;
    QList<QStringList> m_commands;
};

// org.mpris.MediaPlayer2 of a FakeMprisPlayer.
class FakeMprisRoot final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
public:
    explicit FakeMprisRoot(FakeMprisPlayer* player) : QDBusAbstractAdaptor(player), m_player(player) {}
    QString identity() const { return QStringLiteral("Fake player"); }
    QString desktopEntry() const { return m_player->desktopEntry(); }

private:
    FakeMprisPlayer* m_player;
};

// org.mpris.MediaPlayer2.Player of a FakeMprisPlayer.
class FakeMprisPlayerInterface final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QDBusVariant Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
public:
    explicit FakeMprisPlayerInterface(FakeMprisPlayer* player) : QDBusAbstractAdaptor(player), m_player(player) {}
    QString playbackStatus() const { return m_player->status(); }
    QDBusVariant metadata() const { return QDBusVariant(m_player->metadata()); }
    qlonglong position() const { return m_player->positionUs(); }
    double rate() const { return m_player->rate(); }

public Q_SLOTS:
    void PlayPause() { m_player->record({QStringLiteral("PlayPause")}); }
    void Play() { m_player->record({QStringLiteral("Play")}); }
    void Pause() { m_player->record({QStringLiteral("Pause")}); }
    void Next() { m_player->record({QStringLiteral("Next")}); }
    void Previous() { m_player->record({QStringLiteral("Previous")}); }
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position)
    {
        m_player->record({QStringLiteral("SetPosition"), trackId.path(), QString::number(position)});
    }
    void Seek(qlonglong offset) { m_player->record({QStringLiteral("Seek"), QString::number(offset)}); }

private:
    FakeMprisPlayer* m_player;
};

} // namespace halvane::test
