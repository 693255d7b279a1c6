/*
 * Publishes a fake player on a private bus through two adaptors and keeps the commands they pass
 * on. Construction does the publishing; quitting or destruction closes the connection.
 */
#include "support/fake_mpris_player.h"

#include "support/private_session_bus.h"

namespace halvane::test {

FakeMprisPlayer::FakeMprisPlayer(PrivateSessionBus& bus, const QString& name, const QString& desktopEntry)
    : m_bus(bus)
    , m_connectionName(QStringLiteral("fake-player-") + name)
    , m_busName(QStringLiteral("org.mpris.MediaPlayer2.") + name)
    , m_desktopEntry(desktopEntry)
{
    // The adaptors are children of this object, which deletes them, and must exist before it is
    // registered.
    new FakeMprisRoot(this);
    new FakeMprisPlayerInterface(this);
    QDBusConnection connection = m_bus.connect(m_connectionName);
    m_published = connection.isConnected()
                  && connection.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this)
                  && connection.registerService(m_busName);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    quit();
}

void FakeMprisPlayer::quit()
{
    // The destructor calls this too, so a second call must do nothing.
    if (!m_published)
        return;
    m_published = false;
    m_bus.disconnect(m_connectionName);
}

QList<QStringList> FakeMprisPlayer::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void FakeMprisPlayer::record(const QStringList& command)
{
    QMutexLocker lock(&m_mutex);
    m_commands.append(command);
}

} // namespace halvane::test
