// Web API playback and the state poll of SpotifyLibraryProvider.
#include "sources/spotify/spotify_library_provider.h"

#include "platform/executor.h"
#include "platform/script_runner.h"
#include "sources/spotify/spotify_playback_host.h"
#include "sources/spotify/spotify_web_client.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace halvane {

namespace {

QString trackUri(const QString& trackId)
{
    return QStringLiteral("spotify:track:") + trackId;
}

// Backslashes are doubled before quotes are escaped. In the other order the backslash put before a
// quote would be doubled too, and the quote would end the script's string early: a"b must become
// a\"b, not a\\"b.
QString appPlayScript(const QString& trackId)
{
    QString escaped = trackId;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("tell application \"Spotify\" to play track \"spotify:track:") + escaped + u'"';
}

} // namespace

// Shows the track as playing from zero before the request goes out, so the display does not wait
// for the network. True means the Web API took the play or the app script was queued. False means
// the failure was reported or the provider was destroyed during the call.
QCoro::Task<bool> SpotifyLibraryProvider::playTrack(QString trackId)
{
    // The coroutine can outlive the provider. The pointer turns null on destruction and must be
    // checked after the await before any member is used.
    const QPointer<SpotifyLibraryProvider> self(this);
    setCurrentTime(0);
    setIsPlaying(true);
    startStateTimer();
    const QJsonObject request{{QStringLiteral("uris"), QJsonArray{trackUri(trackId)}}};
    // Verb, address and body are named locals, so they stay in the coroutine frame while the call
    // is suspended.
    const QByteArray verb = QByteArrayLiteral("PUT");
    const QUrl url = SpotifyWebClient::apiUrl(QStringLiteral("/v1/me/player/play"));
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const std::optional<HttpResponse> response = co_await callApi(verb, url, body);
    if (!self)
        co_return false;
    if (response && response->ok())
        co_return true;
    // A missing reply and a refusal both end here. The state set above stays at playing, because
    // the app is now asked to play the same track.
    if (m_services.scripts.canRun()) {
        startAppFallback(trackId);
        co_return true;
    }
    reportPlayFailure(response);
    co_return false;
}

void SpotifyLibraryProvider::reportPlayFailure(const std::optional<HttpResponse>& response)
{
    // Nothing took the play: the state says so and the user is told why.
    setIsPlaying(false);
    const QString failure = playFailureText(response);
    setLastError(failure);
    // The host is optional; without one the text is kept only as the last error.
    if (m_services.host)
        m_services.host->showFailure(failure);
}

// The order of the checks matters. An absent response must be ruled out before it is read, and a
// request that got no answer before its status is put into a text. A 403, for example, falls
// through to the last line and shows as HTTP 403.
QString SpotifyLibraryProvider::playFailureText(const std::optional<HttpResponse>& response) const
{
    if (!response || response->status == 401)
        return kLoginExpired;
    if (!response->answered())
        return kUnreachable;
    if (response->status == 404)
        return kNoActiveDevice;
    return QStringLiteral("Spotify 无法播放（HTTP %1）").arg(response->status);
}

// The script runs on the worker, then control returns to the main thread, which waits
// kActivationDelayMs before asking for activation. The runner and scheduler are captured as plain
// pointers, so both must outlive the posted job. The provider's pointer is only carried through
// the worker and is tested on the main thread.
void SpotifyLibraryProvider::startAppFallback(const QString& trackId)
{
    ScriptRunner* scripts = &m_services.scripts;
    Scheduler* scheduler = &m_services.scheduler;
    const QPointer<SpotifyLibraryProvider> self(this);
    m_services.scriptWorker.post([scripts, scheduler, self, script = appPlayScript(trackId)] {
        scripts->run(script);
        postToMainThread([scheduler, self] {
            if (!self)
                return;
            // The provider can also go away during the delay, hence the second check inside the
            // timer callback.
            scheduler->singleShot(kActivationDelayMs, self, [self] {
                if (self)
                    Q_EMIT self->activationRequested();
            });
        });
    });
}

QCoro::Task<> SpotifyLibraryProvider::togglePlayPause()
{
    const QPointer<SpotifyLibraryProvider> self(this);
    // Read before the state flips, because the command follows from the old state: playing gives
    // "pause" and leaves the flag false.
    const bool wasPlaying = m_isPlaying;
    setIsPlaying(!wasPlaying);
    const QString command = wasPlaying ? QStringLiteral("pause") : QStringLiteral("play");
    const QByteArray verb = QByteArrayLiteral("PUT");
    const QUrl url = SpotifyWebClient::apiUrl(QStringLiteral("/v1/me/player/") + command);
    const QByteArray none;
    const std::optional<HttpResponse> response = co_await callApi(verb, url, none);
    if (!self)
        co_return;
    if (response && response->ok())
        co_return;
    // Without a script runner the Spotify app cannot take a play either.
    if (!wasPlaying && !m_services.scripts.canRun()) {
        reportPlayFailure(response);
        co_return;
    }
    // The Web API did not take the command, so the app gets the same one. The flipped state is
    // kept.
    if (m_services.host)
        m_services.host->sendSpotifyCommand(command);
}

void SpotifyLibraryProvider::seek(double seconds)
{
    // 2^63 as a double: milliseconds at or beyond it do not fit a qint64.
    constexpr double kInt64Limit = 9223372036854775808.0;
    const double milliseconds = seconds * 1000.0;
    // Checked before the cast, since converting an out-of-range double to an integer is undefined.
    // A finite but huge value such as 1e306 overflows to infinity when multiplied, and the negated
    // comparison refuses that as well.
    if (!std::isfinite(seconds) || !(std::abs(milliseconds) < kInt64Limit))
        return;
    // Fractions of a millisecond are cut off: 12.3456 s is sent as 12345. A negative target such
    // as -3 becomes 0 both here and in the displayed time.
    const qint64 positionMs = qMax<qint64>(0, qint64(std::trunc(milliseconds)));
    setCurrentTime(qMax(0.0, seconds));
    // QCoro tasks start at once, so the request goes out although the returned task is dropped.
    sendSeek(positionMs);
}

// Uses no member after the await and therefore needs no guard. A refused seek is not reported; a
// later poll replaces the local position with the player's own.
QCoro::Task<> SpotifyLibraryProvider::sendSeek(qint64 positionMs)
{
    const QByteArray verb = QByteArrayLiteral("PUT");
    const QUrl url = SpotifyWebClient::apiUrl(QStringLiteral("/v1/me/player/seek?position_ms=") + QString::number(positionMs));
    const QByteArray none;
    co_await callApi(verb, url, none);
}

// ---------------------------------------------------------------- state poll

void SpotifyLibraryProvider::startStateTimer()
{
    // Leaves a running timer alone, so repeated plays do not put off the next tick.
    if (m_stateTimer.isActive())
        return;
    m_stateTimer.startRepeating(kStateTimerIntervalMs, [this] { pollPlayerState(); });
}

bool SpotifyLibraryProvider::isStateTimerRunning() const
{
    return m_stateTimer.isActive();
}

void SpotifyLibraryProvider::pollPlayerState()
{
    if (!m_services.host || !m_services.host->isSpotifyBackendActive())
        return;
    // Between replies the position is estimated by adding one second per tick, also while a
    // request is pending. applyPlayerState overwrites the estimate.
    if (m_isPlaying)
        setCurrentTime(m_currentTime + 1);
    // One request at a time: a slow reply is not joined by more.
    if (m_pollInFlight)
        return;
    refreshPlayerState();
}

QCoro::Task<> SpotifyLibraryProvider::refreshPlayerState()
{
    const QPointer<SpotifyLibraryProvider> self(this);
    // Remembered so that a reply to a request from an earlier session is dropped before it touches
    // the flag or the state.
    const quint64 session = m_session;
    m_pollInFlight = true;
    const QByteArray verb = QByteArrayLiteral("GET");
    const QUrl url = SpotifyWebClient::apiUrl(QStringLiteral("/v1/me/player"));
    const QByteArray none;
    const std::optional<HttpResponse> response = co_await callApi(verb, url, none);
    if (!self || session != m_session)
        co_return;
    m_pollInFlight = false;
    // Only a 200 is parsed; a 204, for example, has no body to read.
    if (!response || response->error != QNetworkReply::NoError || response->status != 200)
        co_return;
    if (const std::optional<QJsonObject> state = SpotifyWebClient::jsonObject(response->body))
        applyPlayerState(*state);
}

// Each field is applied on its own, and one that is missing or of another type keeps its old
// value. Times arrive in milliseconds: 83500 becomes 83.5 s. A null item turns into an empty
// object, so the duration stays as it was.
void SpotifyLibraryProvider::applyPlayerState(const QJsonObject& state)
{
    const QJsonValue playing = state.value(QLatin1String("is_playing"));
    if (playing.isBool())
        setIsPlaying(playing.toBool());
    const QJsonValue progress = state.value(QLatin1String("progress_ms"));
    if (progress.isDouble())
        setCurrentTime(progress.toDouble() / 1000.0);
    const QJsonValue duration = state.value(QLatin1String("item")).toObject().value(QLatin1String("duration_ms"));
    if (duration.isDouble())
        setCurrentDuration(duration.toDouble() / 1000.0);
}

} // namespace halvane
