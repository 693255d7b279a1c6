// The test programs' main: a QApplication on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test reaches a real web service: every endpoint points at a closed
    // local port unless the test gives it a fake server.
    for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS",
                             "SPOTIFY_API", "TELEMETRY", "PREVIEWS", "WEBSITE"})
        qputenv(QByteArray(QByteArray("HALVANE_ENDPOINT_") + name).constData(), "http://127.0.0.1:9");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halvane"));
    QApplication::setApplicationName(QStringLiteral("Halvane"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
