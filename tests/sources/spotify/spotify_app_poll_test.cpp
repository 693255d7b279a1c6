/*
 * Checks how one line of poll output, its fields joined by three bars, becomes a live track, and
 * that the poll script keeps its number of lines.
 */
#include "sources/spotify/spotify_app_poll.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace halvane;

TEST(SpotifyAppPoll, SpotifyDurationsAndNumbers)
{
    struct Case {
        QString duration;
        double seconds;
    };
    // A large number is taken as milliseconds, so 245000 gives 245, while 9000 stays 9000 seconds.
    // Text that is no plain finite number, even one with a leading space, falls back to 180.
    for (const Case& c : QList<Case>{{"245000", 245}, {"9000", 9000}, {"n/a", 180}, {" 245", 180}, {"inf", 180}}) {
        const auto live = SpotifyAppPoll::track(
            QStringLiteral("playing|||id|||S|||A|||L|||https://i.scdn.co/image/1|||%1|||3").arg(c.duration));
        ASSERT_TRUE(live.has_value());
        EXPECT_EQ(live->track.duration, c.seconds) << c.duration.toStdString();
        EXPECT_EQ(live->track.id, QStringLiteral("sp-id"));
        EXPECT_EQ(live->track.artworkURL, QUrl(QStringLiteral("https://i.scdn.co/image/1")));
    }
    // Seven fields instead of eight give no track, and neither does an empty line.
    EXPECT_FALSE(SpotifyAppPoll::track(QStringLiteral("playing|||id|||S|||A|||L|||u|||1")));
    EXPECT_FALSE(SpotifyAppPoll::track(QString()));
}

TEST(SpotifyAppPoll, ScriptIsTheAppsOwnLines)
{
    EXPECT_EQ(SpotifyAppPoll::pollScript().split(u'\n').size(), 12);
}
