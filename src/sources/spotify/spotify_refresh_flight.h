#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

// Lets concurrent callers share one token refresh: the first caller begins
// the flight and runs the grant; the others wait for its result.
class SpotifyRefreshFlight final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRunning() const { return m_running; }
    void begin() { m_running = true; }
    // Ends the flight and resumes every waiter with `accessToken`.
    void finish(const std::optional<QString>& accessToken);
    // Resumes when the running flight ends, with its access token.
    QCoro::Task<std::optional<QString>> wait();

Q_SIGNALS:
    void finished();

private:
    bool m_running = false;
    std::optional<QString> m_result;
};

} // namespace halvane
