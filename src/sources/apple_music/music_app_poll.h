#pragma once

#include "model/live_track.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryFile;

namespace halvane {

class ScriptRunner;
class Workspace;

// What the Music app and the Spotify app are playing, asked by script. Each
// poll blocks while its script runs, so it is made off the GUI thread; the
// controller makes at most one poll at a time.
class ScriptedPlayerPolls final {
public:
    ScriptedPlayerPolls(ScriptRunner& runner, Workspace& workspace);
    ~ScriptedPlayerPolls();

    // The Music app's current track; nothing when the app does not run, is
    // stopped, or gives a reply of fewer than seven fields.
    std::optional<LiveTrack> pollMusicApp();
    // The Spotify app's current track, the same way (eight fields).
    std::optional<LiveTrack> pollSpotifyApp();
    // The cover bytes of the Music app's current track; the last export is
    // remembered for its track id.
    std::optional<QByteArray> exportMusicAppArtwork(const QString& trackId);

    static QString musicAppPollScript();
    static QString spotifyPollScript();
    // The export script, writing to `artworkPath`.
    static QString artworkExportScript(const QString& artworkPath);

    // The live tracks made from a poll reply (exposed for tests).
    static std::optional<LiveTrack> musicAppTrack(const QString& reply, std::optional<QByteArray> artwork);
    static std::optional<LiveTrack> spotifyTrack(const QString& reply);
    static std::optional<QStringList> replyFields(const std::optional<QString>& reply, int minimumCount);

    // A number written in plain decimal notation over the whole field.
    static std::optional<double> readNumber(const QString& field);

    static constexpr double kUnknownDuration = 180;

private:
    // Whether the app runs and a script could reach it; no process lookup
    // is made when no script can run.
    bool canAsk(const char* bundleIdentifier) const;
    QString artworkFilePath();

    ScriptRunner& m_runner;
    Workspace& m_workspace;
    QMutex m_artworkMutex;
    std::unique_ptr<QTemporaryFile> m_artworkFile;
    QString m_artworkTrackId;
    QByteArray m_artworkBytes;
};

} // namespace halvane
