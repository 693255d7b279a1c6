/*
 * Loads a track list on a background executor and publishes it on the main thread. sync() raises
 * the loading flag, loadTracks() blocks in the worker, and apply() lowers the flag and hands the
 * tracks to the host. loadTracks() is static, so the worker reads and writes no member.
 */
#include "sources/netease/netease_queue.h"

#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli.h"
#include "platform/executor.h"

#include <QPointer>

namespace halvane {

NetEaseQueue::NetEaseQueue(Executor& background)
    : m_background(background)
{
}

NetEaseQueue::NetEaseQueue(NetEaseQueueHost& host, Executor& background)
    : m_host(&host)
    , m_background(background)
{
}

void NetEaseQueue::showHUD(const QString& message)
{
    if (m_host)
        m_host->showHUD(message);
}

void NetEaseQueue::setSyncing(bool syncing)
{
    if (m_host)
        m_host->setSyncingNetEase(syncing);
}

void NetEaseQueue::sync()
{
    if (!NetEaseCLI::executablePath()) {
        showHUD(QString::fromUtf8("未检测到 ncm-cli"));
        return;
    }
    // The flag stays up until apply() runs, so a second request meanwhile is dropped without a
    // message.
    if (m_isLoading)
        return;
    m_isLoading = true;
    setSyncing(true);
    showHUD(QString::fromUtf8("正在拉取网易云歌单..."));
    QPointer<NetEaseQueue> self(this);
    m_background.post([self] {
        const QList<TrackInfo> tracks = loadTracks();
        // The guarded pointer is tested on the main thread, where the queue lives, so it cannot
        // vanish between test and call.
        postToMainThread([self, tracks] {
            if (self)
                self->apply(tracks);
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
    // Covers a missing tool, a failed run, empty output and output without songs alike.
    if (tracks.isEmpty())
        tracks = NetEaseCLI::dailyRecommendations(kDailyRecommendationLimit);
    return tracks;
}

void NetEaseQueue::apply(const QList<TrackInfo>& tracks)
{
    m_isLoading = false;
    setSyncing(false);
    // An empty load keeps the earlier tracks, here and at the host.
    if (tracks.isEmpty()) {
        showHUD(QString::fromUtf8("网易云暂无数据，请确认已 ncm-cli login"));
        return;
    }
    m_tracks = tracks;
    if (m_host)
        m_host->showNetEaseTracks(tracks);
    showHUD(QString::fromUtf8("已同步网易云 ") + QString::number(tracks.size()) + QString::fromUtf8(" 首真实封面"));
}

} // namespace halvane
