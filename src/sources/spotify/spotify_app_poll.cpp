/*
 * Asks the Spotify desktop app by AppleScript what it is playing and turns the answer into a live
 * track. poll() checks that the app can be asked, runs pollScript() and gives the reply to
 * track(), which reads the fields by position. The field order in the script and the indexes in
 * track() must therefore change together.
 */
#include "sources/spotify/spotify_app_poll.h"

#include "library/scripted_app_reply.h"
#include "platform/script_runner.h"

#include <QUrl>

namespace halvane {

namespace {

const ScriptedAppReply::AppStyle kSpotifyStyle{"sp-", "Spotify", "#1DB954", "#121212",
                                               "已同步 Spotify 实时曲目与高清专辑封面。", MusicSource::spotify};

} // namespace

SpotifyAppPoll::SpotifyAppPoll(ScriptRunner& runner, Workspace& workspace)
    : m_runner(runner)
    , m_workspace(workspace)
{
}

QString SpotifyAppPoll::pollScript()
{
    // A stopped player returns an empty text before any track property is read.
    return QStringList{
        QStringLiteral("tell application \"Spotify\""),
        QStringLiteral("    if player state is stopped then return \"\""),
        QStringLiteral("    set st to (player state as string)"),
        QStringLiteral("    set tId to id of current track"),
        QStringLiteral("    set tName to name of current track"),
        QStringLiteral("    set tArtist to artist of current track"),
        QStringLiteral("    set tAlbum to album of current track"),
        QStringLiteral("    set tArt to artwork url of current track"),
        QStringLiteral("    set tDur to duration of current track"),
        QStringLiteral("    set tPos to player position"),
        QStringLiteral("    return st & \"|||\" & tId & \"|||\" & tName & \"|||\" & tArtist & \"|||\" & tAlbum & \"|||\" & tArt & \"|||\" & tDur & \"|||\" & tPos"),
        QStringLiteral("end tell"),
    }.join(u'\n');
}

std::optional<LiveTrack> SpotifyAppPoll::track(const QString& reply)
{
    const auto fields = ScriptedAppReply::fields(reply, 8);
    if (!fields)
        return std::nullopt;
    LiveTrack live = ScriptedAppReply::liveTrack(*fields, kSpotifyStyle);
    const QUrl artwork(fields->at(5), QUrl::StrictMode);
    // A relative text also counts as a valid URL, so the scheme is tested too.
    if (artwork.isValid() && !artwork.scheme().isEmpty())
        live.track.artworkURL = artwork;
    // A value above 10000 is taken as milliseconds: 215000 becomes 215, while 215 stays 215.
    if (const auto ms = ScriptedAppReply::readNumber(fields->at(6)))
        live.track.duration = *ms > 10000 ? *ms / 1000 : *ms;
    else
        live.track.duration = ScriptedAppReply::kUnknownDuration;
    live.track.position = ScriptedAppReply::readNumber(fields->at(7)).value_or(0);
    return live;
}

std::optional<LiveTrack> SpotifyAppPoll::poll()
{
    // A `tell application` block can launch an app that is not running, so this check must come
    // before the script.
    if (!ScriptedAppReply::canAsk(m_runner, m_workspace, QString::fromLatin1(kBundleId)))
        return std::nullopt;
    const std::optional<QString> reply = m_runner.run(pollScript());
    if (!reply)
        return std::nullopt;
    return track(*reply);
}

} // namespace halvane
