/*
 * Keeps the Apple Music source's published state: authorization, last error, playback position,
 * external player and active engine. Values go through setters that store first and then signal,
 * and stay silent when nothing changed, so slots read the new value and repeated polling causes no
 * extra signals. A repeating timer polls the playback state while an engine is followed, and
 * network path updates are recorded for comparison with the next one.
 */
#include "sources/apple_music/apple_music_library_provider.h"

#include "platform/clock.h"
#include "platform/installed.h"
#include "platform/logging.h"
#include "platform/network_cost_monitor.h"
#include "sources/apple_music/apple_music_store_access.h"
#include "sources/apple_music/music_app_bridge.h"

#include <QPointer>

namespace halvane {

AppleMusicSource& AppleMusicSource::shared()
{
    // The same installed object as the provider's own shared(), seen through its base class.
    return AppleMusicLibraryProvider::shared();
}

AppleMusicLibraryProvider& AppleMusicLibraryProvider::shared()
{
    return Installed<AppleMusicLibraryProvider>::require("AppleMusicLibraryProvider");
}

AppleMusicLibraryProvider::AppleMusicLibraryProvider(const Dependencies& dependencies, QObject* parent)
    : AppleMusicSource(parent)
    , m_library(dependencies.library)
    , m_network(dependencies.network)
    , m_musicApp(dependencies.musicApp)
    , m_scheduler(dependencies.scheduler)
    , m_clock(dependencies.clock)
    , m_authStatus(dependencies.library.authorizationStatus())
    , m_isAuthorized(dependencies.library.authorizationStatus() == Authorization::authorized)
    , m_stateTimer(dependencies.scheduler)
{
    connect(&m_network, &NetworkCostMonitor::pathChanged, this, &AppleMusicLibraryProvider::handlePathUpdate);
    // Records the current path at once instead of waiting for the first signal; with no reading
    // stored yet, this call is logged.
    handlePathUpdate(m_network.isExpensive(), m_network.isConstrained());
}

AppleMusicLibraryProvider::~AppleMusicLibraryProvider() = default;

void AppleMusicLibraryProvider::handlePathUpdate(bool expensive, bool constrained)
{
    // The first reading and each change are logged, a repeat is not.
    const bool changed = !m_hasPathReading || expensive != m_lastPathIsExpensive
                         || constrained != m_lastPathIsConstrained;
    // These fields may be overwritten only after `changed` has been worked out from their old
    // values.
    m_hasPathReading = true;
    m_lastPathIsExpensive = expensive;
    m_lastPathIsConstrained = constrained;
    if (changed)
        qCDebug(lcAppleMusic, "NWPath update: isExpensive=%d, isConstrained=%d", int(expensive), int(constrained));
}

void AppleMusicLibraryProvider::setFollowingEngine(bool following)
{
    // Stopping comes first, and a timer already running is left alone, so calling this again with
    // true does not restart the tick in progress.
    if (!following)
        m_stateTimer.stop();
    else if (!m_stateTimer.isActive())
        m_stateTimer.startRepeating(kStateTickMs, [this] { pollPlaybackState(); });
}

QCoro::Task<bool> AppleMusicLibraryProvider::requestAuthorization()
{
    // The provider may be destroyed while the request is awaited. The guard lives in the
    // coroutine, so it can be tested afterwards before any member is touched.
    const QPointer<AppleMusicLibraryProvider> self(this);
    const QCoro::Task<Authorization> request = m_library.requestAuthorization();
    const Authorization status = co_await request;
    if (!self)
        co_return false;
    // Three signals may follow one another here, and a slot on authStatusChanged still sees the
    // old isAuthorized. The error must come last because it is chosen from the m_isAuthorized set
    // just before; success clears an earlier error.
    setAuthStatus(status);
    setAuthorized(status == Authorization::authorized);
    setLastError(m_isAuthorized ? std::nullopt : std::optional<QString>(permissionHint()));
    co_return m_isAuthorized ? true : false;
}

QString AppleMusicLibraryProvider::permissionHint() const
{
    return m_library.isAvailable() ? kPermissionHint : kUnavailableHint;
}

bool AppleMusicLibraryProvider::isAppleMusicActive() const
{
    // Without a store the answer is false.
    return m_store && m_store->isAppleMusicActive();
}

// --- published fields

void AppleMusicLibraryProvider::setAuthStatus(Authorization status)
{
    if (m_authStatus == status)
        return;
    m_authStatus = status;
    Q_EMIT authStatusChanged();
}

void AppleMusicLibraryProvider::setAuthorized(bool authorized)
{
    if (m_isAuthorized == authorized)
        return;
    m_isAuthorized = authorized;
    Q_EMIT isAuthorizedChanged();
}

void AppleMusicLibraryProvider::setLastError(const std::optional<QString>& error)
{
    // Two empty optionals are equal, so clearing an error that is already clear emits nothing.
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void AppleMusicLibraryProvider::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void AppleMusicLibraryProvider::setCurrentTime(double seconds)
{
    // Compared exactly, so even the smallest movement of the clock is announced.
    if (m_currentTime == seconds)
        return;
    m_currentTime = seconds;
    Q_EMIT currentTimeChanged();
}

void AppleMusicLibraryProvider::setCurrentDuration(double seconds)
{
    if (m_currentDuration == seconds)
        return;
    m_currentDuration = seconds;
    // A new duration is announced as a change of the now-playing item, unlike the time, which has
    // its own signal.
    Q_EMIT nowPlayingChanged();
}

void AppleMusicLibraryProvider::setExternalTrackTitle(const QString& title)
{
    if (m_externalTrackTitle == title)
        return;
    m_externalTrackTitle = title;
    // Shared with setExternalPlayerStopped(): changing both the title and the stopped flag emits
    // it twice, and the first time the other field still holds its old value.
    Q_EMIT externalPlaybackChanged();
}

void AppleMusicLibraryProvider::setExternalPlayerStopped(bool stopped)
{
    if (m_externalPlayerStopped == stopped)
        return;
    m_externalPlayerStopped = stopped;
    Q_EMIT externalPlaybackChanged();
}

void AppleMusicLibraryProvider::setActiveEngine(Engine engine)
{
    if (m_activeEngine == engine)
        return;
    m_activeEngine = engine;
    Q_EMIT activeEngineChanged();
}

} // namespace halvane
