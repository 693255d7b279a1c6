/*
 * Keeps the two tokens in memory and mirrors changes to the secret store through a queue. Loading
 * runs once, takes one key after the other, and publishes both results together before emitting
 * loaded; a save or clear made meanwhile makes it drop what it read. Each change takes effect in
 * memory at once, then queues one operation per key, which a single drain coroutine carries out.
 */
#include "sources/spotify/spotify_token_store.h"

#include "platform/logging.h"
#include "sources/spotify/secret_store.h"

#include <QPointer>
#include <QSettings>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace halvane {

SpotifyTokenStore::SpotifyTokenStore(QSettings& preferences, SecretStore& secrets, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_secrets(secrets)
{
}

void SpotifyTokenStore::load()
{
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    loadTokens();
}

QCoro::Task<> SpotifyTokenStore::waitUntilLoaded()
{
    // Loading may finish without suspending, so m_loaded is tested after this call; awaiting a
    // signal already emitted would never resume.
    load();
    if (m_loaded)
        co_return;
    co_await qCoro(this, &SpotifyTokenStore::loaded);
}

QCoro::Task<> SpotifyTokenStore::loadTokens()
{
    // The object can be destroyed while a read is awaited; after each await the members may be
    // touched only if self still holds.
    QPointer<SpotifyTokenStore> self(this);
    const QString access = co_await loadOne(QString::fromLatin1(kAccessTokenKey));
    if (!self)
        co_return;
    const QString refresh = co_await loadOne(QString::fromLatin1(kRefreshTokenKey));
    if (!self)
        co_return;
    if (!m_changedWhileLoading) {
        m_accessToken = access;
        m_refreshToken = refresh;
    }
    m_loaded = true;
    Q_EMIT loaded();
}

QCoro::Task<QString> SpotifyTokenStore::loadOne(QString key)
{
    QPointer<SpotifyTokenStore> self(this);
    // A clear copy from an older version: move it into the secret store and
    // delete it from the preferences whatever the secret store says.
    const QString clearCopy = m_preferences.value(key).toString();
    // An entry that exists but is empty is deleted too, and the token is then looked up in the
    // secret store.
    if (m_preferences.contains(key)) {
        m_preferences.remove(key);
        m_preferences.sync();
        qCInfo(lcSpotify, "moved a token out of the preferences");
    }
    if (!clearCopy.isEmpty()) {
        enqueue(key, clearCopy);
        co_return clearCopy;
    }
    const SecretStore::ReadResult result = co_await m_secrets.read(key);
    if (!self)
        co_return QString();
    if (result.status == SecretStore::ReadStatus::unavailable && !std::exchange(m_reportedNoSecretService, true))
        qCDebug(lcSpotify, "no secret service answered; tokens last for this run only");
    co_return result.status == SecretStore::ReadStatus::found ? result.value : QString();
}

void SpotifyTokenStore::save(const QString& accessToken, const QString& refreshToken)
{
    if (!m_loaded)
        m_changedWhileLoading = true;
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    enqueue(QString::fromLatin1(kAccessTokenKey), accessToken);
    enqueue(QString::fromLatin1(kRefreshTokenKey), refreshToken);
}

void SpotifyTokenStore::clear()
{
    if (!m_loaded)
        m_changedWhileLoading = true;
    m_accessToken.clear();
    m_refreshToken.clear();
    enqueue(QString::fromLatin1(kAccessTokenKey), std::nullopt);
    enqueue(QString::fromLatin1(kRefreshTokenKey), std::nullopt);
}

void SpotifyTokenStore::enqueue(const QString& key, std::optional<QString> value)
{
    // A running drain picks the new entry up in its loop; starting a second would let two
    // operations overlap.
    m_operations.append({key, std::move(value)});
    if (!m_draining)
        drain();
}

QCoro::Task<> SpotifyTokenStore::drain()
{
    QPointer<SpotifyTokenStore> self(this);
    m_draining = true;
    while (!m_operations.isEmpty()) {
        // Taken out by value before the await, because enqueue can grow the list while the store
        // works.
        const Operation operation = m_operations.takeFirst();
        bool done = false;
        if (operation.value) {
            done = co_await m_secrets.write(operation.key, *operation.value);
        } else {
            done = co_await m_secrets.remove(operation.key);
        }
        if (!self)
            co_return;
        // Removals leave m_persistent alone. The warning comes only when the write before this one
        // succeeded, so a run of failures does not repeat it.
        if (operation.value) {
            if (!done && m_persistent)
                qCWarning(lcSpotify, "the secret service did not store a token; it lasts for this run only");
            m_persistent = done;
        }
    }
    m_draining = false;
}

} // namespace halvane
