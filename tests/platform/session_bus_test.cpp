/*
 * Checks how SessionBus decides whether a bus address answers, and which address it takes from the
 * environment. One test pauses and resumes a private bus to see the time limit at work; the other
 * needs no bus and uses made-up addresses and a temporary runtime folder.
 */
#include "platform/session_bus.h"

#include "support/private_session_bus.h"
#include "support/temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

constexpr int kSilentBusLimitMs = 300;

} // namespace

TEST(SessionBus, ARunningBusAnswersAndAStoppedOneIsGivenUpOnAtItsTimeLimit)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    EXPECT_TRUE(SessionBus::answers(bus.address()));

    bus.pause();
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(SessionBus::answers(bus.address(), kSilentBusLimitMs));
    // The wait must really last: at least 290 ms, with 10 ms allowed for timer rounding, and less
    // than 6 seconds.
    EXPECT_GE(elapsed.elapsed(), kSilentBusLimitMs - 10);
    EXPECT_LT(elapsed.elapsed(), 20 * kSilentBusLimitMs);

    bus.resume();
    EXPECT_TRUE(SessionBus::answers(bus.address()));
}

TEST(SessionBus, AddressesItCannotAskCountAsAnsweringAndMissingSocketsAsSilent)
{
    TempHome home;
    const QString missing = home.path() + QStringLiteral("/no-bus");
    EXPECT_FALSE(SessionBus::answers(QStringLiteral("unix:path=") + missing));
    EXPECT_FALSE(SessionBus::answers(QStringLiteral("unix:abstract=halvane-test-no-such-bus")));
    // Neither a Unix socket nor a spelling this knows: Qt is left to try it.
    EXPECT_TRUE(SessionBus::answers(QStringLiteral("tcp:host=127.0.0.1,port=9")));
    EXPECT_TRUE(SessionBus::answers(QString()));

    // The environment's address, else the runtime folder's socket.
    home.setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/named");
    EXPECT_EQ(SessionBus::environmentAddress(), QStringLiteral("unix:path=/run/named"));
    home.setEnv("DBUS_SESSION_BUS_ADDRESS", "");
    // The space in the name shows that the path is escaped in the address, where it becomes %20.
    const QString runtime = home.path() + QStringLiteral("/run time");
    ASSERT_TRUE(QDir().mkpath(runtime));
    home.setEnv("XDG_RUNTIME_DIR", runtime.toUtf8());
    // The folder exists but holds no bus entry yet, so there is no address to give.
    EXPECT_EQ(SessionBus::environmentAddress(), QString());
    // A plain file is enough here, since only the address is built and nothing connects to it.
    QFile socket(runtime + QStringLiteral("/bus"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    EXPECT_EQ(SessionBus::environmentAddress(), QStringLiteral("unix:path=") + home.path() + QStringLiteral("/run%20time/bus"));
}
