/*
 * Checks where the token store keeps tokens and in which order it writes them. Loading takes them
 * from the secret store or from clear copies in the preferences, and saving writes to the secret
 * store alone; without one the tokens live only in memory. Each test sets up the fake secret store
 * first, builds the token store on it and waits until it has loaded before looking at the tokens.
 */
#include "sources/spotify/spotify_token_store.h"

#include "platform/preferences.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "fake_secret_store.h"

#include <QFile>
#include <QSettings>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// The same name is the key in the preferences, where a clear copy may lie, and in the secret
// store.
const QString kAccess = QString::fromLatin1(SpotifyTokenStore::kAccessTokenKey);
const QString kRefresh = QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey);

// Reads the file itself, as asking QSettings for known keys would miss a token stored under
// another one. The sync first writes out pending changes; a file that can't be opened gives an
// empty text.
QByteArray preferencesFileText(QSettings& preferences)
{
    preferences.sync();
    QFile file(preferences.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The parameter says whether a secret service is there.
class SpotifyTokenStoreTest : public ::testing::TestWithParam<bool> {
protected:
    // Declared before the preferences, since members are built in this order and the settings are
    // to be opened in the temporary home.
    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::FakeSecretStore secrets;
};

// With or without a secret service, a clear copy left in the preferences is
// taken over and deleted, and no token ever lands in the preferences file.
TEST_P(SpotifyTokenStoreTest, ClearCopiesAreMovedOutAndTokensNeverReachThePreferences)
{
    secrets.available = GetParam();
    preferences->setValue(kAccess, QStringLiteral("old-access"));
    preferences->setValue(kRefresh, QStringLiteral("old-refresh"));
    // Puts the clear copies into the file on disk, so that their removal is tested there too.
    preferences->sync();

    SpotifyTokenStore store(*preferences, secrets);
    QCoro::waitFor(store.waitUntilLoaded());

    EXPECT_EQ(store.accessToken(), QStringLiteral("old-access"));
    EXPECT_EQ(store.refreshToken(), QStringLiteral("old-refresh"));
    EXPECT_FALSE(preferences->contains(kAccess));
    EXPECT_FALSE(preferences->contains(kRefresh));
    // Without a service nothing is written to it, although the token store still holds the old
    // tokens in memory.
    EXPECT_EQ(secrets.secrets.value(kRefresh), GetParam() ? QStringLiteral("old-refresh") : QString());

    store.save(QStringLiteral("new-access"), QStringLiteral("new-refresh"));
    const QByteArray file = preferencesFileText(*preferences);
    // The word is part of the old value and of the new one, so a leftover is found as well as a
    // fresh copy.
    EXPECT_FALSE(file.contains("access")) << file.constData();
    EXPECT_FALSE(file.contains("refresh")) << file.constData();
    EXPECT_EQ(store.isPersistent(), GetParam());

    // The next run finds them only where a secret service kept them.
    SpotifyTokenStore nextRun(*preferences, secrets);
    QCoro::waitFor(nextRun.waitUntilLoaded());
    EXPECT_EQ(nextRun.refreshToken(), GetParam() ? QStringLiteral("new-refresh") : QString());
}

// Names the two runs, so that a failure tells which of them it was.
INSTANTIATE_TEST_SUITE_P(SecretService, SpotifyTokenStoreTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Available" : "Missing"; });

// The clear follows the save with no wait between them. If a removal overtook its write, the token
// would be back in the secret store after signing out.
TEST(SpotifyTokenStoreOrderTest, SavesAndClearsReachTheSecretStoreInOrder)
{
    test::TempHome home;
    const std::unique_ptr<QSettings> preferences = Preferences::open();
    test::FakeSecretStore secrets;
    secrets.secrets.insert(kRefresh, QStringLiteral("stored"));
    SpotifyTokenStore store(*preferences, secrets);
    QCoro::waitFor(store.waitUntilLoaded());
    EXPECT_EQ(store.refreshToken(), QStringLiteral("stored"));

    store.save(QStringLiteral("a"), QStringLiteral("r"));
    store.clear();
    EXPECT_TRUE(store.accessToken().isEmpty());
    EXPECT_TRUE(secrets.secrets.isEmpty());
    // The log begins with the save: a token loaded from the secret store isn't written back to it.
    EXPECT_EQ(secrets.log, (QStringList{QStringLiteral("write ") + kAccess, QStringLiteral("write ") + kRefresh,
                                        QStringLiteral("remove ") + kAccess, QStringLiteral("remove ") + kRefresh}));
}

TEST(SpotifyTokenStoreLogTest, AMissingSecretServiceIsADebugLineOnce)
{
    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::FakeSecretStore secrets;
    secrets.available = false;
    // In place before the token store is built, so that what loading logs is caught.
    test::LogCapture log;
    SpotifyTokenStore store(*preferences, secrets);
    QCoro::waitFor(store.waitUntilLoaded());
    EXPECT_TRUE(log.shownByDefault().isEmpty()) << qPrintable(log.shownByDefault().join(u'\n'));
    // Two tokens are looked for, but the missing service is mentioned once.
    EXPECT_EQ(log.debugLines().filter(QStringLiteral("no secret service")).size(), 1);
}
