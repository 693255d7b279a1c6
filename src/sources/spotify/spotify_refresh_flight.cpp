/*
 * Stores a refreshed token and wakes the coroutines suspended in wait, which then read it.
 */
#include "sources/spotify/spotify_refresh_flight.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace halvane {

void SpotifyRefreshFlight::finish(const std::optional<QString>& accessToken)
{
    // Settled before the emit, since waiters can resume inside it and read m_result.
    m_running = false;
    m_result = accessToken;
    Q_EMIT finished();
}

QCoro::Task<std::optional<QString>> SpotifyRefreshFlight::wait()
{
    QPointer<SpotifyRefreshFlight> self(this);
    co_await qCoro(this, &SpotifyRefreshFlight::finished);
    std::optional<QString> result;
    if (self)
        result = m_result;
    co_return result;
}

} // namespace halvane
