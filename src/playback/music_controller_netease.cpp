/*
 * Fetches a NetEase song list away from the main thread and makes it the shown list. syncNetEase
 * posts the loading job, which posts its result back to the main thread, where applyNetEaseTracks
 * updates the controller. The syncing flag spans the whole trip.
 */
#include "playback/music_controller.h"

#include "sources/netease/ncm_cli_commands.h"
#include "platform/executor.h"

namespace halvane {

void MusicController::syncNetEase()
{
    if (!NetEaseCLI::executablePath()) {
        showHUD(QString::fromUtf8("未检测到 ncm-cli"));
        return;
    }
    // A second request during a running sync is dropped. applyNetEaseTracks clears the flag before
    // looking at the result, so an empty answer does not block later syncs.
    if (m_isSyncingNetEase)
        return;
    setSyncingNetEase(true);
    showHUD(QString::fromUtf8("正在拉取网易云歌单..."));
    QPointer<MusicController> self(this);
    m_services.background->post([self] {
        const QList<TrackInfo> tracks = loadNetEaseTracks();
        postToMainThread([self, tracks] {
            if (self)
                self->applyNetEaseTracks(tracks);
        });
    });
}

QList<TrackInfo> MusicController::loadNetEaseTracks()
{
    QList<TrackInfo> tracks;
    if (const std::optional<QString> path = NetEaseCLI::executablePath()) {
        const std::optional<QByteArray> output = NetEaseCLI::run(*path, NcmCliCommands::queue());
        if (output && !output->isEmpty())
            tracks = NetEaseCLI::parseSongs(*output);
    }
    // Daily recommendations step in whenever the queue yields no songs: no executable, a failed
    // run, empty output or nothing parsed.
    if (tracks.isEmpty())
        tracks = NetEaseCLI::dailyRecommendations(kDailyRecommendationLimit);
    return tracks;
}

void MusicController::applyNetEaseTracks(const QList<TrackInfo>& tracks)
{
    setSyncingNetEase(false);
    if (tracks.isEmpty()) {
        showHUD(QString::fromUtf8("网易云暂无数据，请确认已 ncm-cli login"));
        return;
    }
    // Reached only with songs in hand, so a fruitless sync leaves the shown records alone.
    m_neteaseTracks = tracks;
    m_tracks = tracks;
    m_currentIndex = 0;
    Q_EMIT tracksChanged();
    Q_EMIT currentIndexChanged();
    setActiveSource(MusicSource::netease);
    m_lastDispatchedNetEaseId.reset();
    bumpFlipTrigger();
    updateAmbientColor();
    fetchLyricsIfNeeded();
    showHUD(QString::fromUtf8("已同步网易云 ") + QString::number(tracks.size()) + QString::fromUtf8(" 首真实封面"));
}

} // namespace halvane
