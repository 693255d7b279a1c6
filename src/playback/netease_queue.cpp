/*
 * Runs the NetEase sync on behalf of a controller, using its flag, messages and background
 * executor. sync posts a job that loads the songs, and the result returns on the main thread to
 * the controller's own applyNetEaseTracks. apply performs the matching update from this class,
 * keeping the songs in the queue as well as in the controller's shown list.
 */
#include "playback/netease_queue.h"

#include "playback/music_controller.h"
#include "sources/netease/ncm_cli_commands.h"
#include "platform/executor.h"

namespace halvane {

// Only a reference is kept, so the controller must outlive the queue.
NetEaseQueue::NetEaseQueue(MusicController& controller)
    : m_controller(controller)
{
}

void NetEaseQueue::sync()
{
    if (!NetEaseCLI::executablePath()) {
        m_controller.showHUD(QString::fromUtf8("未检测到 ncm-cli"));
        return;
    }
    if (m_controller.m_isSyncingNetEase)
        return;
    m_controller.setSyncingNetEase(true);
    m_controller.showHUD(QString::fromUtf8("正在拉取网易云歌单..."));
    // The job captures a guarded pointer to the controller and not the queue itself, so loadTracks
    // has to work without an instance.
    QPointer<MusicController> self(&m_controller);
    m_controller.m_services.background->post([self] {
        const QList<TrackInfo> tracks = loadTracks();
        postToMainThread([self, tracks] {
            if (self)
                self->applyNetEaseTracks(tracks);
        });
    });
}

QList<TrackInfo> NetEaseQueue::loadTracks()
{
    QList<TrackInfo> tracks;
    if (const std::optional<QString> path = NetEaseCLI::executablePath()) {
        const std::optional<QByteArray> output = NetEaseCLI::run(*path, NcmCliCommands::queue());
        if (output && !output->isEmpty())
            tracks = NetEaseCLI::parseSongs(*output);
    }
    // Also covers a queue that was read but held no songs.
    if (tracks.isEmpty())
        tracks = NetEaseCLI::dailyRecommendations(MusicController::kDailyRecommendationLimit);
    return tracks;
}

void NetEaseQueue::apply(const QList<TrackInfo>& tracks)
{
    m_controller.setSyncingNetEase(false);
    if (tracks.isEmpty()) {
        m_controller.showHUD(QString::fromUtf8("网易云暂无数据，请确认已 ncm-cli login"));
        return;
    }
    // The queue's own copy, which later changes to the controller's shown list do not affect.
    m_tracks = tracks;
    m_controller.m_tracks = tracks;
    m_controller.m_currentIndex = 0;
    Q_EMIT m_controller.tracksChanged();
    Q_EMIT m_controller.currentIndexChanged();
    m_controller.setActiveSource(MusicSource::netease);
    m_controller.m_lastDispatchedNetEaseId.reset();
    m_controller.bumpFlipTrigger();
    // The colour and the lyrics follow the current track, so the list and index must already be in
    // place.
    m_controller.updateAmbientColor();
    m_controller.fetchLyricsIfNeeded();
    m_controller.showHUD(QString::fromUtf8("已同步网易云 ") + QString::number(tracks.size()) + QString::fromUtf8(" 首真实封面"));
}

} // namespace halvane
