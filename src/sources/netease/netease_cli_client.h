#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"
#include "platform/tool_runner.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

// One page of a playlist's tracks; `failure` says why a run gave none (the
// page is then empty).
struct NetEaseTrackPage {
    QList<LibraryTrack> tracks;
    std::optional<StepFailure> failure;

    // The tool hung and was stopped at its time limit.
    bool timedOut() const { return failure == StepFailure::timedOut; }
};

// The record store's side of `ncm-cli`: the tool's location and search path,
// its runs, and the playlist and track reads of the library sync. A run's exit
// status does not matter here: whatever the tool wrote is read. A missing
// tool, a failed launch and a run stopped at its time limit give nothing.
// Each failed run is logged once under "halvane.netease".
class NetEaseCliClient {
public:
    static constexpr int kFetchTimeLimitMs = 20'000;   // one playlist list or track page
    static constexpr int kPlayTimeLimitMs = 15'000;    // one `play` (it may launch the app)

    explicit NetEaseCliClient(int fetchTimeLimitMs = kFetchTimeLimitMs, int playTimeLimitMs = kPlayTimeLimitMs);
    virtual ~NetEaseCliClient() = default;

    // The tool's path (~/.local/bin, /opt/homebrew/bin, /usr/local/bin, then
    // the common folders), looked up anew; the empty text when missing.
    static QString locate();

    // `inherited` with PATH = ~/.local/bin:/opt/homebrew/bin:/usr/local/bin:
    // /usr/bin:/bin, ":" and the inherited PATH (empty when there is none).
    static QProcessEnvironment environment(
        const QProcessEnvironment& inherited = QProcessEnvironment::systemEnvironment());

    // Runs the tool once; its standard output (whatever its exit status), or
    // why there is none. `step` names the run in the log.
    QCoro::Task<StepResult<QByteArray>> run(QStringList arguments, int timeLimitMs, QString step) const;

    // "playlist created", read and ordered; empty on any problem.
    virtual QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists();

    // One page of "playlist tracks"; empty on any problem.
    virtual QCoro::Task<NetEaseTrackPage> fetchTracksPage(QString playlistId, int limit, int offset);

    int fetchTimeLimitMs() const { return m_fetchTimeLimitMs; }

private:
    int m_fetchTimeLimitMs;
    int m_playTimeLimitMs;
};

} // namespace halvane
