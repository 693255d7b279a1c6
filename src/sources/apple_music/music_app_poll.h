#pragma once

#include "library/live_track_poll.h"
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

// What the Music app is playing, asked by script. Each poll blocks while its
// script runs, so it is made off the GUI thread, one at a time.
class MusicAppPoll final : public LiveTrackPoll {
public:
    MusicAppPoll(ScriptRunner& runner, Workspace& workspace);
    ~MusicAppPoll() override;

    // The app's current track; nothing when the app does not run, is
    // stopped, or gives a reply of fewer than seven fields.
    std::optional<LiveTrack> poll() override;
    // The cover bytes of the app's current track; the last export is
    // remembered for its track id.
    std::optional<QByteArray> exportArtwork(const QString& trackId);

    static QString pollScript();
    // The export script, writing to `artworkPath`.
    static QString artworkExportScript(const QString& artworkPath);

    // The live track made from a poll reply (exposed for tests).
    static std::optional<LiveTrack> track(const QString& reply, std::optional<QByteArray> artwork);

private:
    QString artworkFilePath();

    ScriptRunner& m_runner;
    Workspace& m_workspace;
    QMutex m_artworkMutex;
    std::unique_ptr<QTemporaryFile> m_artworkFile;
    QString m_artworkTrackId;
    QByteArray m_artworkBytes;
};

} // namespace halvane
