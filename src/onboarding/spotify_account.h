#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace halvane {

// The Spotify account as the connection sheet sees it: the user's client
// id, the redirect address, the login state and the sign-in actions. The
// application implements it over the Spotify provider; tests give a fake.
// `changed()` is emitted whenever any value read here may have changed.
class SpotifyAccount : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpotifyAccount() override = default;

    virtual QString clientId() const = 0;
    // Stores the text (each edit of the field).
    virtual void setClientId(const QString& clientId) = 0;
    virtual QString redirectUri() const = 0;
    virtual bool isAuthorizing() const = 0;
    virtual bool isConnected() const = 0;
    virtual QString displayName() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    // Starts a browser login; `onConnected` runs once it succeeded.
    virtual void authorize(std::function<void()> onConnected) = 0;
    virtual void disconnect() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace halvane
