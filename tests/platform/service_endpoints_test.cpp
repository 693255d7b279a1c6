/*
 * Checks how service addresses are built from environment overrides or defaults, and where the
 * application's folders lie. TempHome supplies the home folders, so the paths are compared with
 * its own.
 */
#include "platform/app_paths.h"
#include "platform/service_endpoints.h"

#include "support/temp_home.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace halvane;
using Service = ServiceEndpoints::Service;

TEST(ServiceEndpoints, OverridesAndDefaults)
{
    test::TempHome home;
    // The override ends in a slash and the path begins with one; the joined address keeps a single
    // slash.
    home.setEnv("HALVANE_ENDPOINT_LRCLIB", "http://127.0.0.1:4567/");
    EXPECT_EQ(ServiceEndpoints::url(Service::Lrclib, QStringLiteral("/api/get")),
              QUrl(QStringLiteral("http://127.0.0.1:4567/api/get")));
    // An empty override counts as none, so the default address is used.
    home.setEnv("HALVANE_ENDPOINT_DEEZER", "");
    EXPECT_EQ(ServiceEndpoints::base(Service::Deezer), QStringLiteral("https://api.deezer.com"));
    EXPECT_EQ(ServiceEndpoints::overrideVariable(Service::SpotifyAccounts), QByteArray("HALVANE_ENDPOINT_SPOTIFY_ACCOUNTS"));
}

TEST(AppPaths, FoldersLiveUnderTheXdgHomesAndAreCreated)
{
    test::TempHome home;
    EXPECT_EQ(AppPaths::applicationSupportDir(), home.dataHome() + QStringLiteral("/Halvane"));
    EXPECT_EQ(AppPaths::cachesSubdir(QStringLiteral("covers")), home.cacheHome() + QStringLiteral("/Halvane/covers"));
    EXPECT_TRUE(QDir(home.cacheHome() + QStringLiteral("/Halvane/covers")).exists());
    EXPECT_EQ(AppPaths::preferencesFile(), home.configHome() + QStringLiteral("/Halvane/Halvane.conf"));
}
