#pragma once

#include <QString>

namespace halvane {

// The user's D-Bus session bus, as far as it can be looked at without
// waiting on it. A bus daemon that is stopped while its socket is there takes
// every connection and answers none: Qt's own connections then wait without
// end, so whether it answers is asked here first, with a time limit.
class SessionBus final {
public:
    static constexpr int kAnswerLimitMs = 1000;

    // The address the environment names: DBUS_SESSION_BUS_ADDRESS, else the
    // socket `$XDG_RUNTIME_DIR/bus` where it exists; empty for none.
    static QString environmentAddress();

    // Whether the bus at `address` answers the first step of the handshake
    // within `timeLimitMs`. Only its Unix socket addresses (path=, abstract=)
    // can be asked; an address with none of them counts as answering.
    static bool answers(const QString& address, int timeLimitMs = kAnswerLimitMs);

    // At start-up, before anything of Qt's uses the bus: when the user's bus
    // does not answer, Qt's shared session bus connection (the tray, the
    // themes, accessibility, the keychain's wallet) is made to fail at once
    // and stays failed for this run, so none of them waits on it. The
    // environment is left as it was, for the processes the application
    // starts. Returns whether the bus answered.
    static bool keepQtOffASilentBus();
};

} // namespace halvane
