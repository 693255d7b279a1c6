#pragma once

// What every test program's main does around its application object: the
// offscreen platform, web endpoints and the session bus closed, the organisation and application
// name "Halvane", then every test. `App` is QGuiApplication for the core
// programs and QApplication for the programs that show widgets.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace halvane::test {

// Sets the process environment before any Qt object exists.
inline void prepareTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test reaches a real web service: every endpoint points at a closed
    // local port unless the test gives it a fake server.
    for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS",
                             "SPOTIFY_API", "TELEMETRY", "PREVIEWS", "WEBSITE"})
        qputenv(QByteArray(QByteArray("HALVANE_ENDPOINT_") + name).constData(), "http://127.0.0.1:9");
    // Nor the user's session bus: its players and secret service stay out of
    // reach (a test that needs a bus starts its own, PrivateSessionBus).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halvane-test-session-bus");
    // Web requests go straight to the local peers, never to the user's proxy
    // (a test that needs a proxy sets the variable itself).
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

template <typename App>
int runAllTests(int argc, char** argv)
{
    prepareTestEnvironment();
    App app(argc, argv);
    App::setOrganizationName(QStringLiteral("Halvane"));
    App::setApplicationName(QStringLiteral("Halvane"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace halvane::test
