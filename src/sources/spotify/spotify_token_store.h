#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QSettings;

namespace halvane {

class SecretStore;

// The two Spotify tokens and where they are kept. They live in the secret
// store; this object keeps the copy in use. Loading is asynchronous: `load`
// first moves any clear copy the preferences still hold into the secret store
// and deletes it from the preferences, then reads both secrets. Where no
// secret service answers, the tokens simply live in memory for this run.
// Tokens never go to the preferences and are never logged.
// Writes and removals run one after another in the order asked.
class SpotifyTokenStore final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAccessTokenKey = "hv_spotify_access_token";
    static constexpr const char* kRefreshTokenKey = "hv_spotify_refresh_token";

    // Neither is owned; both outlive this object.
    SpotifyTokenStore(QSettings& preferences, SecretStore& secrets, QObject* parent = nullptr);

    // Starts loading (once); `loaded` is emitted when both tokens are known.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Resumes once loading has finished (at once when it has).
    QCoro::Task<> waitUntilLoaded();

    QString accessToken() const { return m_accessToken; }
    QString refreshToken() const { return m_refreshToken; }

    // Keeps both in use and in the secret store.
    void save(const QString& accessToken, const QString& refreshToken);
    // Forgets both, here and in the secret store.
    void clear();

    // Whether the secret service took the last write (false until one worked).
    bool isPersistent() const { return m_persistent; }

Q_SIGNALS:
    void loaded();

private:
    struct Operation {
        QString key;
        std::optional<QString> value;   // none: remove
    };

    QCoro::Task<> loadTokens();
    QCoro::Task<QString> loadOne(QString key);
    void enqueue(const QString& key, std::optional<QString> value);
    QCoro::Task<> drain();

    QSettings& m_preferences;
    SecretStore& m_secrets;
    QString m_accessToken;
    QString m_refreshToken;
    bool m_loadStarted = false;
    bool m_loaded = false;
    bool m_persistent = false;
    bool m_draining = false;
    // Changes made before loading ended win over what loading finds.
    bool m_changedWhileLoading = false;
    bool m_reportedNoSecretService = false;   // said once, not for each key
    QList<Operation> m_operations;
};

} // namespace halvane
